// The configurator in an XEmbed notification area (trayer) under openbox, as an X client: the
// window hidden to the icon comes back where the user left it, though openbox places a window
// anew each time it maps it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "skin/layout.h"
#include "support/files.h"
#include "support/window_fixture.h"
#include "support/x_desktop.h"

namespace rx {
namespace {

bool haveXAndTray() {
    for (const char* program : {"Xvfb", "openbox", "xdotool", "trayer"})
        if (QStandardPaths::findExecutable(program).isEmpty()) return false;
    return true;
}

TEST(XEmbedTray, TheWindowComesBackWhereItWasLeft) {
    if (!haveXAndTray()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and trayer";
    // The program's one application object, which the window tests share.
    test::widgetsApp();
    test::XDesktop x;
    ASSERT_TRUE(x.start());
    ASSERT_TRUE(x.startTray());
    const auto xdotool = [&](const QStringList& args) { return x.xdotool(args); };
    // The tray is up once its window is there.
    ASSERT_FALSE(xdotool({"search", "--sync", "--class", "trayer"}).isEmpty());

    QTemporaryDir data, runtime, home;
    for (const char* name : {"config.bin", "str.ini"})
        ASSERT_TRUE(QFile::copy(QString(RX_BIN_DIR "/") + name, data.filePath(name)));
    test::copyTree(RX_BIN_DIR "/Skins", data.filePath("Skins"));
    QProcessEnvironment env = x.env;
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("RX240_REPORT_READY", "1");
    // No session bus: the icon goes into the XEmbed tray.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("WAYLAND_DISPLAY");
    env.insert("XDG_CURRENT_DESKTOP", "openbox");
    QProcess configurator;
    configurator.setProcessEnvironment(env);
    configurator.start(RX_BIN_DIR "/rx240", {"--virtual-mouse", "--data-dir", data.path()});
    ASSERT_TRUE(configurator.waitForStarted());
    QByteArray out;
    const auto said = [&](const char* line) {
        return QTest::qWaitFor(
                   [&] {
                       out += configurator.readAllStandardOutput();
                       return out.contains(line) || configurator.state() == QProcess::NotRunning;
                   },
                   30000) &&
               out.contains(line);
    };
    ASSERT_TRUE(said("ready\n")) << configurator.readAllStandardError().toStdString();

    // The icon: the configurator's small window in the tray.
    QString icon;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QString& id : xdotool({"search", "--class", "rx240"}).split('\n')) {
                const QString shape = xdotool({"getwindowgeometry", "--shell", id});
                if (shape.contains("WIDTH=22") || shape.contains("WIDTH=24")) icon = id;
            }
            return !icon.isEmpty();
        },
        20000));
    const auto clickIcon = [&] {
        xdotool({"mousemove", "--window", icon, "8", "8", "click", "1"});
    };
    clickIcon();
    ASSERT_TRUE(said("mapped\n"));
    const QString window =
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^RX-240$"}).section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty());
    const auto placedAt = [&](int left, int top) {
        return QTest::qWaitFor(
            [&] {
                const QString shape = xdotool({"getwindowgeometry", "--shell", window});
                return shape.contains(QString("X=%1\n").arg(left)) &&
                       shape.contains(QString("Y=%1\n").arg(top));
            },
            10000);
    };
    xdotool({"windowmove", "--sync", window, "360", "170"});
    ASSERT_TRUE(placedAt(360, 170));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Hidden with its own button, brought back from the icon.
        const QPoint hide = layout::kHideButton.centre();
        xdotool({"mousemove", "--window", window, QString::number(hide.x()),
                 QString::number(hide.y()), "click", "1"});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return xdotool({"search", "--onlyvisible", "--name", "^RX-240$"}).isEmpty();
            },
            10000));
        clickIcon();
        ASSERT_FALSE(
            xdotool({"search", "--sync", "--onlyvisible", "--name", "^RX-240$"}).isEmpty());
        EXPECT_TRUE(placedAt(360, 170)) << xdotool({"getwindowgeometry", window}).toStdString();
    }
    configurator.terminate();
    configurator.waitForFinished(10000);
}

}  // namespace
}  // namespace rx
