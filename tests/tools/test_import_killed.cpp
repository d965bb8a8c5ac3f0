// rx240ctl import killed at random moments: the next start of rx240ctl (a reader, show) finds
// config.bin, str.ini and record.ini all of the old profile or all of the imported one.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <array>

#include "profile/data_transaction.h"
#include "support/data_folder.h"

namespace rx::test {
namespace {

using Files = std::array<QByteArray, 3>;

Files filesOf(const DataFolder& f) {
    return {f.read("config.bin"), f.read("str.ini"), f.read("record.ini")};
}

void restore(DataFolder& f, const Files& files) {
    f.write("config.bin", files[0]);
    f.write("str.ini", files[1]);
    f.write("record.ini", files[2]);
}

QStringList ourTemporaries(const DataFolder& f) {
    QStringList found;
    for (const QString& name : QDir(f.path()).entryList(QDir::Files | QDir::Hidden))
        if (isDataFolderTemporary(name)) found << name;
    return found;
}

TEST(ImportKilled, NextStartFindsOneSideAndNoTemporaries) {
    // A profile with enough macros that writing takes a while.
    DataFolder source;
    QByteArray record;
    for (int i = 0; i < 3000; ++i)
        record += "[m" + QByteArray::number(i) +
                  "]\nItemCount=3\nItem0=A   Dn\nItem1=" + QByteArray::number(i % 100) +
                  " ms\nItem2=A   Up\n";
    source.write("record.ini", record);
    ASSERT_EQ(source.run({"set", "report-rate", "250"}).exitCode, 0);
    // The slots of the first twelve get their loop counts, as the macro page gives them.
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(source.run({"macro", "loop", "m" + QString::number(i), "3"}).exitCode, 0);
    const QString json = source.file("profile.json");
    const CtlRun exported = source.run({"export", json});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();

    DataFolder target;
    target.write("record.ini", kSampleRecordIni);
    const Files before = filesOf(target);
    QElapsedTimer clock;
    clock.start();
    const CtlRun whole = target.run({"import", json});
    const qint64 took = clock.nsecsElapsed() / 1000;
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    const Files after = filesOf(target);
    ASSERT_NE(before, after);

    int oldSide = 0;
    int newSide = 0;
    for (int run = 0; run < 40; ++run) {
        restore(target, before);
        QProcess p;
        p.start(QStringLiteral(RX_BIN_DIR "/rx240ctl"),
                {"--data-dir", target.path(), "import", json});
        ASSERT_TRUE(p.waitForStarted());
        // Anywhere in the run, the later part (where the files are written) most often.
        const qint64 at = took / 3 + QRandomGenerator::global()->bounded(took * 2 / 3 + 1);
        QThread::usleep(static_cast<unsigned long>(at));
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished();

        const CtlRun show = target.run({"show"});
        EXPECT_EQ(show.exitCode, 0) << show.err.toStdString();
        const Files now = filesOf(target);
        ASSERT_TRUE(now == before || now == after)
            << "a mixed folder after a kill at " << at << " us of " << took;
        ++(now == before ? oldSide : newSide);
        EXPECT_TRUE(ourTemporaries(target).isEmpty())
            << ourTemporaries(target).join(' ').toStdString();
    }
    std::printf("kills: %d left the old profile, %d the imported one\n", oldSide, newSide);
}

}  // namespace
}  // namespace rx::test
