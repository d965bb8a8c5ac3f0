// The pointer settings of an X11 session without a settings daemon (openbox, i3 and the like),
// where nothing would keep GNOME's or KDE's keys: the libinput driver's XInput 2 properties of
// the pointer devices. "libinput Accel Speed" is one 32-bit FLOAT (-1..1); "libinput Accel
// Profile Enabled" is one 8-bit flag per profile (adaptive, flat[, custom]), as many as
// "libinput Accel Profiles Available" has. The devices are the RX-240's own ("Device Product ID"
// 04D9:A0FC) where the server has them, else every libinput pointer; the first is the one read.
// X has no double-click time or wheel lines of its own, so those are unavailable. The values
// last as long as the X session, as xinput's do.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pointer_settings.h"

namespace rx {

// One device property as the server holds it: the type's atom name, the item size in bits
// (8, 16 or 32) and the items in the machine's order.
struct XDeviceProperty {
    std::string type;
    int format = 0;
    std::vector<uint8_t> data;
    bool operator==(const XDeviceProperty&) const = default;
};

// The X server's input devices, as far as their properties go: libXi on a display, or the
// tests' recorded layout.
class XInputDevices {
  public:
    virtual ~XInputDevices() = default;
    virtual std::vector<int> pointers() = 0;  // the slave pointer devices
    virtual std::optional<XDeviceProperty> property(int device, const std::string& name) = 0;
    // false when the server refuses the change.
    virtual bool setProperty(int device, const std::string& name, const XDeviceProperty& value) = 0;
};

// The devices of display through libXi; nullptr when it cannot be opened or has no XInput 2.
std::unique_ptr<XInputDevices> openXInputDevices(const std::string& display);
// Whether a settings daemon (gsd-xsettings, xfsettsd, ...) owns the XSETTINGS selection of the
// display's default screen: one that keeps the desktop's own settings, which would undo ours.
bool xsettingsDaemonRuns(const std::string& display);

// nullptr when no pointer of devices has the libinput driver's properties.
std::unique_ptr<PointerSettings> makeXInputPointerSettings(std::unique_ptr<XInputDevices> devices);

}  // namespace rx
