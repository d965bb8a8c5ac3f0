// Per-application profiles: the focus of an application's window switches to its profile once
// the focus has settled, another window brings the profile from before back, and nothing
// switches while the configurator's window is open. Then the X server's own focus changes,
// under Xvfb with a window manager, followed by the X11 watcher.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "app/focus_follower.h"
#include "app_fixture.h"
#include "cli/named_profiles.h"
#include "cli/profile_json.h"
#include "platform/active_window.h"
#include "profile/data_transaction.h"
#include "profile/factory_profile.h"
#include "support/files.h"
#include "support/socket_standin.h"

namespace rx {
namespace {

using test::AppFixture;

// Stands in for the desktop: says which application has the focus when told.
class ToldWatcher : public ActiveWindowWatcher {
  public:
    void focus(const QString& app, const QString& instance = {}) {
        emit activeApplication(app, instance);
    }
};

struct Following : AppFixture {
    ToldWatcher* watcher = nullptr;
    std::unique_ptr<FocusFollower> follower;
    std::vector<QString> switches;

    DataPaths paths() const { return DataPaths(dir.path()); }
    void save(const QString& name, uint8_t level) {
        ctl::ProfileFile file;
        file.record = factoryProfileRecord();
        file.record.setDpiLevel(0, level);
        QDir().mkpath(ctl::profilesFolder(paths()));
        test::writeFile(ctl::profileFile(paths(), name), ctl::writeProfileFile(file));
    }
    void rules(const std::vector<ctl::ApplicationRule>& rules) {
        DataTransaction tx(dir.path());
        ctl::stageApplicationRules(tx, paths(), rules);
        ASSERT_TRUE(tx.commit());
    }
    void follow() {
        start();
        auto told = std::make_unique<ToldWatcher>();
        watcher = told.get();
        follower = std::make_unique<FocusFollower>(
            std::move(told), paths(),
            [this](const QString& name) {
                switches.push_back(name);
                window->switchProfile(name);
            },
            [this] { return window->isVisible(); }, 100);
    }
    QString current() { return ctl::currentProfile(paths()).value_or("(none)"); }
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

    // While the window is open nothing switches.
    f.window->onTrayClick();
    ASSERT_TRUE(f.window->isVisible());
    f.watcher->focus("SuperTuxKart");
    QTest::qWait(300);
    EXPECT_EQ(f.current(), "Desk");
    EXPECT_EQ(f.switches.size(), 3u);
}

bool have(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// The X server's focus, moved with xdotool between two programs' windows under openbox.
TEST(X11ActiveWindow, FollowsTheFocusOfTheXServer) {
    for (const char* program : {"Xvfb", "openbox", "xdotool", "xmessage"})
        if (!have(program)) GTEST_SKIP() << "no " << program;
    test::widgetsApp();
    QProcess xvfb;
    xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
    ASSERT_TRUE(xvfb.waitForReadyRead(10000));
    const QString display = ":" + QString::fromUtf8(xvfb.readLine()).trimmed();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    QProcess wm, game, paint;
    for (QProcess* p : {&wm, &game, &paint}) p->setProcessEnvironment(env);
    wm.start("openbox", {"--sm-disable"});
    std::unique_ptr<ActiveWindowWatcher> watcher =
        makeX11ActiveWindowWatcher(display.toStdString());
    ASSERT_NE(watcher, nullptr);
    std::vector<std::pair<QString, QString>> seen;
    QObject::connect(
        watcher.get(), &ActiveWindowWatcher::activeApplication,
        [&](const QString& app, const QString& instance) { seen.emplace_back(app, instance); });
    // Two windows that take the focus, told apart by their instance names.
    game.start("xmessage", {"-name", "gameone", "game"});
    paint.start("xmessage", {"-name", "painttwo", "paint"});
    const auto activate = [&](const char* instance) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start("xdotool",
                   {"search", "--sync", "--classname", instance, "windowactivate", "--sync"});
        tool.waitForFinished(10000);
    };
    const auto waitFor = [&](const QString& instance) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && (seen.empty() || seen.back().second != instance))
            QTest::qWait(20);
        return !seen.empty() && seen.back() == std::pair<QString, QString>{"Xmessage", instance};
    };
    activate("gameone");
    EXPECT_TRUE(waitFor("gameone"));
    activate("painttwo");
    EXPECT_TRUE(waitFor("painttwo"));
    activate("gameone");
    EXPECT_TRUE(waitFor("gameone"));
    // Each change is told once: no repeats of the same window's names.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);
    watcher.reset();
    for (QProcess* p : {&paint, &game, &wm, &xvfb}) {
        p->terminate();
        p->waitForFinished(3000);
    }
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
