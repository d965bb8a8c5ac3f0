#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include "profile/dpi_tables.h"
#include "profile/factory_profile.h"
#include "profile/folder_lock.h"

namespace {

struct CtlRun {
    int exitCode;
    QString out;
    QString err;
};

CtlRun rx240ctl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(RX_BIN_DIR "/rx240ctl"), args);
    p.waitForFinished(20000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(Rx240ctl, TraceLinesKeepTheirFormat) {
    const CtlRun r = rx240ctl({"--virtual=3", "--trace", "status"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QRegularExpression frame("^[<>] [0-9a-f]{2}( [0-9a-f]{2}){7}$");
    const QRegularExpression chunk("^(<<|>>) [0-9a-f]{2}( [0-9a-f]{2}){31}$");
    int frames = 0;
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith('<') && !line.startsWith('>')) continue;
        EXPECT_TRUE(frame.match(line).hasMatch() || chunk.match(line).hasMatch())
            << line.toStdString();
        ++frames;
    }
    // Plain probe and answer, scrambled probe and answer, the sensor block read and its answer.
    EXPECT_EQ(frames, 6);
    EXPECT_TRUE(r.out.contains("> 00 aa dd 3b 62 00 00 db\n"));
    EXPECT_TRUE(r.out.contains("\n> 83 00 00 00 00 00 00 7c\n"));
    EXPECT_TRUE(r.out.contains("connected: yes\nscrambled: yes\n"));
    EXPECT_TRUE(r.out.contains("sensor block: type 3,"));
}

TEST(Rx240ctl, ExitCodes) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* text;  // expected in stdout or stderr
    };
    const Case cases[] = {
        {{"--virtual", "status"}, 0, "connected: yes"},
        {{"--help"}, 0, "Usage: rx240ctl"},
        {{"--version"}, 0, "rx240ctl "},
        {{}, 2, "no command given"},
        {{"frobnicate"}, 2, "unknown command frobnicate"},
        {{"--virtual=4", "status"}, 2, "sensor type"},
        {{"--virtual=x", "status"}, 2, "sensor type"},
        {{"--frobnicate", "status"}, 2, "unknown option --frobnicate"},
        {{"status", "extra"}, 2, "unexpected argument extra"},
        {{"macros"}, 2, "macros takes --encode"},
        {{"--encode", "apply"}, 2, "--encode goes with the macros command"},
        {{"show", "--dir"}, 2, "--dir needs a folder"},
        {{"show", "--dir="}, 2, "--dir needs a folder"},
        {{"--force", "show"}, 2, "--force goes with apply or macros --encode"},
        {{"--help"}, 0, "--force"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlRun r = rx240ctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE((r.out + r.err).contains(c.text)) << (r.out + r.err).toStdString();
    }
}

TEST(Rx240ctl, StatusWithoutMouse) {
    // No RX-240 is attached to a test machine.
    const CtlRun r = rx240ctl({"status"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("The system did not detect the gaming mouse!"));
    EXPECT_TRUE(r.out.contains("connected: no"));
}

// A data folder as an installation has it, with a macro and a caption of our own.
struct DataFolder {
    QTemporaryDir dir;
    DataFolder() {
        write("config.bin", rx::factoryConfigBin());
        write("str.ini", "[Setting-EN]\nItem1=Fire!\n[Skins]\nPath=Carbon\n");
        write("record.ini",
              "[Jump]\nItemCount=3\nItem0=A   Dn\nItem1=50 ms\nItem2=A   Up\n"
              "[Long]\nItemCount=2\nItem0=B   Dn\nItem1=B   Up\n");
    }
    void write(const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const char* name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST(Rx240ctl, ShowPrintsTheSavedProfile) {
    DataFolder data;
    const CtlRun r = rx240ctl({"--virtual=1", "show", "--dir", data.dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("report rate: 1000 Hz\n"));
    EXPECT_TRUE(r.out.contains("DPI stages (sensor type 1):\n"));
    const QString stage1 =
        QString("  stage 1: %1 (level 1)\n").arg(QString::fromUtf8(rx::DpiLevelText(1, 1)));
    EXPECT_TRUE(r.out.contains(stage1)) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("  button  1: Left Click \"Fire!\"\n"));
    EXPECT_TRUE(r.out.contains("  button  7: DPI Switch (DPI Loop)\n"));
    EXPECT_TRUE(r.out.contains(
        "  1 Jump: loop count 0, 3 events\n      A   Dn\n      50 ms\n      A   Up\n"));
    EXPECT_TRUE(r.out.contains("  2 Long:"));
}

TEST(Rx240ctl, ApplyAndEncodeSaveAsTheConfiguratorDoes) {
    DataFolder data;
    CtlRun r = rx240ctl({"macros", "--encode", "--dir", data.dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QByteArray config = data.read("config.bin");
    ASSERT_EQ(config.size(), 2022);
    // Slot 1 holds "A Dn, 50 ms, A Up" after its two loop count bytes.
    EXPECT_EQ(config.mid(1 + 384 + 2, 4), QByteArray("\x05\x04\x80\x04", 4));

    r = rx240ctl({"--virtual", "apply", "--dir", data.dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    config = data.read("config.bin");
    ASSERT_EQ(config.size(), 2022);
    EXPECT_EQ(config[0], 1);
    EXPECT_TRUE(data.read("str.ini").contains("Item1=Fire!"));
}

TEST(Rx240ctl, ApplyWithoutFilesOrMouse) {
    QTemporaryDir empty;
    CtlRun r = rx240ctl({"--virtual", "apply", "--dir", empty.path()});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains("Config file is not exist.")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(empty.filePath("config.bin")));

    DataFolder data;
    const QByteArray before = data.read("config.bin");
    r = rx240ctl({"apply", "--dir", data.dir.path()});  // no RX-240 on a test machine
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(data.read("config.bin"), before);
}

TEST(Rx240ctl, RefusesToChangeFilesBesideTheConfiguratorUnlessForced) {
    DataFolder data;
    const QString dir = data.dir.path();
    // This process stands for the configurator; rx240ctl is another one.
    rx::ConfiguratorPresence presence;
    ASSERT_TRUE(presence.claim(dir));
    const QString refusal = QString(
                                "rx240ctl: the configurator (process %1) is running on %2; its "
                                "next OK or Apply would overwrite this change.")
                                .arg(::getpid())
                                .arg(dir);
    const QStringList commands[] = {{"--virtual", "apply", "--dir", dir},
                                    {"macros", "--encode", "--dir", dir}};
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const QByteArray config = data.read("config.bin");
        const QByteArray str = data.read("str.ini");
        CtlRun r = rx240ctl(args);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(r.err.contains(refusal)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("--force")) << r.err.toStdString();
        EXPECT_EQ(data.read("config.bin"), config);
        EXPECT_EQ(data.read("str.ini"), str);

        r = rx240ctl(QStringList(args) << "--force");
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_NE(data.read("config.bin"), config);  // each changes it on a fresh folder
    }

    // Reading goes on as before.
    CtlRun r = rx240ctl({"--virtual=1", "show", "--dir", dir});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("report rate: 1000 Hz\n"));
    EXPECT_FALSE(r.err.contains("configurator")) << r.err.toStdString();
    r = rx240ctl({"--virtual", "status", "--dir", dir});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("connected: yes"));

    presence.release();
    r = rx240ctl({"--virtual", "apply", "--dir", dir});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST(Rx240ctl, ListenPrintsNoticesUntilInterrupted) {
    DataFolder data;
    QProcess p;
    p.start(QStringLiteral(RX_BIN_DIR "/rx240ctl"),
            {"--virtual", "listen", "--dir", data.dir.path()});
    ASSERT_TRUE(p.waitForStarted());
    QString out;
    for (int i = 0; i < 100 && !out.contains("notice 5 value 2"); ++i) {
        p.waitForReadyRead(100);
        out += QString::fromUtf8(p.readAllStandardOutput());
    }
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(5000));
    out += QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(out.contains("notice 14 value 0: The system detect the gaming mouse.\n"));
    // The stage's DPI follows, from the profile's level 3 of stage 2 on sensor type 0.
    const QString stage2 = "notice 7 value 2: Switch DPI into the second stage " +
                           QString::fromUtf8(rx::DpiLevelText(0, 3)) + "\n";
    EXPECT_TRUE(out.contains(stage2)) << out.toStdString();
    EXPECT_TRUE(out.contains("notice 5 value 2: Switch report rate into 500HZ\n"));
    for (const QString& line : out.split('\n'))
        EXPECT_FALSE(line.startsWith('<') || line.startsWith('>')) << line.toStdString();
}

}  // namespace
