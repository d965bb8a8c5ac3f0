#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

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

TEST(Rx240ctl, ListenPrintsNoticesUntilInterrupted) {
    QProcess p;
    p.start(QStringLiteral(RX_BIN_DIR "/rx240ctl"), {"--virtual", "listen"});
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
    EXPECT_TRUE(out.contains("notice 7 value 2: Switch DPI into the second stage"));
    EXPECT_TRUE(out.contains("notice 5 value 2: Switch report rate into 500HZ\n"));
    for (const QString& line : out.split('\n'))
        EXPECT_FALSE(line.startsWith('<') || line.startsWith('>')) << line.toStdString();
}

}  // namespace
