// An X session's pointer settings: the backend against the libinput driver's property layout as
// recorded from a real server, and the libXi path against Xvfb, whose XTEST pointer is given
// that layout (Xvfb has no libinput devices of its own).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/pointer_settings.h"
#include "platform/xinput_pointer.h"

// Last: Xlib's macros (None, Status, Bool) would reach the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace rx {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Packs one 32-bit FLOAT item in host byte order, the layout the tests give libinput Accel Speed:
// 0.5f becomes four bytes holding a single item.
XDeviceProperty floatProperty(float value) {
    XDeviceProperty p{"FLOAT", 32, std::vector<uint8_t>(4)};
    std::memcpy(p.data.data(), &value, 4);
    return p;
}

// Two 32-bit INTEGER items in 8 bytes, vendor first and product second; the backend tells the
// devices apart by these ids.
XDeviceProperty idProperty(uint32_t vendor, uint32_t product) {
    XDeviceProperty p{"INTEGER", 32, std::vector<uint8_t>(8)};
    const uint32_t ids[] = {vendor, product};
    std::memcpy(p.data.data(), ids, 8);
    return p;
}

// One byte per flag at format 8, as the profile properties are kept, so {1, 0, 0} is three flags
// with only the first set.
XDeviceProperty flags(std::vector<uint8_t> values) {
    return {"INTEGER", 8, std::move(values)};
}

// Reads the first four bytes back as a float; the property must hold at least one 32-bit item.
float floatOf(const XDeviceProperty& p) {
    float value = 0;
    std::memcpy(&value, p.data.data(), 4);
    return value;
}

// The properties of the devices, as `xinput list-props` shows them on a session with the
// libinput driver; what is set is kept and recorded.
class RecordedDevices final : public XInputDevices {
  public:
    using Properties = std::map<std::string, XDeviceProperty>;
    // The maps and the flag belong to the fixture, so a test can change a device after the backend
    // is built and can see every write the backend makes.
    explicit RecordedDevices(std::map<int, Properties>* devices, std::vector<std::string>* changes,
                             bool* refuse)
        : devices_(devices), changes_(changes), refuse_(refuse) {}

    // Ids come out in ascending order, as std::map keeps them, so with the fixture's devices the
    // backend sees 2, then 8, then 9.
    std::vector<int> pointers() override {
        std::vector<int> ids;
        for (const auto& [id, properties] : *devices_) ids.push_back(id);
        return ids;
    }
    // An unknown device throws from at(); a missing property gives nullopt, which is what the
    // backend meets on device 2.
    std::optional<XDeviceProperty> property(int device, const std::string& name) override {
        const auto& properties = devices_->at(device);
        const auto it = properties.find(name);
        if (it == properties.end()) return std::nullopt;
        return it->second;
    }
    // A refused write records and stores nothing, so a test can check that a failed set leaves the
    // devices as they were.
    bool setProperty(int device, const std::string& name, const XDeviceProperty& value) override {
        if (*refuse_) return false;
        changes_->push_back(std::to_string(device) + " " + name);
        (*devices_)[device][name] = value;
        return true;
    }

  private:
    std::map<int, Properties>* devices_;
    std::vector<std::string>* changes_;
    bool* refuse_;
};

class XInputPointer : public ::testing::Test {
  protected:
    // Device 2 carries none of the libinput properties. Device 8 has two profiles with the second
    // (flat) enabled, and device 9 has three with the first enabled. Device 9's ids are the ones
    // the backend takes for the RX-240, as ReadsTheRx240 shows by changing them.
    void SetUp() override {
        devices_[2] = {{"Device Enabled", flags({1})}};  // Virtual core XTEST pointer
        devices_[8] = {
            {"Device Product ID", idProperty(1133, 49291)},
            {"libinput Accel Speed", floatProperty(-0.5f)},
            {"libinput Accel Profiles Available", flags({1, 1})},
            {"libinput Accel Profile Enabled", flags({0, 1})},
        };
        devices_[9] = {
            {"Device Product ID", idProperty(0x04D9, 0xA0FC)},
            {"libinput Accel Speed", floatProperty(0.5f)},
            {"libinput Accel Profiles Available", flags({1, 1, 1})},
            {"libinput Accel Profile Enabled", flags({1, 0, 0})},
        };
        // Built once per test. The tests change devices_ afterwards and the backend follows, so it
        // reads the devices at each call rather than once at construction.
        settings_ = make();
        ASSERT_NE(settings_, nullptr);
    }
    // A further backend over the same fixture state, for tests that need the factory to look at
    // the devices again.
    std::unique_ptr<PointerSettings> make() {
        return makeXInputPointerSettings(
            std::make_unique<RecordedDevices>(&devices_, &changes_, &refuse_));
    }

    std::map<int, RecordedDevices::Properties> devices_;
    std::vector<std::string> changes_;
    bool refuse_ = false;
    std::unique_ptr<PointerSettings> settings_;
};

// While device 9 is the RX-240, its speed of 0.5 reads as 15 and its first profile flag reads as
// precision on.
TEST_F(XInputPointer, ReadsTheRx240) {
    EXPECT_EQ(settings_->desktopName(), "X11");
    EXPECT_EQ(settings_->scope(), PointerScope::Rx240);
    EXPECT_EQ(settings_->mouseSpeed(), 15);
    EXPECT_EQ(settings_->precision(), true);
    devices_[9]["Device Product ID"] = idProperty(1, 2);  // no RX-240: the first libinput pointer
    EXPECT_EQ(settings_->scope(), PointerScope::EveryPointer);
    // Device 8 is read now: its speed of -0.5 gives 5, and its flags {0, 1} give precision off.
    EXPECT_EQ(settings_->mouseSpeed(), 5);
    EXPECT_EQ(settings_->precision(), false);
    devices_[8]["libinput Accel Profile Enabled"] = flags({0, 0});
    // With no profile flag set, precision is unknown rather than off.
    EXPECT_EQ(settings_->precision(), std::nullopt);
    // Reading alone never sets a property.
    EXPECT_THAT(changes_, IsEmpty());
}

TEST_F(XInputPointer, WritesTheLibinputEncoding) {
    // Only device 9 is written while it is the RX-240, speed first and then profile, as the
    // recorded order shows.
    EXPECT_TRUE(settings_->setMouseSpeed(1));
    EXPECT_TRUE(settings_->setPrecision(false));
    EXPECT_THAT(changes_,
                ElementsAre("9 libinput Accel Speed", "9 libinput Accel Profile Enabled"));
    // Speed 1 is the bottom of the libinput range, -1.0.
    EXPECT_EQ(devices_[9]["libinput Accel Speed"], floatProperty(-1.0f));
    // As many flags as the device has profiles, only flat's set.
    EXPECT_EQ(devices_[9]["libinput Accel Profile Enabled"], flags({0, 1, 0}));
    EXPECT_EQ(devices_[8]["libinput Accel Speed"], floatProperty(-0.5f));  // not ours
    // Precision on sets just the first of device 9's three flags.
    EXPECT_TRUE(settings_->setPrecision(true));
    EXPECT_EQ(devices_[9]["libinput Accel Profile Enabled"], flags({1, 0, 0}));
    EXPECT_TRUE(settings_->setMouseSpeed(14));
    // 14 is written as 0.4 and reads back as 14, so the two directions agree at this speed.
    EXPECT_FLOAT_EQ(floatOf(devices_[9]["libinput Accel Speed"]), 0.4f);
    EXPECT_EQ(settings_->mouseSpeed(), 14);
    // Without the RX-240, every libinput pointer; the XTEST pointer has no such properties.
    devices_[9]["Device Product ID"] = idProperty(1, 2);
    changes_.clear();
    // Every libinput pointer is written now, in device order; device 2 lacks the property and gets
    // no write.
    EXPECT_TRUE(settings_->setMouseSpeed(20));
    EXPECT_THAT(changes_, ElementsAre("8 libinput Accel Speed", "9 libinput Accel Speed"));
}

TEST_F(XInputPointer, WritingBackWhatWasReadChangesNothing) {
    // No speed setting writes exactly this value. Reading it and writing the result back must
    // leave it untouched, so a set that matches what is already there writes nothing.
    devices_[9]["libinput Accel Speed"] = floatProperty(0.537f);
    EXPECT_TRUE(settings_->setMouseSpeed(*settings_->mouseSpeed()));
    EXPECT_TRUE(settings_->setPrecision(*settings_->precision()));
    EXPECT_THAT(changes_, IsEmpty());
}

TEST_F(XInputPointer, RefusedOrMissingProfileFails) {
    // A refused write makes both setters report failure.
    refuse_ = true;
    EXPECT_FALSE(settings_->setMouseSpeed(3));
    EXPECT_FALSE(settings_->setPrecision(false));
    refuse_ = false;
    // A device that lacks the flat profile cannot be given it.
    devices_[9]["libinput Accel Profiles Available"] = flags({1, 0});
    devices_[9]["libinput Accel Profile Enabled"] = flags({1, 0});
    EXPECT_FALSE(settings_->setPrecision(false));
    EXPECT_THAT(changes_, IsEmpty());
}

TEST_F(XInputPointer, NoDoubleClickOrWheelLines) {
    // The X backend offers neither setting: both read as unknown, and setting them succeeds
    // without touching any device.
    for (PointerSetting s : {PointerSetting::DoubleClick, PointerSetting::ScrollLines})
        EXPECT_FALSE(settings_->available(s));
    EXPECT_EQ(settings_->doubleClickMs(), std::nullopt);
    EXPECT_EQ(settings_->scrollLines(), std::nullopt);
    EXPECT_TRUE(settings_->setDoubleClickMs(500));
    EXPECT_TRUE(settings_->setScrollLines(3));
    EXPECT_THAT(changes_, IsEmpty());
}

TEST_F(XInputPointer, NoLibinputPointerNoBackend) {
    // Only device 2 remains, and it has no libinput properties, so the factory gives no backend.
    devices_.erase(8);
    devices_.erase(9);
    EXPECT_EQ(make(), nullptr);
    // A null device source and an empty display name also give no backend.
    EXPECT_EQ(makeXInputPointerSettings(nullptr), nullptr);
    EXPECT_EQ(openXInputDevices(""), nullptr);
    EXPECT_EQ(openXInputDevices(":4097"), nullptr);  // no server there
    EXPECT_FALSE(xsettingsDaemonRuns(":4097"));
}

// Xvfb on a display it picks itself.
class Xvfb : public ::testing::Test {
  protected:
    // Xvfb picks a free display and writes its number, then a newline, to the pipe named by
    // -displayfd; its stderr goes to /dev/null to keep the test output quiet.
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            ::close(fds[0]);
            // The child keeps the write end open across exec, and Xvfb writes to it by this
            // number.
            const std::string fd = std::to_string(fds[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                     "-nolisten", "tcp", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent has closed its write end. If exec fails, the child exits with 127, read sees
        // end of file and number stays empty.
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
        display_ = ":" + number;
        // The fixture's own connection, used to change and read properties apart from the
        // backend's connection.
        dpy_ = XOpenDisplay(display_.c_str());
        ASSERT_NE(dpy_, nullptr);
    }
    // The display is closed before the server is stopped. The pid is checked first because kill
    // with -1 would signal every process the user may signal. waitpid reaps the server.
    void TearDown() override {
        if (dpy_) XCloseDisplay(dpy_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    // Takes the last slave pointer the server lists, which on Xvfb is its XTEST pointer; gives -1
    // when there is none.
    int xtestPointer() {
        int count = 0, id = -1;
        XIDeviceInfo* info = XIQueryDevice(dpy_, XIAllDevices, &count);
        for (int i = 0; i < count; ++i)
            if (info[i].use == XISlavePointer) id = info[i].deviceid;
        XIFreeDeviceInfo(info);
        return id;
    }
    // The item count is bytes over bytes per item: 4 bytes at format 32 make one item, 3 bytes at
    // format 8 make three. XSync has the server apply the change before the backend's own
    // connection reads it.
    void change(int device, const char* name, const char* type, int format,
                std::vector<uint8_t> data) {
        XIChangeProperty(dpy_, device, XInternAtom(dpy_, name, False),
                         XInternAtom(dpy_, type, False), format, PropModeReplace, data.data(),
                         int(data.size()) / (format / 8));
        XSync(dpy_, False);
    }
    // Asks for up to 64 four-byte units and returns items times bytes per item, so one FLOAT item
    // comes back as 4 bytes. It gives an empty vector, and leaves type alone, when the property is
    // missing or the call fails.
    std::vector<uint8_t> raw(int device, const char* name, std::string* type = nullptr) {
        Atom actual;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        std::vector<uint8_t> bytes;
        if (XIGetProperty(dpy_, device, XInternAtom(dpy_, name, False), 0, 64, False,
                          AnyPropertyType, &actual, &format, &items, &after, &data) == Success &&
            data) {
            bytes.assign(data, data + items * unsigned(format / 8));
            if (type) {
                char* n = XGetAtomName(dpy_, actual);
                *type = n;
                XFree(n);
            }
        }
        if (data) XFree(data);
        return bytes;
    }

    pid_t pid_ = -1;
    std::string display_;
    Display* dpy_ = nullptr;
};

TEST_F(Xvfb, PropertiesThroughLibXi) {
    // Xvfb's own pointer has no libinput properties: no backend.
    EXPECT_EQ(makeXInputPointerSettings(openXInputDevices(display_)), nullptr);
    const int device = xtestPointer();
    ASSERT_GT(device, 0);
    const float half = 0.5f;
    std::vector<uint8_t> speed(4);
    std::memcpy(speed.data(), &half, 4);
    // Gives the XTEST pointer the libinput layout: speed 0.5, and three profile flags of which the
    // first two are available and the first is enabled.
    change(device, "libinput Accel Speed", "FLOAT", 32, speed);
    change(device, "libinput Accel Profiles Available", "INTEGER", 8, {1, 1, 0});
    change(device, "libinput Accel Profile Enabled", "INTEGER", 8, {1, 0, 0});

    auto settings = makeXInputPointerSettings(openXInputDevices(display_));
    ASSERT_NE(settings, nullptr);
    // Same readings as for the recorded device 9: 0.5 gives 15, and the first flag gives precision
    // on.
    EXPECT_EQ(settings->mouseSpeed(), 15);
    EXPECT_EQ(settings->precision(), true);
    EXPECT_TRUE(settings->setMouseSpeed(2));
    EXPECT_TRUE(settings->setPrecision(false));
    std::string type;
    const auto written = raw(device, "libinput Accel Speed", &type);
    ASSERT_EQ(written.size(), 4u);
    float value;
    std::memcpy(&value, written.data(), 4);
    // Speed 2 is written as -8/9, and the property keeps its FLOAT type.
    EXPECT_FLOAT_EQ(value, -8.0f / 9);
    EXPECT_EQ(type, "FLOAT");
    EXPECT_EQ(raw(device, "libinput Accel Profile Enabled"), (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(settings->mouseSpeed(), 2);
    EXPECT_EQ(settings->precision(), false);

    // The factory takes the X server where no desktop or settings daemon keeps settings.
    DesktopSession session;
    // With only an X display set and no settings daemon, the X server backend is chosen; a named
    // desktop or a Wayland display gives a backend named GNOME instead.
    session.display = display_;
    EXPECT_EQ(makePointerSettingsFor(session)->desktopName(), "X11");
    session.currentDesktop = "XFCE";
    EXPECT_EQ(makePointerSettingsFor(session)->desktopName(), "GNOME");
    session.currentDesktop = "";
    session.waylandDisplay = "wayland-0";
    EXPECT_EQ(makePointerSettingsFor(session)->desktopName(), "GNOME");
}

TEST_F(Xvfb, ASettingsDaemonKeepsItsOwn) {
    EXPECT_FALSE(xsettingsDaemonRuns(display_));
    // A 1x1 window of ours claims the _XSETTINGS_S0 selection, and XSync sends the claim before
    // xsettingsDaemonRuns looks through its own connection.
    const Window window = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy_, XInternAtom(dpy_, "_XSETTINGS_S0", False), window, CurrentTime);
    XSync(dpy_, False);
    EXPECT_TRUE(xsettingsDaemonRuns(display_));
    DesktopSession session;
    session.display = display_;
    // With the selection owned, the factory no longer picks the X server, even though no desktop
    // is named.
    EXPECT_EQ(makePointerSettingsFor(session)->desktopName(), "GNOME");
}

}  // namespace
}  // namespace rx
