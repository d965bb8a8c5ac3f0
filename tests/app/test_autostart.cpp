// The user's autostart entry: written, recognised, switched off by the desktop, removed.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/autostart.h"

namespace rx {
namespace {

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(Autostart, TheEntryIsWrittenAndRemoved) {
    QTemporaryDir dir;
    const QString entry = dir.filePath("config/autostart/example.rx240.configurator.desktop");
    EXPECT_FALSE(autostartEnabled(entry));
    QString error;
    ASSERT_TRUE(setAutostart(true, "/usr/bin/rx240", entry, &error)) << error.toStdString();
    EXPECT_TRUE(autostartEnabled(entry));
    const QString text = readText(entry);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=/usr/bin/rx240\n"));

    // Switched off by the desktop's own settings: the file stays but does not count.
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("Hidden=true\n");
    f.close();
    EXPECT_FALSE(autostartEnabled(entry));

    ASSERT_TRUE(setAutostart(false, "/usr/bin/rx240", entry, &error));
    EXPECT_FALSE(QFile::exists(entry));
    // Removing what is not there is no failure.
    EXPECT_TRUE(setAutostart(false, "/usr/bin/rx240", entry, &error));
}

TEST(Autostart, AProgramPathIsQuotedAsDesktopEntriesWantIt) {
    struct Case {
        const char* program;
        const char* exec;
    };
    for (const Case c :
         {Case{"/usr/bin/rx240", "/usr/bin/rx240"}, Case{"/home/a b/rx240", "\"/home/a b/rx240\""},
          Case{"/opt/$x/rx240", "\"/opt/\\$x/rx240\""},
          Case{"/opt/q\"x/rx240", "\"/opt/q\\\"x/rx240\""}})
        EXPECT_EQ(execQuoted(c.program), c.exec) << c.program;
    // In the file a backslash is doubled once more.
    QTemporaryDir dir;
    const QString entry = dir.filePath("a.desktop");
    ASSERT_TRUE(setAutostart(true, "/opt/$x/rx240", entry));
    EXPECT_TRUE(readText(entry).contains("\nExec=\"/opt/\\\\$x/rx240\"\n"))
        << readText(entry).toStdString();
}

// A copy started with the desktop uses the data folder this one was started with.
TEST(Autostart, TheDataFolderGoesIntoTheExecLine) {
    QTemporaryDir dir;
    const QString entry = dir.filePath("a.desktop");
    EXPECT_TRUE(autostartArguments({}).isEmpty());
    const QStringList arguments = autostartArguments(dir.filePath("my mouse"));
    ASSERT_EQ(arguments, QStringList({"--data-dir", dir.filePath("my mouse")}));
    ASSERT_TRUE(setAutostart(true, "/usr/bin/rx240", entry, nullptr, arguments));
    const QString expected =
        "\nExec=/usr/bin/rx240 --data-dir \"" + dir.filePath("my mouse") + "\"\n";
    EXPECT_TRUE(readText(entry).contains(expected)) << readText(entry).toStdString();
    // A relative folder is made absolute: the desktop starts the copy elsewhere.
    const QStringList relative = autostartArguments("rel");
    ASSERT_EQ(relative.size(), 2);
    EXPECT_TRUE(QFileInfo(relative[1]).isAbsolute());
    EXPECT_TRUE(relative[1].endsWith("/rel"));
}

TEST(Autostart, AFolderInTheWayIsAFailureWithAReason) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(setAutostart(true, "/usr/bin/rx240", dir.filePath("autostart/x.desktop"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(autostartEnabled(dir.filePath("autostart/x.desktop")));
}

}  // namespace
}  // namespace rx
