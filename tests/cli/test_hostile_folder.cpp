// rx240ctl run as root on a folder another user owns, with links and files that user planted:
// no link of theirs is followed, for reading or writing, folders as files; what is created
// there is theirs; recovery stays in the folder; a file that cannot be read is not replaced.
// And names from files and the command line print escaped, whatever they hold. Every target
// is a decoy in a temporary folder of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "profile/factory_profile.h"
#include "profiles/named_profiles.h"
#include "profiles/profile_json.h"
#include "support/data_folder.h"
#include "support/files.h"
#include "support/named_profile_files.h"
#include "support/unprivileged.h"

namespace rx {
namespace {

using test::DataFolder;
using test::kNobody;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

uid_t ownerOf(const QString& path) {
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

// What a folder holds, names and bytes, to tell that nothing in it changed.
QStringList contents(const QString& folder) {
    QStringList out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        out << f.fileName() + "=" + QString::fromLatin1(test::readFile(f.filePath()).toHex());
    return out;
}

// A folder of user "nobody", and decoys of root's own outside it.
bool asRoot() {
    return ::geteuid() == 0;
}

struct Hostile : DataFolder {
    QTemporaryDir decoys;

    Hostile() {
        test::writeNamedProfile(path(), "Game", 7);
        giveAway(path());
        for (const QFileInfo& f :
             QDir(path()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            giveAway(f.filePath());
        for (const QFileInfo& f : QDir(path() + "/profiles").entryInfoList(QDir::Files))
            giveAway(f.filePath());
        QDir().mkpath(decoy("rootonly"));
        ::chmod(encoded(decoy("rootonly")).constData(), 0700);
        test::writeNamedProfile(decoy(""), "secret", 3);
        QFile::rename(decoy("profiles/secret.json"), decoy("rootonly/secret.json"));
        test::writeFile(decoy("rootonly/applications"), "secretapp\tsecret\n");
        test::writeFile(decoy("secret.ini"),
                        "[TopSecret]\nItemCount=2\nItem0=A   Dn\nItem1=A   Up\n");
        ::chmod(encoded(decoy("secret.ini")).constData(), 0600);
    }
    // As root; otherwise the folder stays the test's own.
    static void giveAway(const QString& path) {
        if (::geteuid() != 0) return;
        ASSERT_EQ(::lchown(encoded(path).constData(), kNobody, kNobody), 0) << path.toStdString();
    }
    QString decoy(const QString& name) const { return decoys.filePath(name); }
    // A link of the folder's owner at name, to target.
    void plant(const QString& name, const QString& target) {
        QFile::remove(dir.filePath(name));
        QDir(dir.filePath(name)).removeRecursively();
        ASSERT_EQ(::symlink(encoded(target).constData(), encoded(dir.filePath(name)).constData()),
                  0);
        giveAway(dir.filePath(name));
    }
};

// A link to a folder is refused as a link to a file is, whatever the command does with it.
TEST(HostileFolder, AProfilesFolderLinkOfTheOwnersIsNotFollowedByRoot) {
    if (!asRoot()) GTEST_SKIP() << "only root follows no link of another user's";
    const std::vector<QStringList> commands = {
        {"profile", "list"},
        {"profile", "list", "--json"},
        {"profile", "save", "New"},
        {"profile", "delete", "secret"},
        {"profile", "rename", "secret", "other"},
        {"profile", "apps", "secret", "someapp"},
        {"profile", "switch", "secret"},
        {"complete", "profiles"},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        Hostile f;
        f.plant("profiles", f.decoy("rootonly"));
        const QStringList before = contents(f.decoy("rootonly"));
        const QByteArray config = f.read("config.bin");
        const test::CtlRun r = f.run(command);
        EXPECT_FALSE(r.out.contains("secret")) << r.out.toStdString();
        if (command[0] == "profile") {
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(r.err.contains("symbolic link")) << r.err.toStdString();
        }
        EXPECT_EQ(contents(f.decoy("rootonly")), before);
        EXPECT_EQ(f.read("config.bin"), config);
    }
}

// Reading follows the rule writing follows: a file linked to something only root may read is
// neither shown nor copied into the user's folder.
TEST(HostileFolder, RootReadsThroughNoLinkOfTheOwners) {
    if (!asRoot()) GTEST_SKIP() << "only root follows no link of another user's";
    struct Case {
        const char* link;
        const char* target;
        QStringList command;
    };
    const Case cases[] = {
        {"record.ini", "secret.ini", {"show"}},
        {"record.ini", "secret.ini", {"export", "-"}},
        {"record.ini", "secret.ini", {"profile", "save", "Copy"}},
        {"profiles/b.json", "rootonly/secret.json", {"profile", "switch", "b"}},
        {"config.bin", "secret.ini", {"show"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.join(' ').toStdString());
        Hostile f;
        f.plant(c.link, f.decoy(c.target));
        const QByteArray config = f.read("config.bin");
        const test::CtlRun r = f.run(c.command);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_FALSE(r.out.contains("TopSecret")) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains("symbolic link")) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(f.dir.filePath("profiles/Copy.json")));
        EXPECT_EQ(f.read("config.bin"), config);
        // Left where it is, not moved aside as an unusable file.
        EXPECT_TRUE(QFileInfo(f.dir.filePath(c.link)).isSymLink());
        EXPECT_EQ(test::readFile(f.decoy("secret.ini")).left(11), "[TopSecret]");
    }
    // A data folder that is the owner's link to a folder of root's: nothing in it is read,
    // written or moved aside.
    Hostile f;
    QDir().mkpath(f.decoy("rootonly"));
    test::writeFile(f.decoy("rootonly/config.bin"), f.read("config.bin"));
    f.plant("data", f.decoy("rootonly"));
    const QStringList before = contents(f.decoy("rootonly"));
    for (const QStringList& command :
         std::vector<QStringList>{{"show"}, {"set", "report-rate", "500"}}) {
        const test::CtlRun r =
            test::rx240ctl(QStringList{"--data-dir", f.dir.filePath("data")} + command);
        EXPECT_NE(r.exitCode, 0) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains("symbolic link")) << r.err.toStdString();
    }
    EXPECT_EQ(contents(f.decoy("rootonly")), before);
}

// What root creates in the user's folder is the user's: the named profiles folder, a profile,
// the mark, record.ini, a renamed profile.
TEST(HostileFolder, WhatRootCreatesInTheUsersFolderIsTheUsers) {
    if (!asRoot()) GTEST_SKIP() << "needs root";
    Hostile f;
    QDir(f.dir.filePath("profiles")).removeRecursively();
    QFile::remove(f.dir.filePath("current-profile"));
    ASSERT_EQ(f.run({"profile", "save", "New"}).exitCode, 0);
    ASSERT_EQ(f.run({"macro", "new", "Jump"}).exitCode, 0);
    ASSERT_EQ(f.run({"profile", "save", "Other"}).exitCode, 0);
    ASSERT_EQ(f.run({"profile", "rename", "New", "Renamed"}).exitCode, 0);
    for (const char* name : {"profiles", "profiles/Renamed.json", "profiles/Other.json",
                             "current-profile", "record.ini", "config.bin"})
        EXPECT_EQ(ownerOf(f.dir.filePath(name)), kNobody) << name;
    // The owner goes on working in it.
    const QString folder = f.path();
    EXPECT_EQ(test::runUnprivileged([&] {
                  return test::rx240ctl({"--data-dir", folder, "profile", "save", "Mine"}).exitCode;
              }),
              0);
}

// A journal names a temporary outside the folder that no link of the folder leads to: recovery
// leaves it and its neighbour alone.
TEST(HostileFolder, RecoveryActsOnlyWithinTheFolder) {
    Hostile f;
    test::writeFile(f.decoy("victim"), "old");
    test::writeFile(f.decoy(".victim.rx240-tmp"), "planted");
    const QByteArray temp = encoded(f.decoy(".victim.rx240-tmp")).toPercentEncoding("/.-_");
    test::writeFile(f.dir.filePath(".rx240-journal"), "rx240-journal 1\nR " + temp + "\nend 1\n");
    f.run({"show"});
    EXPECT_EQ(test::readFile(f.decoy("victim")), "old");
    EXPECT_EQ(test::readFile(f.decoy(".victim.rx240-tmp")), "planted");
}

// An applications file too big to read is said to be so and never replaced.
TEST(HostileFolder, AnApplicationsFileThatCannotBeReadIsNotReplaced) {
    Hostile f;
    QByteArray rules;
    for (int i = 0; rules.size() <= 300 * 1024; ++i)
        rules += "app" + QByteArray::number(i) + "\tGame\n";
    test::writeFile(f.dir.filePath("profiles/applications"), rules);
    const test::CtlRun list = f.run({"profile", "list"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(list.err.contains("cannot be read")) << list.err.toStdString();
    for (const QStringList& command :
         std::vector<QStringList>{{"profile", "apps", "Game", "newapp"},
                                  {"profile", "rename", "Game", "Play"},
                                  {"profile", "delete", "Game"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const test::CtlRun r = f.run(command);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(r.err.contains("cannot be read")) << r.err.toStdString();
        EXPECT_EQ(test::readFile(f.dir.filePath("profiles/applications")), rules);
        EXPECT_TRUE(QFile::exists(f.dir.filePath("profiles/Game.json")));
    }
}

// What switch and import refuse, save and export do not write, with the same words.
TEST(HostileFolder, SaveAndExportWriteNothingThatSwitchAndImportRefuse) {
    const QByteArray names[] = {"#hash", QByteArray(32, 'L'), "bell\x07"};
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        DataFolder f;
        f.write("record.ini", "[" + name + "]\nItemCount=2\nItem0=A   Dn\nItem1=A   Up\n");
        const test::CtlRun save = f.run({"profile", "save", "p"});
        EXPECT_EQ(save.exitCode, 2) << save.err.toStdString();
        EXPECT_FALSE(QFile::exists(f.dir.filePath("profiles/p.json")));
        const test::CtlRun exported = f.run({"export", f.dir.filePath("out.json")});
        EXPECT_EQ(exported.exitCode, 2) << exported.err.toStdString();
        EXPECT_FALSE(QFile::exists(f.dir.filePath("out.json")));
        EXPECT_TRUE(save.err.contains("macro")) << save.err.toStdString();
    }
}

// Names from files and from the command line print escaped: no terminal control, no reordering.
TEST(HostileFolder, NamesPrintEscapedWhereverTheyComeFrom) {
    const QString rtl = QStringLiteral("rtl\u202eevil");
    const QString esc = QStringLiteral("\x1b[31mred");
    struct Case {
        const char* what;
        QStringList command;
        const char* escaped;
    };
    DataFolder f;
    test::writeNamedProfile(f.path(), rtl, 2);
    f.write("record.ini", "[Evil\u202eLive]\nItemCount=2\nItem0=A   Dn\nItem1=A   Up\n");
    // The switch below replaces record.ini: the macro names are looked at first.
    const Case cases[] = {
        {"macro names accepted", {"set", "button", "3", "macro", "none"}, "\\u202e"},
        {"profile list", {"profile", "list"}, "\\u202e"},
        {"complete profiles", {"complete", "profiles"}, "\\u202e"},
        {"switch to it", {"profile", "switch", rtl}, "\\u202e"},
        {"switch to a name typed", {"profile", "switch", esc}, "\\u001b"},
        {"apps typed", {"profile", "apps", rtl, esc}, "\\u001b"},
        {"import a file typed", {"import", "/nonexistent/" + esc + ".json"}, "\\u001b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::CtlRun r = f.run(c.command);
        const QString all = r.out + r.err;
        EXPECT_TRUE(all.contains(c.escaped)) << all.toStdString();
        for (const QChar ch : all)
            EXPECT_TRUE(
                ch == '\n' || ch == '\t' ||
                (ch.category() != QChar::Other_Control && ch.category() != QChar::Other_Format))
                << "U+" << std::hex << int(ch.unicode()) << " in " << all.toStdString();
    }
    const test::CtlRun dataDir = test::rx240ctl({"--data-dir", "/nonexistent/" + esc, "show"});
    EXPECT_TRUE(dataDir.err.contains("\\u001b")) << dataDir.err.toStdString();
    EXPECT_FALSE(dataDir.err.contains(QChar(0x1b)));
}

// One answer for each odd thing in the profiles folder, said once: a profile that is a link of
// our own is a profile for every command; a FIFO in a profile's place is no profile for any.
TEST(HostileFolder, OddFilesGetOneAnswerSaidOnce) {
    {
        DataFolder f;
        test::writeNamedProfile(f.path(), "Game", 7);
        QFile::rename(f.dir.filePath("profiles/Game.json"), f.dir.filePath("kept.json"));
        ASSERT_EQ(
            ::symlink("../kept.json", encoded(f.dir.filePath("profiles/Linked.json")).constData()),
            0);
        EXPECT_TRUE(f.run({"profile", "list"}).out.contains("Linked"));
        EXPECT_EQ(f.run({"profile", "switch", "Linked"}).exitCode, 0);
        EXPECT_EQ(f.run({"profile", "rename", "Linked", "Moved"}).exitCode, 0);
        EXPECT_TRUE(QFileInfo(f.dir.filePath("profiles/Moved.json")).isFile());
        EXPECT_EQ(f.run({"profile", "delete", "Moved"}).exitCode, 0);
        EXPECT_FALSE(QFile::exists(f.dir.filePath("profiles/Moved.json")));
        // Only the link went.
        EXPECT_TRUE(QFile::exists(f.dir.filePath("kept.json")));
    }
    DataFolder f;
    test::writeNamedProfile(f.path(), "Game", 7);
    ASSERT_EQ(::mkfifo(encoded(f.dir.filePath("profiles/pipe.json")).constData(), 0600), 0);
    for (const QStringList& command :
         std::vector<QStringList>{{"profile", "rename", "Game", "pipe"},
                                  {"profile", "rename", "pipe", "other"},
                                  {"profile", "delete", "pipe"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const test::CtlRun r = f.run(command);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(r.err.contains("is a FIFO, not a regular file")) << r.err.toStdString();
        EXPECT_EQ(r.err.count("nothing was"), 1) << r.err.toStdString();
    }
    // A change the folder refuses says that nothing was done once.
    ASSERT_EQ(::mkfifo(encoded(f.dir.filePath("current-profile")).constData(), 0600), 0);
    const test::CtlRun r = f.run({"profile", "save", "Other"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err.count("nothing was"), 1) << r.err.toStdString();
}

// A profiles folder its owner cannot write is named as itself, not as the folder above it.
TEST(HostileFolder, AFolderThatCannotBeWrittenIsNamed) {
    if (!asRoot()) GTEST_SKIP() << "needs root to hand the folder to another user";
    Hostile f;
    ASSERT_EQ(::chmod(encoded(f.dir.filePath("profiles")).constData(), 0555), 0);
    const QString folder = f.path();
    EXPECT_EQ(
        test::runUnprivileged([&] {
            const test::CtlRun r = test::rx240ctl({"--data-dir", folder, "profile", "save", "X"});
            const QString named = "the folder " + folder + "/profiles cannot be written";
            return r.exitCode == 3 && r.err.contains(named) ? 0 : 1;
        }),
        0);
}

}  // namespace
}  // namespace rx
