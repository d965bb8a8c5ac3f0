// The pointer settings of KDE Plasma on Wayland, where KWin holds the devices. Over the session
// bus: org.kde.KWin's /org/kde/KWin/InputDevice lists the devices (org.kde.KWin.InputDeviceManager
// devicesSysNames), each at /org/kde/KWin/InputDevice/<sysName> with org.kde.KWin.InputDevice
// properties read and set through org.freedesktop.DBus.Properties: pointerAcceleration (-1..1),
// pointerAccelerationProfileFlat / pointerAccelerationProfileAdaptive. KWin keeps what is set in
// kcminputrc itself. The devices are the RX-240's own pointers when KWin lists them, else every
// pointer device; the first of them is the one read.
//
// The double-click time and the wheel lines are kdeglobals' [KDE] DoubleClickInterval (ms,
// default 400) and WheelScrollLines (default 3); after a change the org.kde.KGlobalSettings
// notifyChange signal (settings changed, mouse) on /KGlobalSettings tells running programs.
// Plasma has no "a screen per notch", so writing kPageScroll fails. Every call has a timeout.
#pragma once

#include <memory>
#include <string>

#include "platform/pointer_settings.h"

namespace rx {

// The session bus at busAddress with kdeglobals in configDir; nullptr when KWin does not answer
// there with its input devices (not Plasma on Wayland, or no bus).
std::unique_ptr<PointerSettings> makeKWinPointerSettings(const std::string& busAddress,
                                                         const std::string& configDir);

}  // namespace rx
