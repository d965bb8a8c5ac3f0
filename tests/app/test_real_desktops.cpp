// Per-application profiles on the real desktops, headless, each in a session of an ordinary
// user with private buses: GNOME Shell running our Shell extension, and KWin running our KWin
// script. The configurator runs there as a Wayland client on the virtual mouse, and two windows
// of different applications take the focus in turn. GNOME's tray is the AppIndicator
// extension's. Every wait is on a condition (a name owned, a file's content), with a deadline.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include "profile/data_transaction.h"
#include "profile/factory_profile.h"
#include "profiles/named_profiles.h"
#include "support/files.h"
#include "support/named_profile_files.h"
#include "support/user_session.h"
#include "ui/main/main_canvas.h"

namespace rx {
namespace {

using test::UserSession;

constexpr int kStartMs = 60000;
constexpr int kSwitchMs = 20000;
const QString kUuid = QStringLiteral(RX_GNOME_EXTENSION_UUID);
const QString kTestUuid = QStringLiteral("rx240-test@rx240.example");
const QString kAppIndicator = QStringLiteral("ubuntu-appindicators@ubuntu.com");

// The configurator's data folder in the session: two named profiles, and the applications
// that make each current.
QString makeDataFolder(UserSession& s) {
    const QString data = s.path("data");
    QDir().mkpath(data);
    for (const char* name : {"config.bin", "str.ini"})
        QFile::copy(QString(RX_BIN_DIR "/") + name, data + "/" + name);
    test::copyTree(RX_BIN_DIR "/Skins", data + "/Skins");
    test::writeNamedProfile(data, "Game", [](ProfileRecord& r) { r.setReportRate(8); });
    test::writeNamedProfile(data, "Work", [](ProfileRecord& r) { r.setReportRate(1); });
    {
        DataTransaction tx(data);
        stageApplicationRules(tx, DataPaths(data), {{"appone", "Game"}, {"apptwo", "Work"}});
        EXPECT_TRUE(tx.commit()) << tx.error().toStdString();
    }
    UserSession::giveToUser(data);
    return data;
}

QString current(const QString& data) {
    return currentProfile(DataPaths(data)).value_or(QString());
}

// A program of ours in the session, on the desktop env says, drawn into shared memory (no GPU
// driver loaded); its output goes to log.
QProcess& startOnDesktop(UserSession& s, const QString& log, const QString& program,
                         const QStringList& args, const QStringList& env) {
    return s.start(
        log, s.program(program), args,
        env + QStringList{"QT_QPA_PLATFORM=wayland", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none"});
}

// The configurator in the session on a fresh data folder (data), once it owns its bus name.
testing::AssertionResult configuratorUp(UserSession& s, const QStringList& env, QString& data) {
    data = makeDataFolder(s);
    startOnDesktop(s, "rx240.log", RX_BIN_DIR "/rx240", {"--virtual-mouse", "--data-dir", data},
                   env + QStringList{"RX240_REPORT_READY=1"});
    if (UserSession::waitUntil([&] { return s.nameOwned("example.rx240.configurator"); }, kStartMs))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the configurator did not come up:\n"
                                       << s.log("rx240.log").toStdString();
}

// A window of app, which the desktop gives the focus as it maps it.
QProcess& testWindow(UserSession& s, const QStringList& env, const QString& app) {
    return startOnDesktop(s, app + ".log", RX_BIN_DIR "/rx240-test-window", {app}, env);
}

QString configuratorProperty(UserSession& s, const char* name) {
    return s
        .property("example.rx240.configurator", "/example/rx240/configurator",
                  "example.rx240.Configurator1", name)
        .out.trimmed();
}

// GNOME Shell 43 in the session, with the extensions given installed and enabled ones
// enabled; ready for windows once its test extension has closed the overview.
struct Gnome {
    UserSession s;
    QString why;  // why it is not running, when not
    QString display = QStringLiteral("rx240-gnome");
    QStringList env;

    Gnome(const QStringList& installed, const QStringList& enabled) {
        why = UserSession::unavailable();
        if (!why.isEmpty()) return;
        if (QStandardPaths::findExecutable("gnome-shell").isEmpty() ||
            QStandardPaths::findExecutable("gsettings").isEmpty()) {
            why = "GNOME Shell is not installed (scripts/setup.sh installs it)";
            return;
        }
        const QString extensions = s.home() + "/.local/share/gnome-shell/extensions";
        for (const QString& uuid : installed) {
            const QString from = uuid == kUuid ? QString(RX_BUILD_DIR "/gnome-shell/legacy/") + uuid
                                               : QString(RX_TEST_DATA "/gnome-shell/") + uuid;
            if (uuid != kAppIndicator) test::copyTree(from, extensions + "/" + uuid);
        }
        UserSession::giveToUser(s.home());
        if (!s.startBus("bus") || !s.startBus("system_bus")) {
            why = "the session's buses did not start";
            return;
        }
        QStringList quoted;
        for (const QString& uuid : enabled) quoted << "'" + uuid + "'";
        s.run("gsettings", {"set", "org.gnome.shell", "disable-user-extensions", "false"});
        s.run("gsettings",
              {"set", "org.gnome.shell", "enabled-extensions", "[" + quoted.join(", ") + "]"});
        env = {"DBUS_SYSTEM_BUS_ADDRESS=" + s.busAddress("system_bus"), "XDG_SESSION_TYPE=wayland",
               "XDG_CURRENT_DESKTOP=GNOME", "WAYLAND_DISPLAY=" + display};
        s.start("gnome-shell.log", "gnome-shell",
                {"--headless", "--wayland", "--no-x11", "--wayland-display", display,
                 "--virtual-monitor", "1280x800"},
                env);
        if (!UserSession::waitUntil([&] { return s.nameOwned("org.rx240.test.Shell"); }, kStartMs))
            why = "GNOME Shell did not get ready:\n" + s.log("gnome-shell.log");
    }
    QProcess& window(const QString& app) { return testWindow(s, env, app); }
    // A method of the test-only extension.
    UserSession::Outcome test(const QString& method, const QStringList& args = {}) const {
        return s.call("org.rx240.test.Shell", "/org/rx240/test/Shell",
                      "org.rx240.test.Shell." + method, args);
    }
    bool activate(const QString& app) { return test("Activate", {app}).out.contains("true"); }
};

TEST(RealGnomeShell, OurExtensionSwitchesProfilesByTheFocusedApplication) {
    Gnome gnome({kUuid, kTestUuid, kAppIndicator}, {kUuid, kTestUuid, kAppIndicator});
    if (!gnome.why.isEmpty()) GTEST_SKIP() << gnome.why.toStdString();
    UserSession& s = gnome.s;
    QString data;
    ASSERT_TRUE(configuratorUp(s, gnome.env, data));
    EXPECT_EQ(configuratorProperty(s, "ApplicationSwitching"), "(<true>,)");

    // Its icon, in the AppIndicator extension's notification area.
    EXPECT_TRUE(UserSession::waitUntil(
        [&] {
            return s
                .property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                          "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")
                .out.contains("StatusNotifierItem");
        },
        kSwitchMs))
        << s.log("rx240.log").toStdString();

    // And seen there: the mark's red stands out on the dark top bar.
    const QString shot = s.home() + "/panel.png";
    const auto redPixels = [&] {
        QFile::remove(shot);
        gnome.test("Screenshot", {shot});
        const QImage panel(shot);
        int red = 0;
        for (int y = 0; y < panel.height(); ++y)
            for (int x = 0; x < panel.width(); ++x) {
                const QColor c = panel.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        return red;
    };
    int red = 0;
    EXPECT_TRUE(UserSession::waitUntil([&] { return (red = redPixels()) >= 12; }, kSwitchMs))
        << red << " red pixels on the top bar (" << shot.toStdString() << ")";

    gnome.window("appone");
    EXPECT_TRUE(UserSession::waitUntil([&] { return current(data) == "Game"; }, kSwitchMs))
        << s.log("rx240.log").toStdString() << s.log("gnome-shell.log").toStdString();
    gnome.window("apptwo");
    EXPECT_TRUE(UserSession::waitUntil([&] { return current(data) == "Work"; }, kSwitchMs));
    ASSERT_TRUE(gnome.activate("appone"));
    EXPECT_TRUE(UserSession::waitUntil([&] { return current(data) == "Game"; }, kSwitchMs));

    const UserSession::Outcome status =
        s.run(s.program(RX_BIN_DIR "/rx240ctl"), {"--data-dir", data, "status"}, gnome.env);
    EXPECT_TRUE(
        status.out.contains("applications: switch profiles through our GNOME Shell "
                            "extension rx240-focus@rx240.example"))
        << status.out.toStdString();
}

// Where the Shell has put each window, with its app id and whether it has the focus.
QJsonArray shellWindows(Gnome& gnome) {
    const QString out = gnome.test("Windows").out.trimmed();
    // ('[...]',)
    const int from = out.indexOf('['), to = out.lastIndexOf(']');
    if (from < 0 || to < from) return {};
    return QJsonDocument::fromJson(out.mid(from, to - from + 1).toUtf8()).array();
}

TEST(RealGnomeShell, InstalledButOffTheConfiguratorSaysHowToTurnItOn) {
    Gnome gnome({kUuid, kTestUuid}, {kTestUuid});
    if (!gnome.why.isEmpty()) GTEST_SKIP() << gnome.why.toStdString();
    UserSession& s = gnome.s;
    QString data;
    ASSERT_TRUE(configuratorUp(s, gnome.env, data));
    EXPECT_EQ(configuratorProperty(s, "ApplicationSwitching"), "(<false>,)");
    const UserSession::Outcome status = s.run(s.program(RX_BIN_DIR "/rx240ctl"),
                                              {"--data-dir", data, "status", "--json"}, gnome.env);
    EXPECT_TRUE(status.out.contains("\"gnome_extension\": \"installed\""))
        << status.out.toStdString();
    const UserSession::Outcome said =
        s.run(s.program(RX_BIN_DIR "/rx240ctl"), {"--data-dir", data, "status"}, gnome.env);
    EXPECT_TRUE(said.out.contains(
        "applications: our GNOME Shell extension is installed but not enabled: run "
        "\"gnome-extensions enable rx240-focus@rx240.example\", then log out and in once"))
        << said.out.toStdString();
    // No extension tells the focus: a window that has it switches nothing.
    gnome.window("appone");
    ASSERT_TRUE(UserSession::waitUntil(
        [&] {
            for (const QJsonValue w : shellWindows(gnome))
                if (w["app"] == QString("appone") && w["focus"].toBool()) return true;
            return false;
        },
        kSwitchMs));
    EXPECT_EQ(current(data), "");
}

TEST(RealGnomeShell, PopupsOpenCentredOnTheWindow) {
    Gnome gnome({kUuid, kTestUuid, kAppIndicator}, {kUuid, kTestUuid, kAppIndicator});
    if (!gnome.why.isEmpty()) GTEST_SKIP() << gnome.why.toStdString();
    UserSession& s = gnome.s;
    QString data;
    ASSERT_TRUE(configuratorUp(s, gnome.env, data));
    s.call("example.rx240.configurator", "/example/rx240/configurator",
           "example.rx240.Configurator1.ShowWindow");
    QJsonObject main;
    ASSERT_TRUE(UserSession::waitUntil(
        [&] {
            for (const QJsonValue w : shellWindows(gnome))
                if (w["app"] == QString("example.rx240.configurator") && w["focus"].toBool())
                    main = w.toObject();
            return !main.isEmpty();
        },
        kSwitchMs))
        << s.log("rx240.log").toStdString();
    const QPoint profiles = MainCanvas::rect(SharedControl::Profiles).center();
    QJsonObject popup;
    const auto popupFound = [&] {
        for (const QJsonValue w : shellWindows(gnome))
            if (w["app"] == QString("example.rx240.configurator") && w != main)
                popup = w.toObject();
        return !popup.isEmpty();
    };
    // A click a loaded window has not taken yet is given again; once the popup is up the
    // button beside it takes no click.
    for (int click = 0; click < 4 && popup.isEmpty(); ++click) {
        gnome.test("Click", {QString::number(main["x"].toInt() + profiles.x()),
                             QString::number(main["y"].toInt() + profiles.y())});
        UserSession::waitUntil(popupFound, kSwitchMs / 4);
    }
    ASSERT_FALSE(popup.isEmpty()) << s.log("rx240.log").toStdString();
    // The popup, once the Shell has placed it: centred on the window, to a pixel or two.
    const auto centre = [](const QJsonObject& w) {
        return QPoint(w["x"].toInt() + w["width"].toInt() / 2,
                      w["y"].toInt() + w["height"].toInt() / 2);
    };
    const bool centred = UserSession::waitUntil(
        [&] { return popupFound() && (centre(popup) - centre(main)).manhattanLength() <= 4; },
        kSwitchMs);
    EXPECT_TRUE(centred) << "popup at " << popup["x"].toInt() << "," << popup["y"].toInt() << " ("
                         << popup["width"].toInt() << "x" << popup["height"].toInt()
                         << "), window at " << main["x"].toInt() << "," << main["y"].toInt() << "\n"
                         << s.log("gnome-shell.log").toStdString();
}

// KWin 5.27 in the session, on a virtual output. Its binary carries a file capability that a
// container may not grant, so a copy without it runs (under its own name: KWin's platform
// plugin asks for it).
struct KWin {
    UserSession s;
    QString why;
    QString display = QStringLiteral("rx240-kwin");
    QStringList env;

    KWin() {
        why = UserSession::unavailable();
        if (!why.isEmpty()) return;
        const QString kwin = QStandardPaths::findExecutable("kwin_wayland");
        if (kwin.isEmpty()) {
            why = "KWin is not installed (scripts/setup.sh installs kwin-wayland)";
            return;
        }
        const QString copy = s.path("bin/kwin_wayland");
        QDir().mkpath(s.path("bin"));
        if (!QFile::copy(kwin, copy)) {
            why = "kwin_wayland could not be copied";
            return;
        }
        // No window decorations: the default theme is not installed headless.
        QDir().mkpath(s.home() + "/.config");
        test::writeFile(s.home() + "/.config/kwinrc", "[org.kde.kdecoration2]\nNoPlugin=true\n");
        UserSession::giveToUser(s.home());
        if (!s.startBus("bus")) {
            why = "the session's bus did not start";
            return;
        }
        env = {"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=KDE", "WAYLAND_DISPLAY=" + display};
        s.start("kwin.log", copy,
                {"--virtual", "--width", "1280", "--height", "800", "--socket", display,
                 "--no-lockscreen"},
                env);
        if (!UserSession::waitUntil([&] { return s.nameOwned("org.kde.KWin"); }, kStartMs))
            why = "KWin did not start:\n" + s.log("kwin.log");
    }
    QProcess& window(const QString& app) { return testWindow(s, env, app); }
};

TEST(RealKWin, OurScriptSwitchesProfilesByTheFocusedApplication) {
    KWin kwin;
    if (!kwin.why.isEmpty()) GTEST_SKIP() << kwin.why.toStdString();
    UserSession& s = kwin.s;
    QString data;
    ASSERT_TRUE(configuratorUp(s, kwin.env, data));
    EXPECT_EQ(configuratorProperty(s, "ApplicationSwitching"), "(<true>,)");

    kwin.window("appone");
    EXPECT_TRUE(UserSession::waitUntil([&] { return current(data) == "Game"; }, kSwitchMs))
        << s.log("rx240.log").toStdString() << s.log("kwin.log").toStdString();
    QProcess& two = kwin.window("apptwo");
    EXPECT_TRUE(UserSession::waitUntil([&] { return current(data) == "Work"; }, kSwitchMs));
    // Closed, its window gives the focus back.
    two.terminate();
    EXPECT_TRUE(two.waitForFinished(10000));
    EXPECT_TRUE(UserSession::waitUntil([&] { return current(data) == "Game"; }, kSwitchMs))
        << s.log("kwin.log").toStdString();
}

}  // namespace
}  // namespace rx
