// KDE Plasma's focus, told by a script of ours that KWin runs: against a stand-in of KWin's
// scripting on a private bus that really runs the script, in Plasma 6's and Plasma 5's forms.
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstring>
#include <optional>

#include "platform/kwin_active_window.h"
#include "support/kwin_script_standin.h"
#include "support/kwin_standin.h"

namespace rx {
namespace {

using test::KWinScriptStandIn;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Layout = KWinScriptStandIn::Layout;
using Window = KWinScriptStandIn::Window;
using Told = std::vector<std::pair<QString, QString>>;

void needApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// What a watcher tells, in order.
class Listener {
  public:
    explicit Listener(ActiveWindowWatcher* watcher) {
        QObject::connect(watcher, &ActiveWindowWatcher::activeApplication, &context_,
                         [this](const QString& app, const QString& instance) {
                             told.emplace_back(app, instance);
                         });
    }
    bool waitFor(size_t count) {
        return QTest::qWaitFor([&] { return told.size() >= count; }, 5000);
    }
    Told told;

  private:
    QObject context_;
};

class KWinActiveWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        gchar* daemon = g_find_program_in_path("dbus-daemon");
        g_free(daemon);
        if (!daemon) GTEST_SKIP() << "no dbus-daemon";
        needApp();
        bus_ = std::make_unique<test::PrivateBus>();
        ASSERT_FALSE(bus_->address().empty());
    }
    const std::string& address() const { return bus_->address(); }

    std::unique_ptr<test::PrivateBus> bus_;
};

struct LayoutCase {
    const char* name;
    Layout layout;
    const char* runCall;  // how the watcher gets its loaded script going
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class KWinActiveWindowLayouts : public KWinActiveWindow,
                                public ::testing::WithParamInterface<LayoutCase> {};

// The script is loaded and run, tells the window that has the focus at once, then each change:
// class and instance, nothing focused as empty names, the same window twice told once, a name
// past the bound cut, names beyond ASCII whole (Plasma 5 gives them as UTF-8 bytes).
TEST_P(KWinActiveWindowLayouts, TheScriptTellsTheFocusFromTheStart) {
    KWinScriptStandIn kwin(address(), GetParam().layout);
    ASSERT_TRUE(kwin.up());
    kwin.activate(Window{"org.kde.dolphin", "dolphin"});
    std::unique_ptr<ActiveWindowWatcher> watcher = makeKWinActiveWindowWatcher(address());
    ASSERT_NE(watcher, nullptr);
    Listener listener(watcher.get());
    ASSERT_TRUE(listener.waitFor(1));
    EXPECT_THAT(kwin.calls(), ElementsAre("isScriptLoaded rx240-focus", "loadScript rx240-focus",
                                          GetParam().runCall));
    const auto loaded = kwin.loaded();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].plugin, "rx240-focus");
    EXPECT_TRUE(loaded[0].running);

    kwin.activate(Window{"firefox", "Navigator"});
    kwin.activate(Window{"firefox", "Navigator"});
    kwin.activate(std::nullopt);
    kwin.activate(Window{"org.kde.konsole", ""});
    kwin.activate(Window{QString(300, 'x'), "y"});
    kwin.activate(Window{"Caf\u00e9", "caf\u00e9"});
    ASSERT_TRUE(listener.waitFor(6));
    EXPECT_EQ(listener.told, (Told{{"org.kde.dolphin", "dolphin"},
                                   {"firefox", "Navigator"},
                                   {"", ""},
                                   {"org.kde.konsole", ""},
                                   {QString(256, 'x'), "y"},
                                   {"Caf\u00e9", "caf\u00e9"}}));
    EXPECT_THAT(kwin.errors(), IsEmpty());
    // Seven calls, the repeated window among them: the watcher, not the script, tells it once.
    const auto calls = kwin.dbusCalls();
    ASSERT_EQ(calls.size(), 7u);
    for (const QStringList& call : calls) {
        ASSERT_EQ(call.size(), 6);
        EXPECT_EQ(call.mid(1, 3), (QStringList{"/org/rx240/FocusWatch", "org.rx240.FocusWatch",
                                               "windowActivated"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    KWin, KWinActiveWindowLayouts,
    ::testing::Values(LayoutCase{"Plasma6", Layout::Plasma6, "run /Scripting/Script0"},
                      LayoutCase{"Plasma5", Layout::Plasma5, "run /0"},
                      LayoutCase{"Plasma5WithoutScriptObjects", Layout::Plasma5Objectless,
                                 "start"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// Ours from a run that ended without unloading it goes before ours is loaded; the watcher's
// script file is the user's alone, and both go with the watcher.
TEST_F(KWinActiveWindow, ALeftoverScriptIsUnloadedFirstAndOursGoesWithTheWatcher) {
    KWinScriptStandIn kwin(address(), Layout::Plasma6);
    ASSERT_TRUE(kwin.up());
    QTemporaryDir dir;
    const QString leftover = dir.filePath("leftover.js");
    {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("var left = true;\n");
    }
    kwin.loadAndRun(leftover, "rx240-focus");
    std::unique_ptr<ActiveWindowWatcher> watcher = makeKWinActiveWindowWatcher(address());
    ASSERT_NE(watcher, nullptr);
    EXPECT_THAT(kwin.calls(), ElementsAre("isScriptLoaded rx240-focus", "unloadScript rx240-focus",
                                          "loadScript rx240-focus", "run /Scripting/Script1"));
    const auto loaded = kwin.loaded();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_TRUE(loaded[0].running);
    const QString ours = loaded[0].file;
    EXPECT_NE(ours, leftover);
    struct stat info {};
    ASSERT_EQ(::stat(ours.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    watcher.reset();
    EXPECT_EQ(kwin.calls().back(), "unloadScript rx240-focus");
    EXPECT_THAT(kwin.loaded(), IsEmpty());
    EXPECT_FALSE(QFile::exists(ours));
}

// A KWin that goes and comes back (a crash, a restart of the desktop) has forgotten our script:
// it gets it again, and the window focused under it is told, even the one told before.
TEST_F(KWinActiveWindow, AKWinThatRestartsGetsTheScriptAgain) {
    auto kwin = std::make_unique<KWinScriptStandIn>(address(), Layout::Plasma6);
    ASSERT_TRUE(kwin->up());
    kwin->activate(Window{"org.kde.dolphin", "dolphin"});
    std::unique_ptr<ActiveWindowWatcher> watcher = makeKWinActiveWindowWatcher(address());
    ASSERT_NE(watcher, nullptr);
    Listener listener(watcher.get());
    ASSERT_TRUE(listener.waitFor(1));
    kwin.reset();
    // The bus frees the name once it sees the connection gone; only then can another take it.
    QDBusConnection probe =
        QDBusConnection::connectToBus(QString::fromStdString(address()), "probe");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !probe.interface()->isServiceRegistered(QStringLiteral("org.kde.KWin")); },
        30000));
    QDBusConnection::disconnectFromBus("probe");

    KWinScriptStandIn again(address(), Layout::Plasma6);
    ASSERT_TRUE(again.up());
    again.activate(Window{"org.kde.dolphin", "dolphin"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again.loaded().empty(); }, 5000));
    EXPECT_THAT(again.calls(), ElementsAre("isScriptLoaded rx240-focus", "loadScript rx240-focus",
                                           "run /Scripting/Script0"));
    EXPECT_TRUE(again.loaded()[0].running);
    ASSERT_TRUE(listener.waitFor(2));
    again.activate(Window{"firefox", "Navigator"});
    ASSERT_TRUE(listener.waitFor(3));
    EXPECT_EQ(listener.told, (Told{{"org.kde.dolphin", "dolphin"},
                                   {"org.kde.dolphin", "dolphin"},
                                   {"firefox", "Navigator"}}));
    watcher.reset();
    EXPECT_THAT(again.loaded(), IsEmpty());
}

// Where KWin's scripting does not answer there is no watcher, and finding that out is quick
// (QtDBus alone would wait 25 s on the silent socket).
TEST_F(KWinActiveWindow, NoWatcherWhereKWinsScriptingDoesNotAnswer) {
    QTemporaryDir dir;
    const std::string silentPath = dir.filePath("silent").toStdString();
    const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    std::strncpy(where.sun_path, silentPath.c_str(), sizeof where.sun_path - 1);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    // KWin's name without its scripting: the pointer settings' stand-in.
    test::PrivateBus otherBus;
    ASSERT_FALSE(otherBus.address().empty());
    test::KWinStandIn pointerOnly(otherBus.address(), {}, dir.filePath("kcminputrc").toStdString());
    ASSERT_TRUE(pointerOnly.up());

    const std::pair<const char*, std::string> cases[] = {
        {"a bus without KWin", address()},
        {"KWin without scripting", otherBus.address()},
        {"a socket that never answers", "unix:path=" + silentPath},
        {"no socket", "unix:path=" + dir.filePath("missing").toStdString()},
        {"not an address", "nonsense"},
        {"nothing", ""},
    };
    for (const auto& [name, busAddress] : cases) {
        SCOPED_TRACE(name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(makeKWinActiveWindowWatcher(busAddress), nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    ::close(silent);
}

// Only KWin's connection may switch the application: another program's call is refused, and so
// is a call of KWin's with other than two strings; neither tells anything.
TEST_F(KWinActiveWindow, CallsNotFromKWinOrNotTwoStringsAreRefused) {
    KWinScriptStandIn kwin(address(), Layout::Plasma6);
    ASSERT_TRUE(kwin.up());
    kwin.activate(Window{"org.kde.dolphin", "dolphin"});
    std::unique_ptr<ActiveWindowWatcher> watcher = makeKWinActiveWindowWatcher(address());
    ASSERT_NE(watcher, nullptr);
    Listener listener(watcher.get());
    ASSERT_TRUE(listener.waitFor(1));
    ASSERT_FALSE(kwin.dbusCalls().empty());
    const QString ours = kwin.dbusCalls().front().at(0);
    const auto windowActivated = [&](const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(ours, "/org/rx240/FocusWatch",
                                                        "org.rx240.FocusWatch", "windowActivated");
        m.setArguments(args);
        return m;
    };

    QDBusConnection other =
        QDBusConnection::connectToBus(QString::fromStdString(address()), "other");
    ASSERT_TRUE(other.isConnected());
    QDBusPendingCall intruder = other.asyncCall(windowActivated({"steam", "steam"}), 2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return intruder.isFinished(); }, 5000));
    EXPECT_EQ(intruder.error().name(), "org.freedesktop.DBus.Error.AccessDenied");
    QDBusConnection::disconnectFromBus("other");

    kwin.callAsKWin(windowActivated({1, 2}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !kwin.replies().empty(); }, 5000));
    EXPECT_EQ(kwin.replies().front().errorName(), "org.freedesktop.DBus.Error.InvalidArgs");

    kwin.activate(Window{"firefox", "Navigator"});
    ASSERT_TRUE(listener.waitFor(2));
    EXPECT_EQ(listener.told, (Told{{"org.kde.dolphin", "dolphin"}, {"firefox", "Navigator"}}));
}

}  // namespace
}  // namespace rx
