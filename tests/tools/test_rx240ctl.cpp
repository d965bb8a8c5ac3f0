// rx240ctl as a program: its exit statuses, the mouse it does not find, another process on the
// folder and a signal; what the commands do is tested in process in tests/cli.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "profile/config_file.h"
#include "profile/dpi_tables.h"
#include "profile/factory_profile.h"
#include "profile/folder_lock.h"
#include "support/ctl_run.h"
#include "support/data_folder.h"

namespace {

using rx::test::CtlRun;
using rx::test::rx240ctl;

TEST(Rx240ctl, ExitCodes) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* text;  // expected in stdout or stderr
    };
    const Case cases[] = {
        {{"--virtual-mouse", "status"}, 0, "connected: yes"},
        {{"--virtual-mouse=2", "status"}, 0, "sensor block: type 2,"},
        // The older spellings stay.
        {{"--virtual", "status"}, 0, "connected: yes"},
        {{"--virtual=1", "status"}, 0, "sensor block: type 1,"},
        {{"--help"}, 0, "Usage: rx240ctl"},
        {{"--help"}, 0, "--force"},
        {{"--help"}, 0, "--data-dir DIR"},
        {{"--help"}, 0, "--virtual-mouse[=SENSOR]"},
        {{"--version"}, 0, "rx240ctl "},
        {{}, 2, "no command given"},
        {{"frobnicate"}, 2, "unknown command frobnicate"},
        {{"--virtual-mouse=4", "status"}, 2, "the sensor type of --virtual-mouse is 0, 1, 2 or 3"},
        {{"--virtual-mouse=", "status"}, 2, "the sensor type of --virtual-mouse is"},
        {{"--virtual=x", "status"}, 2, "the sensor type of --virtual is"},
        {{"--frobnicate", "status"}, 2, "unknown option --frobnicate"},
        {{"status", "extra"}, 2, "unexpected argument extra"},
        {{"macros"}, 2, "macros takes --encode"},
        {{"--encode", "apply"}, 2, "--encode goes with the macros command"},
        {{"show", "--data-dir"}, 2, "--data-dir needs a folder"},
        {{"show", "--data-dir="}, 2, "--data-dir needs a folder"},
        {{"show", "--data-dir", ""}, 2, "--data-dir needs a folder"},
        {{"show", "--dir"}, 2, "--dir needs a folder"},
        {{"show", "--dir="}, 2, "--dir needs a folder"},
        {{"--force", "show"},
         2,
         "--force goes with apply, macros --encode, set, macro, import or profile"},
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

using rx::test::readFile;

// A data folder as an installation has it, with a macro and a caption of our own. Flag 1 is a
// profile saved before; 0 a fresh installation's.
struct DataFolder : rx::test::DataFolder {
    explicit DataFolder(uint8_t firstRunFlag = 1)
        : rx::test::DataFolder(rx::configFileBytes(rx::factoryProfileRecord(), firstRunFlag),
                               rx::test::kSampleStrIni, rx::test::kSampleRecordIni) {}
};

TEST(Rx240ctl, RefusesToChangeFilesBesideTheConfiguratorUnlessForced) {
    DataFolder data(0);
    const QString dir = data.path();
    // This process stands for the configurator; rx240ctl is another one.
    rx::ConfiguratorPresence presence;
    ASSERT_TRUE(presence.claim(dir));
    // No configurator answers on the session bus for the folder: this process has no service.
    const QString refusal = QString(
                                "rx240ctl: the configurator (process %1) is running on %2 but "
                                "does not answer on the session bus, so this change would not "
                                "reach its window.")
                                .arg(::getpid())
                                .arg(dir);
    const QStringList commands[] = {{"--virtual-mouse", "apply", "--data-dir", dir},
                                    {"macros", "--encode", "--data-dir", dir}};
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
    CtlRun r = rx240ctl({"--virtual-mouse=1", "show", "--data-dir", dir});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("report rate: 1000 Hz\n"));
    EXPECT_FALSE(r.err.contains("configurator")) << r.err.toStdString();
    r = rx240ctl({"--virtual-mouse", "status", "--data-dir", dir});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("connected: yes"));

    presence.release();
    r = rx240ctl({"--virtual-mouse", "apply", "--data-dir", dir});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST(Rx240ctl, ListenPrintsNoticesUntilInterrupted) {
    DataFolder data;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RX_BIN_DIR "/rx240ctl"),
            {"--virtual-mouse", "listen", "--data-dir", data.path()});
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

// With --count it ends by itself once that many notices have come, the one of the connection
// among them; a count it cannot take is a one-line usage error.
TEST(Rx240ctl, ListenWithACountEndsByItself) {
    DataFolder data;
    CtlRun r = rx240ctl({"--virtual-mouse", "listen", "--count", "3", "--data-dir", data.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList notices;
    for (const QString& line : r.out.split('\n'))
        if (line.startsWith("notice ")) notices << line;
    EXPECT_EQ(notices, (QStringList{"notice 14 value 0: The system detect the gaming mouse.",
                                    "notice 7 value 2: Switch DPI into the second stage " +
                                        QString::fromUtf8(rx::DpiLevelText(0, 3)),
                                    "notice 7 value 3: Switch DPI into the third stage " +
                                        QString::fromUtf8(rx::DpiLevelText(0, 5))}))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("ends after 3 notices"));
    // The notice of the connection alone: it came before the loop and still ends it.
    r = rx240ctl({"--virtual-mouse", "listen", "--count", "1", "--data-dir", data.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count("notice "), 1) << r.out.toStdString();

    const QStringList refused[] = {
        {"--count"},       {"--count", "0"},       {"--count", "-2"},     {"--count", "1e3"},
        {"--count", "01"}, {"--count", "1000001"}, {"--count", "2", "3"}, {"now"}};
    for (const QStringList& words : refused) {
        SCOPED_TRACE(words.join(' ').toStdString());
        r = rx240ctl(QStringList{"--virtual-mouse", "listen", "--data-dir", data.path()} + words);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err,
                  "rx240ctl: usage: listen [--count N]  (N: 1 to 1000000 notices, then it "
                  "ends)\n");
        EXPECT_TRUE(r.out.isEmpty());
    }
}

}  // namespace
