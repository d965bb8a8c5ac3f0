// The configurator on a Wayland desktop: started under a headless Wayland compositor it comes
// up, its window is shown, and it ends cleanly when the session tells it to.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/files.h"

namespace {

TEST(Wayland, TheConfiguratorStartsShowsItsWindowAndEndsCleanly) {
    const QString weston = QStandardPaths::findExecutable("weston");
    const QString plugin =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqwayland-generic.so";
    if (weston.isEmpty() || !QFileInfo::exists(plugin))
        GTEST_SKIP() << "no weston or no Qt Wayland platform here (scripts/setup.sh installs both)";

    QTemporaryDir dir;
    const QString runtime = dir.filePath("runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString data = dir.filePath("data");
    ASSERT_TRUE(QDir().mkpath(data));
    for (const char* name : {"config.bin", "str.ini"})
        ASSERT_TRUE(QFile::copy(QString(RX_BIN_DIR "/") + name, data + "/" + name)) << name;
    rx::test::copyTree(RX_BIN_DIR "/Skins", data + "/Skins");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.remove("DISPLAY");
    QProcess compositor;
    compositor.setProcessEnvironment(env);
    compositor.setProcessChannelMode(QProcess::MergedChannels);
    compositor.start(weston, {"--backend=headless-backend.so", "--socket=wayland-rx240-test",
                              "--idle-time=0", "--width=1280", "--height=800"});
    ASSERT_TRUE(compositor.waitForStarted());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo::exists(runtime + "/wayland-rx240-test"); }, 15000))
        << compositor.readAll().toStdString();

    env.insert("WAYLAND_DISPLAY", "wayland-rx240-test");
    // The Wayland client library keeps a few allocations until the process ends; in a
    // sanitizer build that is not ours to report.
    const QString suppressions = dir.filePath("lsan.supp");
    QFile supp(suppressions);
    ASSERT_TRUE(supp.open(QIODevice::WriteOnly));
    supp.write("leak:libwayland-client.so\nleak:libfontconfig.so\n");
    supp.close();
    const QString lsan = env.value("LSAN_OPTIONS");
    env.insert("LSAN_OPTIONS",
               (lsan.isEmpty() ? QString() : lsan + ":") + "suppressions=" + suppressions);
    env.insert("QT_QPA_PLATFORM", "wayland");
    // The window draws into shared memory. Qt would still load its EGL buffer integration and
    // with it Mesa's driver, which is unloaded again before the leak check, so that a leak
    // inside it is reported from no module at all: no integration (the name is none Qt has)
    // keeps it out.
    env.insert("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
    env.insert("RX240_REPORT_READY", "1");
    QProcess configurator;
    configurator.setProcessEnvironment(env);
    configurator.start(RX_BIN_DIR "/rx240", {"--virtual-mouse", "--data-dir", data});
    ASSERT_TRUE(configurator.waitForStarted());
    QByteArray out;
    const bool mapped = QTest::qWaitFor(
        [&] {
            configurator.waitForReadyRead(50);
            out += configurator.readAllStandardOutput();
            return out.contains("mapped\n") || configurator.state() == QProcess::NotRunning;
        },
        30000);
    EXPECT_TRUE(mapped && out.contains("ready\n") && out.contains("mapped\n"))
        << out.toStdString() << configurator.readAllStandardError().toStdString();

    // The session ends: SIGTERM, and the program leaves as its Exit does.
    configurator.terminate();
    EXPECT_TRUE(configurator.waitForFinished(15000));
    EXPECT_EQ(configurator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(configurator.exitCode(), 0) << configurator.readAllStandardError().toStdString();
    compositor.terminate();
    if (!compositor.waitForFinished(5000)) compositor.kill();
}

}  // namespace
