// The configurator's command line: the same spellings as rx240ctl's, the older ones included.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "profile/factory_profile.h"
#include "profile/folder_lock.h"
#include "profile/ini_file.h"

namespace {

// RX_BIN_DIR must be a string literal, because it is joined with the program name at compile time.
const QString kGui = QStringLiteral(RX_BIN_DIR "/rx240");

TEST(ConfiguratorOptions, UsageErrorsAndHelp) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* text;  // in standard output for 0, standard error otherwise
    };
    // Help exits with 0 and prints to standard output; every usage error exits with 2, including a
    // bare or empty --data-dir and a plain word such as "folder".
    const Case cases[] = {
        {{"--help"}, 0, "--data-dir DIR"},
        {{"-h"}, 0, "--virtual-mouse[=SENSOR]"},
        {{"--virtual-mouse=4"}, 2, "the sensor type of --virtual-mouse is 0, 1, 2 or 3"},
        {{"--virtual=x"}, 2, "the sensor type of --virtual is 0, 1, 2 or 3"},
        {{"--data-dir"}, 2, "--data-dir needs a folder"},
        {{"--data-dir="}, 2, "--data-dir needs a folder"},
        {{"--dir"}, 2, "--dir needs a folder"},
        {{"--frobnicate"}, 2, "unknown option --frobnicate"},
        {{"folder"}, 2, "unknown option folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.start(kGui, c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), c.exitCode);
        // Help text is looked for in standard output and an error in standard error, so a message
        // on the wrong stream fails the case.
        const QString shown = QString::fromUtf8(c.exitCode == 0 ? p.readAllStandardOutput()
                                                                : p.readAllStandardError());
        EXPECT_TRUE(shown.contains(c.text)) << shown.toStdString();
    }
}

// Started on a fresh installation's folder with the virtual mouse, the configurator marks the
// folder and writes the first-run button names: both tell that each option was taken.
TEST(ConfiguratorOptions, EverySpellingStartsOnTheFolderWithTheVirtualMouse) {
    // The data folder gets a link to the skins the build produced, and the check stops early when
    // they are missing.
    const QString skins = QStringLiteral(RX_BIN_DIR "/Skins");
    ASSERT_TRUE(QFile::exists(skins + "/Carbon/main.png")) << "the build draws the skins";
    const QStringList spellings[] = {
        {"--virtual-mouse", "--data-dir", "%d"},
        {"--virtual-mouse=2", "--data-dir=%d"},
        {"--virtual", "--dir", "%d"},
        {"--dir=%d", "--virtual=3"},
    };
    // args is taken by value because replaceInStrings changes the list in place.
    for (QStringList args : spellings) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QTemporaryDir runtime;
        // A private runtime folder keeps this run's XDG_RUNTIME_DIR apart from any other session.
        QTemporaryDir data;
        {
            QFile config(data.filePath("config.bin"));
            ASSERT_TRUE(config.open(QIODevice::WriteOnly));
            config.write(rx::factoryConfigBin());
            QFile str(data.filePath("str.ini"));
            ASSERT_TRUE(str.open(QIODevice::WriteOnly));
            str.write("[Skins]\nPath=Carbon\n");
            // On Unix QFile::link makes a symbolic link, so the skins are not copied for each
            // spelling.
            ASSERT_TRUE(QFile::link(skins, data.filePath("Skins")));
        }
        // Every "%d", whether a word of its own or after "=", becomes the data folder's path.
        args.replaceInStrings("%d", data.path());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        // The offscreen platform lets the window open without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // With this variable set, the loop below waits for the configurator to print "ready" on
        // standard output.
        env.insert("RX240_REPORT_READY", "1");
        env.insert("LC_ALL", "C.UTF-8");
        QProcess gui;
        gui.setProcessEnvironment(env);
        gui.start(kGui, args);
        ASSERT_TRUE(gui.waitForStarted());
        QByteArray out;
        // Output can arrive in pieces, so it is gathered until "ready\n" appears or a 20-second
        // wait gets nothing.
        while (!out.contains("ready\n") && gui.waitForReadyRead(20000))
            out += gui.readAllStandardOutput();
        EXPECT_TRUE(out.contains("ready\n")) << gui.readAllStandardError().toStdString();
        // The folder's holder being this child's process id shows that the folder option was
        // taken.
        EXPECT_EQ(rx::ConfiguratorPresence::holder(data.path()), gui.processId());
        // Only a connected mouse lets the first page initialise.
        EXPECT_EQ(rx::IniFile(data.filePath("str.ini")).load().value("Setting-EN", "Item1"),
                  "Left Click");
        // The configurator does not end by itself, so it is killed and reaped before the temporary
        // folders are removed.
        gui.kill();
        gui.waitForFinished();
    }
}

}  // namespace
