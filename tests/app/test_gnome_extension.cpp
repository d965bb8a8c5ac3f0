// Our GNOME Shell extension in its module format (GNOME 45 and later), which no Shell here runs
// (Debian 12 has 43, where tests/app/test_real_desktops.cpp runs the other format): gjs runs it
// with a stand-in display, as the Shell's connection, and the configurator's watcher hears it
// on a private bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/gnome_active_window.h"
#include "support/files.h"
#include "support/private_bus.h"
#include "support/window_fixture.h"

namespace rx {
namespace {

using Told = std::vector<std::pair<QString, QString>>;

TEST(GnomeExtension, TheModuleFormatTellsTheFocusOnceTheConfiguratorIsThere) {
    if (QStandardPaths::findExecutable("gjs").isEmpty()) GTEST_SKIP() << "no gjs";
    // The program's one application object, which the window tests share.
    test::widgetsApp();
    test::PrivateBus bus;
    const QString address = QString::fromStdString(bus.address());
    ASSERT_FALSE(address.isEmpty());

    // The Shell's import of its Extension class, which only the Shell has, is the one line
    // put in its place.
    QTemporaryDir dir;
    QByteArray module = test::readFile(QString(RX_BUILD_DIR "/gnome-shell/module/") +
                                       kGnomeExtensionUuid + "/extension.js");
    const QByteArray shellImport =
        "import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';";
    ASSERT_TRUE(module.contains(shellImport));
    module.replace(shellImport, "class Extension {}");
    test::writeFile(dir.filePath("extension.js"), module);

    QDBusConnection configurator = QDBusConnection::connectToBus(address, "configurator");
    const std::unique_ptr<ActiveWindowWatcher> watcher =
        makeGnomeShellActiveWindowWatcher(configurator);
    ASSERT_NE(watcher, nullptr);
    Told told;
    QObject::connect(
        watcher.get(), &ActiveWindowWatcher::activeApplication,
        [&](const QString& app, const QString& instance) { told.emplace_back(app, instance); });

    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    shell.setProcessEnvironment(env);
    shell.start(
        "gjs", {"-m", RX_TEST_DATA "/gnome-shell/module-harness.js", dir.filePath("extension.js")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shell.canReadLine() || shell.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(shell.readLine().trimmed(), "ready") << shell.readAllStandardError().toStdString();

    // A focus while no configurator is there (the call finds no one) is told as it comes.
    shell.write("gimp gimp\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.canReadLine(); }, 10000));
    EXPECT_EQ(shell.readLine().trimmed(), "focused gimp gimp");
    EXPECT_TRUE(told.empty());
    ASSERT_TRUE(configurator.registerService("example.rx240.configurator"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 1; }, 10000));
    EXPECT_EQ(told[0], std::make_pair(QString("gimp"), QString("gimp")));

    // Each change of the focus, and a focus on no window.
    shell.write("supertuxkart\n-\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 3; }, 10000));
    EXPECT_EQ(told[1], std::make_pair(QString("supertuxkart"), QString()));
    EXPECT_EQ(told[2], std::make_pair(QString(), QString()));

    // Disabled (the harness ends), it tells nothing more.
    shell.closeWriteChannel();
    EXPECT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    QDBusConnection::disconnectFromBus("configurator");
}

}  // namespace
}  // namespace rx
