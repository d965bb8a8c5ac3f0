// Shell completion of rx240ctl: each script loads in its shell where the shell is installed,
// and offers commands, function names, key names and the macros of the data folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/ctl_run.h"

namespace {

// The completion scripts are taken from the source tree, not from an installed copy.
const QString kScripts = QStringLiteral(RX_SOURCE_DIR "/res/completions");

struct ShellRun {
    int exitCode;
    QString out;
    QString err;
};

// A shell script run with rx240ctl on the PATH.
ShellRun runShell(const QString& shell, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The build folder goes ahead of the rest of PATH, so the scripts' own calls to rx240ctl reach
    // the built program rather than any installed one.
    env.insert("PATH", QStringLiteral(RX_BIN_DIR) + ":" + env.value("PATH"));
    // Fixed locale, so the expected words do not depend on the machine.
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(shell, args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The macro names are the section names of record.ini, as the expected "Jump\nRun Fast\n" shows.
// "Run Fast" has a space to test quoting.
QTemporaryDir dataWithMacros() {
    QTemporaryDir dir;
    QFile ini(dir.filePath("record.ini"));
    if (ini.open(QIODevice::WriteOnly)) ini.write("[Jump]\nItemCount=0\n[Run Fast]\nItemCount=0\n");
    return dir;
}

TEST(Completion, TheToolListsItsWords) {
    using rx::test::rx240ctl;
    // The functions list must begin with left-click and right-click, in that order.
    const auto functions = rx240ctl({"complete", "functions"});
    EXPECT_EQ(functions.exitCode, 0);
    EXPECT_TRUE(functions.out.startsWith("left-click\nright-click\n"))
        << functions.out.toStdString();
    const auto keys = rx240ctl({"complete", "keys"});
    EXPECT_TRUE(keys.out.split('\n').contains("Right Ctrl"));
    QTemporaryDir data = dataWithMacros();
    const auto macros = rx240ctl({"--data-dir", data.path(), "complete", "macros"});
    EXPECT_EQ(macros.out, "Jump\nRun Fast\n");
    // An unknown list name is a usage error: exit 2, with the message naming what complete knows.
    const auto bad = rx240ctl({"complete", "colours"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("complete knows"));
}

TEST(Completion, BashOffersWhatFitsWhereTheCursorIs) {
    const QString bash = QStandardPaths::findExecutable("bash");
    if (bash.isEmpty()) GTEST_SKIP() << "no bash";
    QTemporaryDir data = dataWithMacros();
    struct Case {
        QStringList words;  // the command line so far, the word being completed last
        QString offered;    // what COMPREPLY holds, "|" after each
    };
    // A lone "|" means COMPREPLY was empty: printf runs its format once even with no arguments, as
    // in the "macro new J" case, where a new name is offered nothing.
    const Case cases[] = {
        {{"rx240ctl", "se"}, "set|"},
        {{"rx240ctl", "set", "bu"}, "button|"},
        {{"rx240ctl", "set", "button", "4", "for"}, "forward|"},
        {{"rx240ctl", "set", "button", "4", "single-key", "Right C"}, "Right\\ Ctrl|"},
        {{"rx240ctl", "set", "button", "4", "media", "Play"}, "Play/Pause|"},
        {{"rx240ctl", "--data-dir", data.path(), "set", "button", "2", "macro", "R"},
         "Run\\ Fast|"},
        {{"rx240ctl", "set", "lighting", "n"}, "neon|"},
        {{"rx240ctl", "ma"}, "macros|macro|"},
        {{"rx240ctl", "macro", "d"}, "delete|"},
        {{"rx240ctl", "--data-dir", data.path(), "macro", "loop", "J"}, "Jump|"},
        {{"rx240ctl", "--data-dir", data.path(), "macro", "new", "J"}, "|"},
        {{"rx240ctl", "export", data.path() + "/rec"}, data.path() + "/record.ini|"},
        {{"rx240ctl", "--data-dir", data.path(), "macro", "import", "Jump", data.path() + "/rec"},
         data.path() + "/record.ini|"},
    };
    for (const Case& c : cases) {
        QString words;
        for (const QString& w : c.words) words += " '" + w + "'";
        // The script exits with 3 when sourcing fails, so a missing script is reported as such
        // rather than as an empty offer. COMP_CWORD points at the last word, as bash does when
        // completing the end of the line, and _rx240ctl is called directly.
        const QString script = "source '" + kScripts +
                               "/rx240ctl.bash' || exit 3\n"
                               "COMP_WORDS=(" +
                               words +
                               ")\n"
                               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                               "_rx240ctl\n"
                               "printf '%s|' \"${COMPREPLY[@]}\"\n";
        const ShellRun r = runShell(bash, {"-c", script});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.offered) << words.toStdString();
    }
}

TEST(Completion, ZshAndFishLoadTheirScripts) {
    const QString zsh = QStandardPaths::findExecutable("zsh");
    const QString fish = QStandardPaths::findExecutable("fish");
    if (zsh.isEmpty() && fish.isEmpty()) GTEST_SKIP() << "neither zsh nor fish here";
    if (!zsh.isEmpty()) {
        QTemporaryDir dir;
        // The scripts folder goes first on fpath. compinit -u skips the security check, and its
        // dump goes to a temporary folder. $_comps[rx240ctl] names the function compinit bound to
        // the command.
        const ShellRun r = runShell(
            zsh,
            {"-c", "fpath=('" + kScripts + "' $fpath); autoload -U compinit; compinit -u -d '" +
                       dir.filePath("zcompdump") + "'; print -r -- $_comps[rx240ctl]"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "_rx240ctl\n") << r.err.toStdString();
        // zsh -n only parses the script, catching syntax errors without running it.
        EXPECT_EQ(runShell(zsh, {"-n", kScripts + "/_rx240ctl"}).exitCode, 0);
    }
    if (!fish.isEmpty()) {
        // complete -C prints fish's candidates for the given command line; "me" after a button
        // number must offer media.
        const ShellRun r = runShell(
            fish, {"-c", "source '" + kScripts +
                             "/rx240ctl.fish'; and complete -C'rx240ctl set button 4 me'"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.split('\n').contains("media")) << r.out.toStdString();
        // Empty stderr checks that the script loads without fish complaining about it.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        const ShellRun macro = runShell(
            fish,
            {"-c", "source '" + kScripts + "/rx240ctl.fish'; and complete -C'rx240ctl macro de'"});
        // The output is compared whole: "macro de" must offer delete and nothing else.
        EXPECT_EQ(macro.out, "delete\n") << macro.err.toStdString();
    }
}

}  // namespace
