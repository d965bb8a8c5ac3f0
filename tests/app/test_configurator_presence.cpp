// The running configurator marks its data folder. Where rx240ctl cannot reach it on the session
// bus (no bus, or another session's), it then leaves the files alone unless forced.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "profile/folder_lock.h"
#include "support/files.h"
#include "support/window_fixture.h"

namespace rx {
namespace {

struct CtlRun {
    int exitCode = -1;
    QString err;
};

// Without a session bus: the configurator cannot be reached.
QProcessEnvironment noBus(const QString& runtime) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.insert("XDG_RUNTIME_DIR", runtime);
    return env;
}

CtlRun rx240ctl(const QStringList& args, const QString& runtime) {
    QProcess p;
    p.setProcessEnvironment(noBus(runtime));
    p.start(QStringLiteral(RX_BIN_DIR "/rx240ctl"), args);
    p.waitForFinished(20000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

TEST(AppPresence, TheGuiMarksItsFolderAndRx240ctlWithoutItsBusRefusesUnlessForced) {
    QTemporaryDir runtime;
    test::WindowFixture files;  // config.bin, str.ini and a skin
    const QString dir = files.dir.path();
    QFile record(files.dir.filePath("record.ini"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("[Jump]\nItemCount=3\nItem0=A   Dn\nItem1=50 ms\nItem2=A   Up\n");
    record.close();
    EXPECT_EQ(ConfiguratorPresence::holder(dir), std::nullopt);

    QProcessEnvironment env = noBus(runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("RX240_REPORT_READY", "1");
    QProcess gui;
    gui.setProcessEnvironment(env);
    gui.start(RX_BIN_DIR "/rx240", {"--virtual-mouse", "--data-dir", dir});
    ASSERT_TRUE(gui.waitForStarted());
    // Up and idle: whatever it writes at start-up is written.
    QByteArray out;
    while (!out.contains("ready\n") && gui.waitForReadyRead(10000))
        out += gui.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready\n")) << gui.readAllStandardError().toStdString();
    EXPECT_EQ(ConfiguratorPresence::holder(dir), gui.processId());

    const QString who =
        QString("the configurator (process %1) is running on %2").arg(gui.processId()).arg(dir);
    const QStringList commands[] = {{"--virtual", "apply", "--dir", dir},
                                    {"macros", "--encode", "--dir", dir}};
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const QByteArray config = test::readFile(files.dir.filePath("config.bin"));
        const QByteArray str = test::readFile(files.dir.filePath("str.ini"));
        CtlRun r = rx240ctl(args, runtime.path());
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(r.err.contains(who + " but does not answer on the session bus"))
            << r.err.toStdString();
        EXPECT_EQ(test::readFile(files.dir.filePath("config.bin")), config);
        EXPECT_EQ(test::readFile(files.dir.filePath("str.ini")), str);

        // Forced, it goes to the folder directly and says what that risks.
        r = rx240ctl(QStringList(args) << "--force", runtime.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("--force: " + who +
                                   "; this change goes to the folder and "
                                   "the mouse directly"))
            << r.err.toStdString();
        EXPECT_NE(test::readFile(files.dir.filePath("config.bin")), config);
    }
    EXPECT_EQ(gui.state(), QProcess::Running);

    // Killed, not closed: the mark goes with it.
    gui.kill();
    gui.waitForFinished();
    EXPECT_EQ(ConfiguratorPresence::holder(dir), std::nullopt);
    const CtlRun r = rx240ctl({"--virtual", "apply", "--dir", dir}, runtime.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

}  // namespace
}  // namespace rx
