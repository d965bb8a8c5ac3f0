#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/single_instance.h"
#include "app_fixture.h"

namespace rx {
namespace {

TEST(SingleInstance, SecondAcquireFailsAndAsksTheFirst) {
    test::widgetsApp();
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.acquire());
    QSignalSpy asked(&first, &SingleInstance::showRequested);
    {
        SingleInstance second(dir.path());
        EXPECT_FALSE(second.acquire());
        EXPECT_TRUE(second.askFirstToShow());
    }
    EXPECT_TRUE(asked.wait(2000) || asked.count() > 0);
    EXPECT_EQ(asked.count(), 1);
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
    test::AppFixture files;  // config.bin, str.ini and a skin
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
