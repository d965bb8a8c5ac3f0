/*
 * Pointer settings on a bare X session are read and written as libinput device properties through
 * the XInputDevices interface, which keeps the settings logic separate from libXi.
 * XInputPointerSettings calls ours() on every read, write and scope query, so devices plugged in
 * later are picked up; reads look only at the first device chosen, while writes go to all of them.
 * XlibDevices owns one Display and wraps each request in a temporary error handler that records
 * the error code in lastError, so a refused request becomes a failed result instead of a fatal X
 * error. openXInputDevices and makeXInputPointerSettings return nullptr when there is nothing
 * usable, and xsettingsDaemonRuns lets the caller steer away from sessions whose daemon would
 * overwrite these values.
 */
#include "platform/xinput_pointer.h"

// No Qt header here: Xlib's macros (None, Bool, Status) clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstring>

namespace rx {

namespace {

constexpr const char* kAccelSpeed = "libinput Accel Speed";
constexpr const char* kProfilesAvailable = "libinput Accel Profiles Available";
constexpr const char* kProfileEnabled = "libinput Accel Profile Enabled";
constexpr const char* kProductId = "Device Product ID";
// The places of the profiles in the flags of both profile properties.
constexpr size_t kAdaptive = 0;
constexpr size_t kFlat = 1;

std::optional<float> floatOf(const std::optional<XDeviceProperty>& p) {
    // Accepts only a 32-bit FLOAT with at least one item, and takes the first item's bytes as the
    // float.
    if (!p || p->type != "FLOAT" || p->format != 32 || p->data.size() < 4) return std::nullopt;
    float value;
    std::memcpy(&value, p->data.data(), sizeof(value));
    return value;
}

std::optional<std::vector<uint8_t>> flagsOf(const std::optional<XDeviceProperty>& p) {
    // Requiring at least two items keeps the kAdaptive and kFlat indexes in range for every
    // caller.
    if (!p || p->format != 8 || p->data.size() < 2) return std::nullopt;
    return p->data;
}

class XInputPointerSettings final : public PointerSettings {
  public:
    explicit XInputPointerSettings(std::unique_ptr<XInputDevices> devices)
        : devices_(std::move(devices)) {}

    std::string desktopName() const override { return "X11"; }
    PointerScope scope() override {
        bool rx240 = false;
        // This is a full device scan, so the answer follows whatever devices the server has right
        // now.
        ours(&rx240);
        return rx240 ? PointerScope::Rx240 : PointerScope::EveryPointer;
    }

    bool available(PointerSetting setting) const override {
        return setting == PointerSetting::Precision || setting == PointerSetting::MouseSpeed;
    }

    std::optional<bool> precision() override {
        const auto devices = ours();
        if (devices.empty()) return std::nullopt;
        const auto enabled = flagsOf(devices_->property(devices.front(), kProfileEnabled));
        if (!enabled) return std::nullopt;
        // Adaptive is checked first, so a device with both flags set reads as true.
        if ((*enabled)[kAdaptive]) return true;
        if ((*enabled)[kFlat]) return false;
        return std::nullopt;  // custom, or none
    }

    std::optional<int> mouseSpeed() override {
        const auto devices = ours();
        if (devices.empty()) return std::nullopt;
        const auto speed = floatOf(devices_->property(devices.front(), kAccelSpeed));
        if (!speed) return std::nullopt;
        return speedForAccelSpeed(*speed);
    }

    std::optional<int> scrollLines() override { return std::nullopt; }
    std::optional<int> doubleClickMs() override { return std::nullopt; }

    // A device without the profile asked for (or that already has it) is left as it is.
    bool setPrecision(bool on) override {
        const auto devices = ours();
        // Finding no device is a real failure here, unlike a setting this backend lacks.
        if (devices.empty()) return false;
        const size_t wanted = on ? kAdaptive : kFlat;
        bool ok = true;
        for (int device : devices) {
            const auto available = flagsOf(devices_->property(device, kProfilesAvailable));
            auto enabled = devices_->property(device, kProfileEnabled);
            // A device missing either property, or the wanted profile, makes the result false, but
            // the remaining devices are still written.
            if (!available || !flagsOf(enabled) || !(*available)[wanted]) {
                ok = false;
                continue;
            }
            // There is one flag per available profile and only the wanted one is set. For example,
            // three profiles with on false give {0,1,0]. The type and format read from the device
            // are kept; only the data is replaced.
            std::vector<uint8_t> flags(available->size(), 0);
            flags.at(wanted) = 1;
            if (enabled->data == flags) continue;
            enabled->data = flags;
            // setProperty is called before && ok, so every device is attempted even after an
            // earlier failure.
            ok = devices_->setProperty(device, kProfileEnabled, *enabled) && ok;
        }
        return ok;
    }

    bool setMouseSpeed(int speed) override {
        const auto devices = ours();
        if (devices.empty()) return false;
        bool ok = true;
        for (int device : devices) {
            auto property = devices_->property(device, kAccelSpeed);
            const auto current = floatOf(property);
            if (!current) {
                ok = false;
                continue;
            }
            // The comparison is made in 1..20 speed units, so a device whose float already rounds
            // to this speed keeps its exact value.
            if (speedForAccelSpeed(*current) == speed) continue;
            const float value = float(accelSpeedForSpeed(speed));
            // The property keeps the FLOAT type and 32-bit format it was read with; its data
            // becomes one float.
            property->data.assign(sizeof(value), 0);
            std::memcpy(property->data.data(), &value, sizeof(value));
            ok = devices_->setProperty(device, kAccelSpeed, *property) && ok;
        }
        return ok;
    }

    bool setScrollLines(int) override { return true; }
    bool setDoubleClickMs(int) override { return true; }

    // The RX-240's libinput pointers where there are any, else every libinput pointer.
    // The RX-240's devices, else every pointer device; rx240 says which.
    std::vector<int> ours(bool* rx240 = nullptr) {
        std::vector<int> rx, all;
        for (int device : devices_->pointers()) {
            // Pointers without a readable float Accel Speed are not libinput devices and are
            // ignored.
            if (!floatOf(devices_->property(device, kAccelSpeed))) continue;
            all.push_back(device);
            const auto id = devices_->property(device, kProductId);
            // Device Product ID is read as two 32-bit items, the vendor followed by the product.
            if (id && id->format == 32 && id->data.size() >= 8) {
                uint32_t ids[2];
                std::memcpy(ids, id->data.data(), sizeof(ids));
                if (ids[0] == uint32_t(kRx240Vendor) && ids[1] == uint32_t(kRx240Product))
                    rx.push_back(device);
            }
        }
        if (rx240) *rx240 = !rx.empty();
        // If any RX-240 is present, only those devices are returned and other pointers are left
        // untouched.
        return rx.empty() ? all : rx;
    }

  private:
    std::unique_ptr<XInputDevices> devices_;
};

// Errors of our requests are caught here rather than ending the program.
int lastError = 0;
int keepError(Display*, XErrorEvent* event) {
    lastError = event->error_code;
    // Returning instead of exiting lets the caller see the error through lastError.
    return 0;
}

class XlibDevices final : public XInputDevices {
  public:
    explicit XlibDevices(Display* display) : display_(display) {}
    // The object owns the Display and closes it on destruction. Copying is deleted so the Display
    // can never be closed twice.
    ~XlibDevices() override { XCloseDisplay(display_); }
    XlibDevices(const XlibDevices&) = delete;
    XlibDevices& operator=(const XlibDevices&) = delete;

    std::vector<int> pointers() override {
        std::vector<int> ids;
        int count = 0;
        XIDeviceInfo* info = XIQueryDevice(display_, XIAllDevices, &count);
        for (int i = 0; i < count; ++i)
            if (info[i].use == XISlavePointer && info[i].enabled) ids.push_back(info[i].deviceid);
        if (info) XIFreeDeviceInfo(info);
        return ids;
    }

    std::optional<XDeviceProperty> property(int device, const std::string& name) override {
        // Passing True means an unknown name yields None instead of a new atom, because no device
        // can hold a property the server has never named.
        const Atom atom = XInternAtom(display_, name.c_str(), True);
        if (atom == None) return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const auto handler = XSetErrorHandler(keepError);
        lastError = 0;
        const int status = XIGetProperty(display_, device, atom, 0, 1024, False, AnyPropertyType,
                                         &type, &format, &items, &after, &data);
        // The sync makes any error from this request arrive while keepError is still installed,
        // before the previous handler is restored.
        XSync(display_, False);
        XSetErrorHandler(handler);
        std::optional<XDeviceProperty> result;
        if (status == Success && !lastError && type != None && format != 0) {
            XDeviceProperty p;
            char* typeName = XGetAtomName(display_, type);
            p.type = typeName ? typeName : "";
            if (typeName) XFree(typeName);
            p.format = format;
            // The byte count is items times format/8, so one 32-bit FLOAT gives 4 bytes.
            p.data.assign(data, data + items * unsigned(format / 8));
            result = std::move(p);
        }
        if (data) XFree(data);
        return result;
    }

    bool setProperty(int device, const std::string& name, const XDeviceProperty& value) override {
        if (value.format != 8 && value.format != 16 && value.format != 32) return false;
        const Atom atom = XInternAtom(display_, name.c_str(), True);
        // The type atom may be created, while the property name must already exist on the server.
        const Atom type = XInternAtom(display_, value.type.c_str(), False);
        if (atom == None || type == None) return false;
        const auto handler = XSetErrorHandler(keepError);
        lastError = 0;
        // This copy exists because XIChangeProperty takes a non-const data pointer.
        std::vector<uint8_t> data = value.data;
        XIChangeProperty(display_, device, atom, type, value.format, PropModeReplace, data.data(),
                         int(data.size() / size_t(value.format / 8)));
        // The sync forces the server's reply to an asynchronous change, so lastError reflects this
        // request.
        XSync(display_, False);
        XSetErrorHandler(handler);
        return lastError == 0;
    }

  private:
    Display* display_;
};

}  // namespace

std::unique_ptr<XInputDevices> openXInputDevices(const std::string& display) {
    if (display.empty()) return nullptr;
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) return nullptr;
    int opcode = 0, event = 0, error = 0;
    // These are the requested version numbers; the server may lower them in its reply.
    int major = 2, minor = 0;
    if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(dpy, &major, &minor) != Success) {
        // Every early return closes the display, so no connection is leaked.
        XCloseDisplay(dpy);
        return nullptr;
    }
    return std::make_unique<XlibDevices>(dpy);
}

bool xsettingsDaemonRuns(const std::string& display) {
    if (display.empty()) return false;
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) return false;
    // The selection name is per screen, e.g. _XSETTINGS_S0 for screen 0.
    const std::string name = "_XSETTINGS_S" + std::to_string(DefaultScreen(dpy));
    const Atom selection = XInternAtom(dpy, name.c_str(), False);
    // It is enough that any client owns the selection; which daemon it is does not matter.
    const bool owned = XGetSelectionOwner(dpy, selection) != None;
    XCloseDisplay(dpy);
    return owned;
}

std::unique_ptr<PointerSettings> makeXInputPointerSettings(std::unique_ptr<XInputDevices> devices) {
    if (!devices) return nullptr;
    auto settings = std::make_unique<XInputPointerSettings>(std::move(devices));
    // Without a libinput pointer this backend could do nothing, so the caller gets nullptr and can
    // fall back.
    if (settings->ours().empty()) return nullptr;
    return settings;
}

}  // namespace rx
