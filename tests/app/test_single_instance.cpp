#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <thread>

#include "app/single_instance.h"
#include "support/window_fixture.h"

namespace rx {
namespace {

TEST(SingleInstance, SecondAcquireFailsAndAsksTheFirst) {
    test::widgetsApp();
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.acquire());
    QSignalSpy asked(&first, &SingleInstance::showRequested);
    first.setFolderInUse("/data/in use");
    // The second waits for the first's answer, so the first serves it from another thread's
    // point of view: here the answer comes while the second blocks, from a helper thread.
    SingleInstance::Answer answer;
    std::thread second([&] {
        SingleInstance other(dir.path());
        EXPECT_FALSE(other.acquire());
        answer = other.askFirstToShow("/data/other");
    });
    while (!asked.count()) asked.wait(50);
    second.join();
    EXPECT_TRUE(answer.reached);
    EXPECT_EQ(answer.folderInUse, "/data/in use");
    QTest::qWait(50);
    EXPECT_EQ(asked.count(), 1);
}

// A start that only connects (an older copy of the program) or hangs up at once still brings
// the window forward, once, and a silent one does not hold the first up.
TEST(SingleInstance, EveryKindOfRequestShowsTheWindowOnce) {
    test::widgetsApp();
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.acquire());
    QSignalSpy asked(&first, &SingleInstance::showRequested);
    const QString server = dir.filePath(QString(kInstanceName) + ".socket");
    for (const char* how : {"hang up", "silent", "garbage"}) {
        SCOPED_TRACE(how);
        asked.clear();
        QLocalSocket s;
        s.connectToServer(server);
        ASSERT_TRUE(s.waitForConnected(1000));
        if (std::string(how) == "garbage") {
            s.write(QByteArray(20000, 'x'));
            s.flush();
        }
        if (std::string(how) == "hang up") s.disconnectFromServer();
        for (int i = 0; i < 60 && asked.count() == 0; ++i) asked.wait(50);
        QTest::qWait(100);
        EXPECT_EQ(asked.count(), 1);
    }
}

TEST(SingleInstance, TheLockGoesWithItsOwner) {
    QTemporaryDir dir;
    {
        SingleInstance first(dir.path());
        ASSERT_TRUE(first.acquire());
    }
    SingleInstance again(dir.path());
    EXPECT_TRUE(again.acquire());
}

TEST(SingleInstance, SecondProgramExitsAtOnceAndLeavesTheFirstRunning) {
    QTemporaryDir runtime;
    test::WindowFixture files;  // config.bin, str.ini and a skin
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QStringList args = {"--virtual-mouse", "--data-dir", files.dir.path()};

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(RX_BIN_DIR "/rx240", args);
    ASSERT_TRUE(first.waitForStarted());
    // Wait until the first one holds the lock (its socket appears).
    for (int i = 0; i < 100 && !QFile::exists(runtime.filePath("Jgflod-DB025Xykcm.socket")); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(QFile::exists(runtime.filePath("Jgflod-DB025Xykcm.socket")));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(RX_BIN_DIR "/rx240", args);
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A start meant for another folder says which one is in use, and fails.
    QTemporaryDir elsewhere;
    QProcess other;
    other.setProcessEnvironment(env);
    other.start(RX_BIN_DIR "/rx240", {"--virtual-mouse", "--data-dir", elsewhere.path()});
    ASSERT_TRUE(other.waitForFinished(5000));
    EXPECT_EQ(other.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(other.readAllStandardError());
    EXPECT_TRUE(said.contains(files.dir.path())) << said.toStdString();
    EXPECT_TRUE(said.contains(elsewhere.path())) << said.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished();
    // Killed, not cleaned up: the next start still gets the lock.
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(RX_BIN_DIR "/rx240", args);
    ASSERT_TRUE(third.waitForStarted());
    EXPECT_FALSE(third.waitForFinished(1500));
    third.kill();
    third.waitForFinished();
}

}  // namespace
}  // namespace rx
