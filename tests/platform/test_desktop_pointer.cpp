// The desktop backends of the pointer settings other than GNOME's: sway (a real headless sway
// where one runs here, and a stand-in that lists devices), Hyprland (a stand-in socket), the
// shared speed mapping and the choice of backend from the session.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "platform/hyprland_pointer.h"
#include "platform/pointer_settings.h"
#include "platform/sway_pointer.h"
#include "support/compositor_standins.h"
#include "support/real_sway.h"

namespace rx {
namespace {

using test::HyprlandStandIn;
using test::SwayStandIn;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Expected mapping: speeds 1 to 10 step by 1/9 from -1 to 0, and 10 to 20 step by 0.1 from 0 to 1.
// So 5 gives (5 - 10) / 9 = -5/9 and 15 gives 0.5. Speeds outside 1..20 clamp to the nearest end,
// so 0 and -3 give -1 and 25 gives 1.
TEST(AccelSpeed, WindowsSpeedsOntoLibinputsRange) {
    struct Case {
        int speed;
        double accel;
    };
    const Case cases[] = {{10, 0.0},     {1, -1.0}, {20, 1.0}, {15, 0.5},
                          {5, -5.0 / 9}, {0, -1.0}, {25, 1.0}, {-3, -1.0}};
    for (const Case c : cases) EXPECT_DOUBLE_EQ(accelSpeedForSpeed(c.speed), c.accel) << c.speed;
    // Starts below -1, the lowest accel, so the first strictly-greater check for speed 1 can pass.
    double previous = -2;
    // Each speed must survive the round trip through accel and back, and accel must rise strictly
    // with speed, so no two speeds share a value.
    for (int speed = 1; speed <= 20; ++speed) {
        EXPECT_EQ(speedForAccelSpeed(accelSpeedForSpeed(speed)), speed);
        EXPECT_GT(accelSpeedForSpeed(speed), previous);
        previous = accelSpeedForSpeed(speed);
    }
    // Reading rounds to the nearest speed. 0.04 is 0.4 of a step above 10 and reads as 10, while
    // 0.06 is 0.6 of a step and reads as 11. -0.99 is -8.91 steps of 1/9 and reads as 1. Values
    // beyond ±1 clamp, and NaN reads as the middle speed 10.
    const std::pair<double, int> read[] = {{0.04, 10}, {0.06, 11}, {-0.99, 1}, {7.0, 20},
                                           {-7.0, 1},  {NAN, 10},  {0.5, 15}};
    for (const auto& [accel, speed] : read) EXPECT_EQ(speedForAccelSpeed(accel), speed) << accel;
    // A value that already reads as the speed stays as it is.
    EXPECT_EQ(accelSpeedToWrite(0.04, 10), 0.04);
    // 0.04 reads as 10, not 11, so the exact accel of speed 11, which is 0.1, is written instead.
    EXPECT_EQ(accelSpeedToWrite(0.04, 11), 0.1);
}

// Matching ignores case and compares against each colon-separated entry of the list, never the
// whole string. An empty list names nothing, even when asked for "".
TEST(DesktopSession, NamesTheDesktopsOfItsList) {
    DesktopSession session;
    session.currentDesktop = "ubuntu:GNOME";
    EXPECT_TRUE(session.names("GNOME"));
    EXPECT_TRUE(session.names("gnome"));
    EXPECT_TRUE(session.names("ubuntu"));
    EXPECT_FALSE(session.names("GNOM"));
    EXPECT_FALSE(session.names("ubuntu:GNOME"));
    session.currentDesktop = "";
    EXPECT_FALSE(session.names(""));
}

// The settings every backend without them must leave alone: unavailable, unread, no failure.
void expectUnavailable(PointerSettings& settings, PointerSetting setting) {
    // A backend without the setting reports it unavailable and reads nullopt, yet its setters
    // return true: writing a setting the desktop lacks counts as success.
    EXPECT_FALSE(settings.available(setting));
    switch (setting) {
        case PointerSetting::ScrollLines:
            EXPECT_EQ(settings.scrollLines(), std::nullopt);
            EXPECT_TRUE(settings.setScrollLines(5));
            EXPECT_TRUE(settings.setScrollLines(kPageScroll));
            break;
        case PointerSetting::DoubleClick:
            EXPECT_EQ(settings.doubleClickMs(), std::nullopt);
            EXPECT_TRUE(settings.setDoubleClickMs(700));
            break;
        // Only the two settings listed above may be absent from the backends tested here.
        default:
            ADD_FAILURE() << "not a setting that may be missing here";
    }
}

// Stands in for a desktop's settings and counts what it is asked.
class CountingPointer : public PointerSettings {
  public:
    // Keeps a reference to the caller's counter, which must outlive the object; every override
    // below bumps it once.
    explicit CountingPointer(int& asked) : asked_(asked) {}
    // The comma operator bumps the counter first and then returns the value on its right.
    std::string desktopName() const override { return ++asked_, "Counting"; }
    bool available(PointerSetting) const override { return ++asked_, true; }
    std::optional<bool> precision() override { return ++asked_, true; }
    std::optional<int> mouseSpeed() override { return ++asked_, 14; }
    std::optional<int> scrollLines() override { return ++asked_, 3; }
    std::optional<int> doubleClickMs() override { return ++asked_, 500; }
    bool setPrecision(bool) override { return ++asked_, true; }
    // Succeeds only for 6, so a test can tell that the wrapper passes the backend's result through
    // instead of making one up.
    bool setMouseSpeed(int speed) override { return ++asked_, speed == 6; }
    bool setScrollLines(int) override { return ++asked_, true; }
    bool setDoubleClickMs(int) override { return ++asked_, true; }

  private:
    int& asked_;
};

// The wrapper must not call its factory at construction. It calls it on the first forwarded call,
// keeps the result, and forwards each call exactly once.
TEST(DeferredPointer, TheDesktopIsFoundOnFirstUseAndOnce) {
    int made = 0, asked = 0;
    auto deferred = makeDeferredPointerSettings([&]() -> std::unique_ptr<PointerSettings> {
        ++made;
        return std::make_unique<CountingPointer>(asked);
    });
    // Construction alone must not have run the factory.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(deferred->desktopName(), "Counting");
    EXPECT_EQ(deferred->mouseSpeed(), 14);
    EXPECT_TRUE(deferred->setMouseSpeed(6));
    EXPECT_FALSE(deferred->setMouseSpeed(7));
    EXPECT_EQ(deferred->doubleClickMs(), 500);
    EXPECT_EQ(made, 1);
    // Five calls were made: desktopName, mouseSpeed, two setMouseSpeed and doubleClickMs. A count
    // of five means the wrapper adds no calls of its own, such as available, on the way.
    EXPECT_EQ(asked, 5);

    // A desktop the factory finds nothing for has none of the settings.
    auto none = makeDeferredPointerSettings([] { return std::unique_ptr<PointerSettings>(); });
    // A factory that returns null yields an empty desktop name, nothing available and nullopt
    // reads, with no crash.
    EXPECT_EQ(none->desktopName(), "");
    EXPECT_FALSE(none->available(PointerSetting::MouseSpeed));
    EXPECT_EQ(none->mouseSpeed(), std::nullopt);
}

// Device order matters to the tests: 0 keyboard, 1 touchpad at 0.9, 2 another mouse at -0.5 flat,
// 3 the RX-240 at 0.5 adaptive. Tests change entries by these indexes.
class SwayPointer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        sway_ = std::make_unique<SwayStandIn>(
            dir_.filePath("sway.sock").toStdString(),
            std::vector<SwayStandIn::Device>{
                {"1:1:Keyboard", "keyboard", 1, 1, 0, ""},
                {"1267:12:Touchpad", "touchpad", 1267, 12, 0.9, "adaptive"},
                {"1133:49291:Other_Mouse", "pointer", 1133, 49291, -0.5, "flat"},
                {"1241:41212:RX-240", "pointer", kRx240Vendor, kRx240Product, 0.5, "adaptive"},
            });
        ASSERT_TRUE(sway_->up());
        settings_ = makeSwayPointerSettings(sway_->path());
        ASSERT_NE(settings_, nullptr);
    }

    QTemporaryDir dir_;
    std::unique_ptr<SwayStandIn> sway_;
    std::unique_ptr<PointerSettings> settings_;
};

// The RX-240's 0.5 reads as speed 15 and its adaptive profile as precision on.
TEST_F(SwayPointer, ReadsTheRx240AmongThePointers) {
    EXPECT_EQ(settings_->desktopName(), "sway");
    EXPECT_EQ(settings_->scope(), PointerScope::EveryPointer);
    EXPECT_TRUE(settings_->available(PointerSetting::MouseSpeed));
    EXPECT_TRUE(settings_->available(PointerSetting::Precision));
    EXPECT_EQ(settings_->mouseSpeed(), 15);
    EXPECT_EQ(settings_->precision(), true);
    // Without the RX-240 the first pointer counts; a touchpad is no pointer here.
    auto rx = sway_->device(3);
    rx.type = "keyboard";
    sway_->setDevice(3, rx);
    EXPECT_EQ(settings_->mouseSpeed(), 5);
    EXPECT_EQ(settings_->precision(), false);
    // Reading uses queries only; no command is ever sent.
    EXPECT_THAT(sway_->commands(), IsEmpty());
}

// Commands address type:pointer, so sway applies them to both mice but not the touchpad. The accel
// is printed with six decimals: -8/9 becomes -0.888889 and reads back as speed 2.
TEST_F(SwayPointer, WritesEveryPointer) {
    EXPECT_TRUE(settings_->setMouseSpeed(speedForPosition(2)));
    EXPECT_TRUE(settings_->setPrecision(false));
    EXPECT_THAT(sway_->commands(), ElementsAre("input type:pointer pointer_accel -0.888889",
                                               "input type:pointer accel_profile flat"));
    EXPECT_NEAR(sway_->device(3).accelSpeed, -8.0 / 9, 1e-6);
    EXPECT_NEAR(sway_->device(2).accelSpeed, -8.0 / 9, 1e-6);
    EXPECT_EQ(sway_->device(1).accelSpeed, 0.9);  // the touchpad keeps its own
    EXPECT_EQ(sway_->device(3).profile, "flat");
    EXPECT_EQ(settings_->mouseSpeed(), 2);
    EXPECT_EQ(settings_->precision(), false);
    EXPECT_TRUE(settings_->setPrecision(true));
    EXPECT_EQ(sway_->device(3).profile, "adaptive");
    // Both ends of the speed range must round-trip through sway.
    for (int speed : {1, 20}) {
        EXPECT_TRUE(settings_->setMouseSpeed(speed));
        EXPECT_EQ(settings_->mouseSpeed(), speed);
    }
}

// 0.537 is 5.37 steps of 0.1 above 0 and reads as 15. Because it already reads as the requested
// speed, it is kept and no command goes out. The other mouse's -0.5 is left alone as well.
TEST_F(SwayPointer, WritingBackWhatWasReadSendsNothing) {
    auto rx = sway_->device(3);
    rx.accelSpeed = 0.537;
    sway_->setDevice(3, rx);
    EXPECT_TRUE(settings_->setMouseSpeed(*settings_->mouseSpeed()));
    EXPECT_TRUE(settings_->setPrecision(*settings_->precision()));
    EXPECT_THAT(sway_->commands(), IsEmpty());
    EXPECT_EQ(sway_->device(3).accelSpeed, 0.537);
    EXPECT_EQ(sway_->device(2).accelSpeed, -0.5);
}

// When sway refuses a command, the setter returns false and the device keeps its value.
TEST_F(SwayPointer, RefusedCommandsFail) {
    sway_->refuseAll(true);
    EXPECT_FALSE(settings_->setMouseSpeed(3));
    EXPECT_FALSE(settings_->setPrecision(false));
    EXPECT_EQ(sway_->device(3).accelSpeed, 0.5);
    // The IPC's own refusal of a value out of range comes back as the reason.
    sway_->refuseAll(false);
    std::string error;
    // runCommand hands back sway's own error text through the out-parameter.
    EXPECT_FALSE(SwayIpc(sway_->path()).runCommand("input type:pointer pointer_accel 7", &error));
    EXPECT_EQ(error, "Input out of range [-1, 1]");
}

TEST_F(SwayPointer, NoDoubleClickOrWheelLines) {
    expectUnavailable(*settings_, PointerSetting::DoubleClick);
    expectUnavailable(*settings_, PointerSetting::ScrollLines);
    EXPECT_THAT(sway_->commands(), IsEmpty());
}

// A reply whose message type differs from the request counts as no reply: reads give nullopt and
// writes fail.
TEST_F(SwayPointer, AnAnswerOfAnotherTypeIsNoAnswer) {
    sway_->answerWrongType(true);
    EXPECT_EQ(settings_->mouseSpeed(), std::nullopt);
    EXPECT_EQ(settings_->precision(), std::nullopt);
    EXPECT_FALSE(settings_->setMouseSpeed(4));
}

// With both mice retyped there is no pointer to read from.
TEST_F(SwayPointer, NoPointerNothingRead) {
    for (size_t i : {2u, 3u}) {
        auto device = sway_->device(i);
        device.type = "tablet_tool";
        sway_->setDevice(i, device);
    }
    EXPECT_EQ(settings_->mouseSpeed(), std::nullopt);
    EXPECT_EQ(settings_->precision(), std::nullopt);
    // Written all the same: sway keeps it for the pointer that comes.
    EXPECT_TRUE(settings_->setMouseSpeed(12));
    EXPECT_THAT(sway_->commands(), ElementsAre("input type:pointer pointer_accel 0.200000"));
}

// A socket that takes the connection and never answers: a second, then no answer.
class SilentSocket {
  public:
    // Binds and listens but never accepts. A connect still succeeds through the backlog of 8, so
    // clients reach the point of waiting for a reply.
    explicit SilentSocket(const std::string& path) : path_(path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zero-initialized, so the copied path stays terminated when it is shorter
        // than sun_path.
        std::memcpy(address.sun_path, path.data(), path.size());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        ::listen(fd_, 8);
    }
    // Closing the socket does not remove its file; unlink removes the entry that bind created.
    ~SilentSocket() {
        ::close(fd_);
        ::unlink(path_.c_str());
    }

  private:
    std::string path_;
    int fd_;
};

TEST(SwayPointerSocket, MissingOrSilentSocketGivesNoHang) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A path with no file, an empty path, and a path longer than a Unix socket address can hold
    // (sun_path holds 108 bytes on Linux) all make the factory return null.
    EXPECT_EQ(makeSwayPointerSettings(dir.filePath("none.sock").toStdString()), nullptr);
    EXPECT_EQ(makeSwayPointerSettings(""), nullptr);
    EXPECT_EQ(makeSwayPointerSettings(std::string(200, 'x')), nullptr);

    const std::string path = dir.filePath("silent.sock").toStdString();
    SilentSocket silent(path);
    // Connecting succeeds here, so a backend is made even though it will never get an answer.
    auto settings = makeSwayPointerSettings(path);
    ASSERT_NE(settings, nullptr);
    // A read and a write against the silent socket must each time out. Both together must finish
    // within four seconds.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(settings->mouseSpeed(), std::nullopt);
    EXPECT_FALSE(settings->setPrecision(false));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

// A real sway, headless, with no input devices: it takes and checks every command.
class RealSway : public ::testing::Test {
  protected:
    // start returns an empty string on success and a reason otherwise. A reason saying sway failed
    // to start fails the test; any other reason skips it.
    void SetUp() override {
        const std::string why = sway_.start();
        if (why.find("sway did not start") != std::string::npos) FAIL() << why;
        if (!why.empty()) GTEST_SKIP() << why;
        socket_ = sway_.socket();
    }

    test::RealSway sway_;
    std::string socket_;
};

TEST_F(RealSway, TakesOurCommandsAndRefusesBadOnes) {
    auto settings = makeSwayPointerSettings(socket_);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->desktopName(), "sway");
    // No pointer to read back from, yet every speed and profile is a command sway takes.
    EXPECT_EQ(settings->mouseSpeed(), std::nullopt);
    // The headless sway has no pointer, so reads give nullopt, but every command the backend sends
    // must still be accepted.
    for (int speed : {1, 2, 10, 15, 20}) EXPECT_TRUE(settings->setMouseSpeed(speed)) << speed;
    EXPECT_TRUE(settings->setPrecision(false));
    EXPECT_TRUE(settings->setPrecision(true));
    const SwayIpc ipc(socket_);
    std::string error;
    EXPECT_FALSE(ipc.runCommand("input type:pointer pointer_accel 7", &error));
    EXPECT_THAT(error, ::testing::HasSubstr("out of range"));
    // "steep" is not an accel profile, so sway refuses it.
    EXPECT_FALSE(ipc.runCommand("input type:pointer accel_profile steep", &error));
    EXPECT_TRUE(ipc.runCommand("input type:pointer pointer_accel 0.200000", &error)) << error;
    // GET_INPUTS must answer with a JSON array, which is empty here because there are no devices.
    const auto inputs = ipc.request(SwayIpc::GetInputs, "");
    ASSERT_TRUE(inputs);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(*inputs)).isArray(), true);

    // A session naming sway with its socket set must lead makePointerSettingsFor to the sway
    // backend.
    DesktopSession session;
    session.swaySocket = socket_;
    session.currentDesktop = "sway";
    EXPECT_EQ(makePointerSettingsFor(session)->desktopName(), "sway");
}

class HyprlandPointer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The socket path lives under hypr/<signature> in the runtime folder, as the check in the
        // next test shows, so that folder must exist first.
        ASSERT_TRUE(QDir(dir_.path()).mkpath("hypr/abc_123"));
        path_ = hyprlandSocketPath(dir_.path().toStdString(), "abc_123");
        // Starts at sensitivity 0.5 with an empty profile, meaning the user has set none.
        hypr_ = std::make_unique<HyprlandStandIn>(path_, 0.5, "");
        ASSERT_TRUE(hypr_->up());
        settings_ = makeHyprlandPointerSettings(path_);
        ASSERT_NE(settings_, nullptr);
    }
    // rfind from position 0 is a prefix test, so only requests beginning with "keyword " are kept.
    std::vector<std::string> keywords() {
        std::vector<std::string> sent;
        for (const auto& request : hypr_->requests())
            if (request.rfind("keyword ", 0) == 0) sent.push_back(request);
        return sent;
    }

    QTemporaryDir dir_;
    std::string path_;
    std::unique_ptr<HyprlandStandIn> hypr_;
    std::unique_ptr<PointerSettings> settings_;
};

TEST_F(HyprlandPointer, ReadsSensitivityAndProfile) {
    EXPECT_EQ(path_, dir_.path().toStdString() + "/hypr/abc_123/.socket.sock");
    EXPECT_EQ(settings_->desktopName(), "Hyprland");
    // Sensitivity uses the same mapping as sway's accel, so 0.5 reads as 15.
    EXPECT_EQ(settings_->mouseSpeed(), 15);
    // No profile of the user's: libinput's own, which accelerates a mouse.
    EXPECT_EQ(settings_->precision(), true);
    const std::pair<std::string, bool> profiles[] = {
        {"flat", false}, {"adaptive", true}, {"custom 0.2 0.0 0.5 1 1.2 1.5", true}};
    for (const auto& [profile, on] : profiles) {
        // Sensitivity -1 reads as speed 1. Flat is the only profile that turns precision off;
        // adaptive and custom curves both count as on.
        hypr_->set(-1, profile);
        EXPECT_EQ(settings_->precision(), on) << profile;
        EXPECT_EQ(settings_->mouseSpeed(), 1);
    }
    EXPECT_THAT(keywords(), IsEmpty());
    // Reads go out as "j/getoption" requests, and the first one asks for the sensitivity.
    EXPECT_EQ(hypr_->requests().front(), "j/getoption input:sensitivity");
}

// The first keyword carries 1.000000, the top of the sensitivity range. Each setter sends one
// keyword.
TEST_F(HyprlandPointer, WritesKeywords) {
    EXPECT_TRUE(settings_->setMouseSpeed(speedForPosition(11)));
    EXPECT_TRUE(settings_->setPrecision(false));
    EXPECT_THAT(keywords(), ElementsAre("keyword input:sensitivity 1.000000",
                                        "keyword input:accel_profile flat"));
    EXPECT_EQ(hypr_->sensitivity(), 1.0);
    EXPECT_EQ(hypr_->profile(), "flat");
    EXPECT_TRUE(settings_->setPrecision(true));
    EXPECT_EQ(hypr_->profile(), "adaptive");
    // Speed 4 is 6 steps of 1/9 below 0, so it is written as -6/9 and reads back as 4.
    EXPECT_TRUE(settings_->setMouseSpeed(4));
    EXPECT_NEAR(hypr_->sensitivity(), -6.0 / 9, 1e-6);
    EXPECT_EQ(settings_->mouseSpeed(), 4);
}

TEST_F(HyprlandPointer, WritingBackWhatWasReadSendsNothing) {
    // -0.123 is 1.107 steps of 1/9 below 0 and reads as 9. It is kept as it is, not replaced by
    // 9's exact -1/9. An empty profile reads as precision on, and writing precision on back leaves
    // it empty instead of writing "adaptive".
    for (const char* profile : {"", "flat", "custom 0.2 0.0 0.5"}) {
        hypr_->set(-0.123, profile);
        EXPECT_TRUE(settings_->setMouseSpeed(*settings_->mouseSpeed()));
        EXPECT_TRUE(settings_->setPrecision(*settings_->precision()));
        EXPECT_EQ(hypr_->profile(), profile);
        EXPECT_EQ(hypr_->sensitivity(), -0.123);
    }
    EXPECT_THAT(keywords(), IsEmpty());
}

TEST_F(HyprlandPointer, RefusedKeywordsFail) {
    hypr_->refuseAll(true);
    EXPECT_FALSE(settings_->setMouseSpeed(3));
    EXPECT_FALSE(settings_->setPrecision(false));
    EXPECT_EQ(hypr_->sensitivity(), 0.5);
    EXPECT_EQ(hypr_->profile(), "");
}

// Checking these settings must not touch the socket at all, not even with a read.
TEST_F(HyprlandPointer, NoDoubleClickOrWheelLines) {
    expectUnavailable(*settings_, PointerSetting::DoubleClick);
    expectUnavailable(*settings_, PointerSetting::ScrollLines);
    EXPECT_THAT(hypr_->requests(), IsEmpty());
}

TEST(HyprlandPointerSocket, MissingOrSilentSocketGivesNoHang) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A path with no socket gives no backend; a silent socket gives one whose calls time out
    // within four seconds.
    EXPECT_EQ(makeHyprlandPointerSettings(dir.filePath("none").toStdString()), nullptr);
    const std::string path = dir.filePath("silent.sock").toStdString();
    SilentSocket silent(path);
    auto settings = makeHyprlandPointerSettings(path);
    ASSERT_NE(settings, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(settings->mouseSpeed(), std::nullopt);
    EXPECT_FALSE(settings->setMouseSpeed(3));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

// The session picks the backend; a desktop whose own service is gone gets none, not GNOME's.
TEST(DesktopPointerChoice, FromTheSession) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("hypr/sig"));
    const std::string runtime = dir.path().toStdString();
    // An empty device list is enough here, since only the backend's name is checked.
    SwayStandIn sway(dir.filePath("sway.sock").toStdString(), {});
    HyprlandStandIn hypr(hyprlandSocketPath(runtime, "sig"), 0, "");
    ASSERT_TRUE(sway.up());
    ASSERT_TRUE(hypr.up());
    struct Case {
        std::string desktop, swaysock, signature;
        std::string name;
    };
    const std::string gone = dir.filePath("gone.sock").toStdString();
    // Columns: desktop list, sway socket, Hyprland signature, expected backend name. A live sway
    // socket wins even with an empty desktop list. A Hyprland signature wins over a sway socket. A
    // desktop that names sway or Hyprland but whose socket is gone, or whose signature is wrong,
    // gets an empty name. The same goes for KDE. GNOME is chosen only when no other desktop is
    // named.
    const Case cases[] = {
        {"sway", sway.path(), "", "sway"},
        {"", sway.path(), "", "sway"},
        {"Hyprland", "", "sig", "Hyprland"},
        {"Hyprland", sway.path(), "sig", "Hyprland"},
        {"sway", gone, "", ""},
        {"Hyprland", "", "other", ""},
        {"KDE", "", "", ""},
        {"", gone, "", "GNOME"},
        {"ubuntu:GNOME", "", "", "GNOME"},
        {"", "", "", "GNOME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop + " " + c.swaysock + " " + c.signature);
        DesktopSession session;
        session.currentDesktop = c.desktop;
        session.swaySocket = c.swaysock;
        session.hyprlandSignature = c.signature;
        session.runtimeDir = runtime;
        const auto settings = makePointerSettingsFor(session);
        // Even when no backend fits, a non-null object comes back, one with an empty desktop name.
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->desktopName(), c.name);
    }
}

}  // namespace
}  // namespace rx
