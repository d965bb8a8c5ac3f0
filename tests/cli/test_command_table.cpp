// The command table is the one list of rx240ctl's commands: --help, `complete commands`, the
// argument checks and the man page all know the same ones.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "cli/command.h"
#include "support/cli_run.h"

namespace {

using rx::test::CtlRun;
using rx::test::rx240ctl;
using testing::HasSubstr;
using testing::Not;

QStringList tableNames(bool offeredOnly) {
    QStringList names;
    for (const rx::ctl::Command* c : rx::ctl::commands())
        if (!offeredOnly || !(c->takes & rx::ctl::Takes::NotOffered))
            names << QString::fromUtf8(c->name.data(), qsizetype(c->name.size()));
    return names;
}

// The first word of each line of --help's command list, once each, in order.
QStringList helpNames() {
    const CtlRun r = rx240ctl({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    const qsizetype begin = r.out.indexOf("\nCommands:\n");
    const qsizetype end = r.out.indexOf("\n\nOptions:\n");
    EXPECT_TRUE(begin >= 0 && end > begin) << r.out.toStdString();
    QStringList names;
    static const QRegularExpression command("^  ([a-z-]+)");
    for (const QString& line : r.out.mid(begin, end - begin).split('\n')) {
        const QRegularExpressionMatch m = command.match(line);
        if (m.hasMatch() && !names.contains(m.captured(1))) names << m.captured(1);
    }
    return names;
}

TEST(CommandTable, HelpListsTheTable) {
    const QStringList names = helpNames();
    EXPECT_EQ(names, tableNames(false));
    // Every command is there: one a test machine can run without a mouse is enough to show the
    // list is not empty by accident.
    EXPECT_GE(names.size(), 10);
    EXPECT_TRUE(names.contains("set"));
}

TEST(CommandTable, CompletionOffersTheTable) {
    const CtlRun r = rx240ctl({"complete", "commands"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts), tableNames(true));
    // The scripts ask `complete` themselves; nobody types it.
    EXPECT_FALSE(r.out.split('\n').contains("complete"));
}

TEST(CommandTable, TheArgumentChecksKnowTheTable) {
    // --encode goes with macros only, so the check after the command's name says something
    // about every command without running it.
    const auto refusal = [](const QString& name) {
        rx::test::CapturedOutput output;
        const rx::ctl::Invocation i = rx::ctl::readArguments({"--encode", name.toStdString()});
        EXPECT_EQ(i.command != nullptr, name == "macros");
        return output.err();
    };
    for (const QString& name : helpNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THAT(refusal(name), Not(HasSubstr("unknown command")));
        EXPECT_NE(rx::ctl::findCommand(name.toStdString()), nullptr);
    }
    EXPECT_THAT(refusal("frobnicate"), HasSubstr("unknown command frobnicate"));
    EXPECT_EQ(rx::ctl::findCommand("frobnicate"), nullptr);
}

TEST(CommandTable, TheManPageNamesEveryCommand) {
    QFile page(QStringLiteral(RX_SOURCE_DIR "/res/rx240ctl.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    for (const QString& name : tableNames(false)) {
        SCOPED_TRACE(name.toStdString());
        // As an entry of its own: a paragraph (.TP) whose tag starts with the name in bold.
        const QRegularExpression entry("^\\.TP\n\\.B[IR]? \"?" + name + "( |\"|$)",
                                       QRegularExpression::MultilineOption);
        EXPECT_TRUE(entry.match(text).hasMatch());
    }
}

}  // namespace
