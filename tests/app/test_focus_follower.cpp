// Per-application profiles: the focus of an application's window switches to its profile once
// the focus has settled, another window brings the profile from before back, and nothing
// switches while the configurator's window is open. Then the X server's own focus changes,
// under Xvfb with a window manager, followed by the X11 watcher.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

#include "app/focus_follower.h"
#include "platform/active_window.h"
#include "platform/sway_pointer.h"
#include "profile/data_transaction.h"
#include "profile/factory_profile.h"
#include "profiles/named_profiles.h"
#include "profiles/profile_json.h"
#include "support/files.h"
#include "support/named_profile_files.h"
#include "support/real_sway.h"
#include "support/socket_standin.h"
#include "support/window_fixture.h"
#include "support/x_desktop.h"

namespace rx {
namespace {

using test::WindowFixture;

// Stands in for the desktop: says which application has the focus when told.
class ToldWatcher : public ActiveWindowWatcher {
  public:
    void focus(const QString& app, const QString& instance = {}) {
        emit activeApplication(app, instance);
    }
};

struct Following : WindowFixture {
    ToldWatcher* watcher = nullptr;
    std::unique_ptr<FocusFollower> follower;
    std::vector<QString> switches;

    DataPaths paths() const { return DataPaths(dir.path()); }
    void save(const QString& name, uint8_t level) {
        test::writeNamedProfile(dir.path(), name, level);
    }
    void rules(const std::vector<ApplicationRule>& rules) {
        DataTransaction tx(dir.path());
        stageApplicationRules(tx, paths(), rules);
        ASSERT_TRUE(tx.commit());
    }
    void follow() {
        start();
        auto told = std::make_unique<ToldWatcher>();
        watcher = told.get();
        followWith(std::move(told), 100);
    }
    // The window already started.
    void followWith(std::unique_ptr<ActiveWindowWatcher> real, int debounceMs) {
        follower = std::make_unique<FocusFollower>(
            std::move(real), paths(),
            [this](const QString& name, FocusFollower::Switch kind) {
                switches.push_back(name);
                return window->switchProfile(name, kind == FocusFollower::Switch::Back
                                                       ? CMurexDlg::ProfileOrigin::Back
                                                       : CMurexDlg::ProfileOrigin::Application);
            },
            [this] { return !window->settled(); }, debounceMs);
    }
    QString current() { return currentProfile(paths()).value_or("(none)"); }
};

TEST(FocusFollower, AnApplicationsWindowBringsItsProfileAndAnotherOneTheOneBefore) {
    Following f;
    f.save("Desk", 2);
    f.save("Game", 7);
    f.save("Paint", 4);
    f.rules({{"SuperTuxKart", "Game"}, {"gimp", "Paint"}});
    // "gimp" is also the instance name of a window of another class.
    f.follow();
    f.window->switchProfile("Desk");
    f.mouse.clearCommandLog();

    // Focus that passes through a window quickly switches nothing; the one it stays on does,
    // whatever the case of its class.
    f.watcher->focus("gimp");
    QTest::qWait(30);
    f.watcher->focus("supertuxkart");
    QTest::qWait(300);
    EXPECT_EQ(f.switches, std::vector<QString>{"Game"});
    EXPECT_EQ(f.current(), "Game");
    EXPECT_EQ(f.mouse.memory().dpi[0] & 0x7F,
              buildDpiBlock(f.window->profile().record, 0)[0] & 0x7F);
    // Only the DPI block went: the profiles differ in nothing else.
    std::vector<uint8_t> sent;
    for (const Frame& frame : f.mouse.commandLog()) sent.push_back(frame[0]);
    EXPECT_EQ(sent, std::vector<uint8_t>{0x11});

    // Another application's own profile, then a window no profile names: the profile from
    // before the applications comes back, once.
    f.watcher->focus("Gimp-2.10", "gimp");
    QTest::qWait(300);
    f.watcher->focus("xterm");
    QTest::qWait(300);
    f.watcher->focus("");
    QTest::qWait(300);
    EXPECT_EQ(f.switches, (std::vector<QString>{"Game", "Paint", "Desk"}));
    EXPECT_EQ(f.current(), "Desk");
    EXPECT_TRUE(f.messages.shown.empty());

    // While the window holds a change not applied nothing switches, however long the focus
    // stays; once the change is cancelled the switch comes, and the shown window shows it.
    f.window->onTrayClick();
    ASSERT_TRUE(f.window->isVisible());
    const uint8_t rate = f.window->profile().record.reportRate();
    f.window->profile().record.setReportRate(rate == 1 ? 2 : 1);
    QSignalSpy waited(f.follower.get(), &FocusFollower::waiting);
    f.watcher->focus("SuperTuxKart");
    // Looked at, and again: still waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waited.count() >= 2; }, 10000));
    EXPECT_EQ(f.current(), "Desk");
    EXPECT_EQ(f.switches.size(), 3u);
    f.window->clickAt(MainCanvas::rect(SharedControl::Cancel).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.current() == "Game"; }, 5000));
    EXPECT_EQ(f.window->profile().record.reportRate(), rate);
    EXPECT_EQ(f.mouse.memory().dpi[0] & 0x7F,
              buildDpiBlock(f.window->profile().record, 0)[0] & 0x7F);
}

// Where the focus is not followed, the popup says so; GNOME on Wayland by name.
TEST(FocusFollower, TheNoteSaysWhetherApplicationsSwitchProfiles) {
    DesktopSession gnomeWayland;
    gnomeWayland.currentDesktop = "ubuntu:GNOME";
    gnomeWayland.waylandDisplay = "wayland-0";
    DesktopSession gnomeX11 = gnomeWayland;
    gnomeX11.waylandDisplay.clear();
    DesktopSession weston;
    weston.waylandDisplay = "wayland-1";
    struct Case {
        Language language;
        QString followedOn;
        const DesktopSession& desktop;
        QString note;
        GnomeExtension gnome = GnomeExtension::Missing;
    };
    const Case cases[] = {
        {Language::English, "sway", weston, "Applications' windows switch profiles here (sway)."},
        {Language::SimplifiedChinese, "KDE Plasma", weston,
         QStringLiteral("应用程序窗口在此会切换配置文件（KDE Plasma）。")},
        {Language::English, "", gnomeWayland,
         "GNOME on Wayland does not tell which window has the focus: no profile switching by "
         "application here."},
        {Language::TraditionalChinese, "", gnomeWayland,
         QStringLiteral("Wayland 上的 GNOME 不告知焦點視窗：此處不依應用程式切換設定檔。")},
        {Language::English, "", gnomeX11,
         "This desktop does not tell which window has the focus: no profile switching by "
         "application here."},
        // Our Shell extension installed but off: how to turn it on, in each language.
        {Language::English, "", gnomeWayland,
         "To switch profiles by application, run gnome-extensions enable "
         "rx240-focus@rx240.example, then log in again.",
         GnomeExtension::Installed},
        {Language::SimplifiedChinese, "", gnomeWayland,
         QStringLiteral("要按应用程序切换配置文件，请运行 gnome-extensions enable "
                        "rx240-focus@rx240.example，然后重新登录。"),
         GnomeExtension::Installed},
        {Language::TraditionalChinese, "", gnomeWayland,
         QStringLiteral("要依應用程式切換設定檔，請執行 gnome-extensions enable "
                        "rx240-focus@rx240.example，然後重新登入。"),
         GnomeExtension::Installed},
        // Running, it follows the focus.
        {Language::English, "GNOME", gnomeWayland,
         "Applications' windows switch profiles here (GNOME).", GnomeExtension::Enabled},
    };
    for (const Case& c : cases)
        EXPECT_EQ(focusNote(c.language, c.followedOn, c.desktop, c.gnome), c.note);

    // sway's way when SWAYSOCK says sway runs; nothing where no desktop answers.
    QTemporaryDir dir;
    DesktopSession sway;
    sway.swaySocket = dir.filePath("missing.sock").toStdString();
    QString followedOn = "stale";
    EXPECT_EQ(makeFocusWatcher(sway, false, followedOn), nullptr);
    EXPECT_EQ(followedOn, "");
}

bool have(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// On a real desktop: two applications' windows focused in turn, a quick pass through one of
// them, then a window no profile names. focus(apps) gives each of apps the focus, one right
// after the other. Each profile reaches the mouse once, as the DPI block the profiles differ in.
void followRealFocus(std::unique_ptr<ActiveWindowWatcher> watcher,
                     const std::function<void(const QStringList& apps)>& focus, const QString& game,
                     const QString& paint, const QString& other) {
    ASSERT_NE(watcher, nullptr);
    Following f;
    f.save("Desk", 2);
    f.save("Game", 7);
    f.save("Paint", 4);
    f.rules({{game, "Game"}, {paint, "Paint"}});
    f.start();
    f.window->switchProfile("Desk");
    f.mouse.clearCommandLog();
    // The real debounce time.
    f.followWith(std::move(watcher), FocusFollower::kDebounceMs);
    const auto settlesOn = [&](const QString& profile) {
        return QTest::qWaitFor([&] { return f.current() == profile; }, 30000);
    };
    focus({game});
    ASSERT_TRUE(settlesOn("Game")) << f.switches.size() << " switches; "
                                   << (f.messages.shown.empty() ? "" : f.messages.shown[0].first)
                                   << " settled " << f.window->settled();
    focus({paint});
    ASSERT_TRUE(settlesOn("Paint"));
    // Through the game's window and back within the debounce time: nothing switches.
    focus({game});
    QTest::qWait(FocusFollower::kDebounceMs / 10);
    focus({paint});
    QTest::qWait(3 * FocusFollower::kDebounceMs);
    EXPECT_EQ(f.current(), "Paint");
    focus({other});
    ASSERT_TRUE(settlesOn("Desk"));
    QTest::qWait(2 * FocusFollower::kDebounceMs);
    EXPECT_EQ(f.switches, (std::vector<QString>{"Game", "Paint", "Desk"}));
    int dpiBlocks = 0;
    for (const Frame& frame : f.mouse.commandLog()) dpiBlocks += frame[0] == 0x11;
    EXPECT_EQ(dpiBlocks, 3);
    EXPECT_EQ(f.mouse.memory().dpi[0] & 0x7F,
              buildDpiBlock(f.window->profile().record, 0)[0] & 0x7F);
    EXPECT_TRUE(f.messages.shown.empty());
}

// Under a real headless sway: foot windows of three app ids, focused with sway's own commands.
TEST(SwayActiveWindow, FollowsARealSwaysFocus) {
    if (!have("foot")) GTEST_SKIP() << "no foot (apt-get install foot)";
    test::widgetsApp();
    test::RealSway sway;
    const std::string why = sway.start();
    if (why.find("did not start") != std::string::npos) FAIL() << why;
    if (!why.empty()) GTEST_SKIP() << why;
    const SwayIpc ipc(sway.socket());
    for (const char* app : {"game", "paint", "other"})
        ASSERT_TRUE(ipc.runCommand(std::string("exec foot --app-id=") + app + " sleep 600"));
    // Until all three are mapped.
    constexpr uint32_t kGetTree = 4;
    std::string tree;
    const bool mapped = QTest::qWaitFor(
        [&] {
            tree = ipc.request(kGetTree, "").value_or("");
            return tree.find("\"app_id\": \"other\"") != std::string::npos &&
                   tree.find("\"app_id\": \"game\"") != std::string::npos &&
                   tree.find("\"app_id\": \"paint\"") != std::string::npos;
        },
        30000);
    ASSERT_TRUE(mapped) << tree;
    // Whichever was mapped last has the focus: on another one, so that the game's focus is a
    // change sway tells of.
    ASSERT_TRUE(ipc.runCommand("[app_id=other] focus"));
    followRealFocus(
        makeSwayActiveWindowWatcher(sway.socket()),
        [&](const QStringList& apps) {
            std::string command;
            for (const QString& app : apps)
                command +=
                    (command.empty() ? "" : "; ") + ("[app_id=" + app.toStdString() + "] focus");
            std::string error;
            EXPECT_TRUE(ipc.runCommand(command, &error)) << error;
        },
        "game", "paint", "other");
}

using test::XDesktop;

bool haveX() {
    for (const char* program : {"Xvfb", "openbox", "xdotool", "xmessage"})
        if (!have(program)) return false;
    return true;
}

// The X server's focus, moved with xdotool between two programs' windows under openbox.
TEST(X11ActiveWindow, FollowsTheFocusOfTheXServer) {
    if (!haveX()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xmessage";
    test::widgetsApp();
    XDesktop x;
    ASSERT_TRUE(x.start());
    std::unique_ptr<ActiveWindowWatcher> watcher =
        makeX11ActiveWindowWatcher(x.display.toStdString());
    ASSERT_NE(watcher, nullptr);
    std::vector<std::pair<QString, QString>> seen;
    QObject::connect(
        watcher.get(), &ActiveWindowWatcher::activeApplication,
        [&](const QString& app, const QString& instance) { seen.emplace_back(app, instance); });
    x.open("gameone");
    x.open("painttwo");
    const auto waitFor = [&](const QString& instance) {
        return QTest::qWaitFor([&] { return !seen.empty() && seen.back().second == instance; },
                               30000) &&
               seen.back() == std::pair<QString, QString>{"Xmessage", instance};
    };
    x.activate({"gameone"});
    EXPECT_TRUE(waitFor("gameone"));
    x.activate({"painttwo"});
    EXPECT_TRUE(waitFor("painttwo"));
    x.activate({"gameone"});
    EXPECT_TRUE(waitFor("gameone"));
    // Each change is told once: no repeats of the same window's names.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);
}

// The same windows switching profiles: the rules name the windows' instances.
TEST(X11ActiveWindow, SwitchesProfilesAsTheFocusMoves) {
    if (!haveX()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xmessage";
    test::widgetsApp();
    XDesktop x;
    ASSERT_TRUE(x.start());
    for (const char* instance : {"gameone", "painttwo", "otherthree"}) x.open(instance);
    // All three are there before the following starts.
    x.activate({"gameone", "painttwo", "otherthree"});
    followRealFocus(
        makeX11ActiveWindowWatcher(x.display.toStdString()),
        [&](const QStringList& instances) { x.activate(instances); }, "gameone", "painttwo",
        "otherthree");
}

// The configurator itself on an X desktop with no notification area: its window starts shown
// and "hide" minimises it. Applications' windows switch profiles while it is shown and while it
// is minimised; a change clicked in it and not applied holds the switch back until Apply, and
// its own window's focus switches nothing.
TEST(X11ActiveWindow, TheConfiguratorWithoutANotificationAreaFollowsShownAndMinimised) {
    if (!haveX()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xmessage";
    test::widgetsApp();
    XDesktop x;
    ASSERT_TRUE(x.start());
    for (const char* instance : {"gameone", "painttwo"}) x.open(instance);
    x.activate({"gameone", "painttwo"});

    QTemporaryDir home;
    const QString data = home.filePath("data");
    QDir().mkpath(data);
    for (const char* name : {"config.bin", "str.ini"})
        ASSERT_TRUE(QFile::copy(QString(RX_BIN_DIR "/") + name, data + "/" + name));
    for (const QFileInfo& skin :
         QDir(RX_BIN_DIR "/Skins").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir().mkpath(data + "/Skins/" + skin.fileName());
        for (const QFileInfo& f : QDir(skin.filePath()).entryInfoList(QDir::Files))
            QFile::copy(f.filePath(), data + "/Skins/" + skin.fileName() + "/" + f.fileName());
    }
    test::writeNamedProfile(data, "Game", 7);
    test::writeNamedProfile(data, "Work", 2);
    const DataPaths paths(data);
    {
        DataTransaction tx(data);
        stageApplicationRules(tx, paths, {{"gameone", "Game"}, {"painttwo", "Work"}});
        ASSERT_TRUE(tx.commit());
    }
    const auto current = [&] { return currentProfile(paths).value_or(QString()); };

    QProcessEnvironment env = x.env;
    const QString runtime = home.filePath("runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("RX240_REPORT_READY", "1");
    // No session bus: no StatusNotifier host, and openbox has no tray of its own.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("WAYLAND_DISPLAY");
    env.remove("SWAYSOCK");
    env.remove("HYPRLAND_INSTANCE_SIGNATURE");
    env.insert("XDG_CURRENT_DESKTOP", "openbox");
    QProcess configurator;
    configurator.setProcessEnvironment(env);
    configurator.setProcessChannelMode(QProcess::SeparateChannels);
    configurator.start(RX_BIN_DIR "/rx240", {"--virtual-mouse", "--data-dir", data});
    ASSERT_TRUE(configurator.waitForStarted());
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += configurator.readAllStandardOutput();
            return out.contains("mapped\n") || configurator.state() == QProcess::NotRunning;
        },
        30000));
    ASSERT_TRUE(out.contains("mapped\n")) << configurator.readAllStandardError().toStdString();
    const auto xdotool = [&](const QStringList& args) { return x.xdotool(args); };
    const QString window = xdotool({"search", "--sync", "--name", "^RX-240$"}).section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty());
    const auto settlesOn = [&](const QString& profile) {
        return QTest::qWaitFor([&] { return current() == profile; }, 30000);
    };

    // Shown: the focus switches.
    x.activate({"painttwo"});
    EXPECT_TRUE(settlesOn("Work"));
    // Minimised: still.
    xdotool({"windowminimize", "--sync", window});
    x.activate({"gameone"});
    EXPECT_TRUE(settlesOn("Game"));

    // A rate clicked in the window and not applied: no switch until Apply. The window's own
    // focus keeps Game.
    xdotool({"windowactivate", "--sync", window});
    const QPoint rate = layout::reportRateCell(0).centre();
    xdotool({"mousemove", "--window", window, QString::number(rate.x()), QString::number(rate.y()),
             "click", "1"});
    out.clear();
    x.activate({"painttwo"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += configurator.readAllStandardOutput();
            return out.contains("focus waits\n");
        },
        30000));
    EXPECT_EQ(current(), "Game");
    xdotool({"windowactivate", "--sync", window});
    const QPoint apply = MainCanvas::rect(SharedControl::Apply).center();
    xdotool({"mousemove", "--window", window, QString::number(apply.x()),
             QString::number(apply.y()), "click", "1"});
    EXPECT_EQ(current(), "Game");
    x.activate({"painttwo"});
    EXPECT_TRUE(settlesOn("Work"));
    // What was applied went into Game's file: 125 Hz.
    std::string error;
    const auto game =
        readProfileFile(test::readFile(profileFile(paths, "Game")), "Game.json", error);
    ASSERT_TRUE(game.has_value()) << error;
    EXPECT_EQ(game->record.reportRate(), 8);

    configurator.terminate();
    EXPECT_TRUE(configurator.waitForFinished(15000));
}

// Hyprland's event socket: the lines of activewindow events, whatever else comes between and
// however the stream is cut, each change told once; the watcher ends quietly with Hyprland.
TEST(HyprlandActiveWindow, FollowsItsEventSocket) {
    test::widgetsApp();
    QTemporaryDir dir;
    const std::string path = dir.filePath(".socket2.sock").toStdString();
    std::mutex mutex;
    std::condition_variable told;
    int peer = -1;
    test::SocketStandIn hyprland(path, [&](int fd) {
        std::unique_lock lock(mutex);
        peer = ::dup(fd);
        told.notify_all();
    });
    ASSERT_TRUE(hyprland.up());
    std::unique_ptr<ActiveWindowWatcher> watcher = makeHyprlandActiveWindowWatcher(path);
    ASSERT_NE(watcher, nullptr);
    std::vector<QString> seen;
    QObject::connect(watcher.get(), &ActiveWindowWatcher::activeApplication,
                     [&](const QString& app, const QString& instance) {
                         EXPECT_TRUE(instance.isEmpty());
                         seen.push_back(app);
                     });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(5), [&] { return peer >= 0; }));
    }
    const auto send = [&](const std::string& bytes) {
        ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
        QTest::qWait(60);
    };
    send("workspace>>2\nactivewindow>>firefox,Some page, with commas\n");
    send("activewindowv2>>55aa\nactivewindow>>fire");
    send("fox,Another page\nactivewindow>>org.gimp.GIMP,Untitled\nactivewindow>>,\n");
    EXPECT_EQ(seen, (std::vector<QString>{"firefox", "org.gimp.GIMP", ""}));
    ::close(peer);
    QTest::qWait(60);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(makeHyprlandActiveWindowWatcher(dir.filePath("missing").toStdString()), nullptr);
}

// sway's IPC: the subscription to window events, then the focus changes among the other
// messages, as sway frames them ("i3-ipc", length, type, JSON), however the stream is cut.
TEST(SwayActiveWindow, SubscribesAndFollowsFocusEvents) {
    test::widgetsApp();
    QTemporaryDir dir;
    const std::string path = dir.filePath("sway-ipc.sock").toStdString();
    std::mutex mutex;
    std::condition_variable told;
    int peer = -1;
    std::string subscription;
    test::SocketStandIn sway(path, [&](int fd) {
        char header[14];
        uint32_t length = 0, type = 0;
        if (!test::SocketStandIn::readExactly(fd, header, sizeof header)) return;
        std::memcpy(&length, header + 6, 4);
        std::memcpy(&type, header + 10, 4);
        std::string payload(length, '\0');
        if (!test::SocketStandIn::readExactly(fd, payload.data(), length)) return;
        std::unique_lock lock(mutex);
        subscription = std::to_string(type) + " " + payload;
        peer = ::dup(fd);
        told.notify_all();
    });
    ASSERT_TRUE(sway.up());
    std::unique_ptr<ActiveWindowWatcher> watcher = makeSwayActiveWindowWatcher(path);
    ASSERT_NE(watcher, nullptr);
    std::vector<std::pair<QString, QString>> seen;
    QObject::connect(
        watcher.get(), &ActiveWindowWatcher::activeApplication,
        [&](const QString& app, const QString& instance) { seen.emplace_back(app, instance); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(5), [&] { return peer >= 0; }));
    }
    EXPECT_EQ(subscription, "2 [\"window\"]");
    const auto frame = [](uint32_t type, const std::string& json) {
        std::string m = "i3-ipc";
        const uint32_t length = uint32_t(json.size());
        m.append(reinterpret_cast<const char*>(&length), 4);
        m.append(reinterpret_cast<const char*>(&type), 4);
        return m + json;
    };
    const auto send = [&](const std::string& bytes) {
        ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
        QTest::qWait(60);
    };
    const std::string stream =
        frame(2, R"({"success":true})") +
        frame(0x80000003, R"({"change":"focus","container":{"app_id":"foot"}})") +
        frame(0x80000003, R"({"change":"title","container":{"app_id":"other"}})") +
        frame(0x80000003, R"({"change":"focus","container":{"app_id":null,)"
                          R"("window_properties":{"class":"Gimp-2.10","instance":"gimp"}}})") +
        frame(0x80000000, R"({"change":"focus"})") +
        frame(0x80000003, R"({"change":"focus","container":{"app_id":"foot"}})");
    // Cut in three, across a header and a payload.
    send(stream.substr(0, 30));
    send(stream.substr(30, 100));
    send(stream.substr(130));
    EXPECT_EQ(seen, (std::vector<std::pair<QString, QString>>{
                        {"foot", ""}, {"Gimp-2.10", "gimp"}, {"foot", ""}}));
    // A stream that is not sway's framing ends the watching, quietly.
    send("garbage that is no frame at all");
    send(frame(0x80000003, R"({"change":"focus","container":{"app_id":"late"}})"));
    EXPECT_EQ(seen.size(), 3u);
    ::close(peer);
}

}  // namespace
}  // namespace rx
