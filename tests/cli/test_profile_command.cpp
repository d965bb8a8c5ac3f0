// rx240ctl profile: named profiles saved, listed, switched, renamed and deleted, the folder's
// files all or nothing.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cerrno>
#include <map>

#include "profile/data_transaction.h"
#include "profile/folder_lock.h"
#include "support/cli_run.h"
#include "support/data_folder.h"

namespace {

using rx::test::CtlRun;
using rx::test::DataFolder;

struct Profiles : DataFolder {
    Profiles() { write("record.ini", rx::test::kSampleRecordIni); }
    // What the folder holds, as export sees it.
    QString exported() const { return run({"export", "-"}).out; }
    std::array<QByteArray, 4> files() const {
        return {read("config.bin"), read("str.ini"), read("record.ini"), read("current-profile")};
    }
    QJsonObject list() const {
        const CtlRun r = run({"profile", "list", "--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }
    QStringList names() const {
        QStringList out;
        for (const QJsonValue& p : list()["profiles"].toArray())
            out << p.toObject()["name"].toString();
        return out;
    }
    void ok(const QStringList& args, const QStringList& global = {}) const {
        const CtlRun r = run(args, global);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
};

TEST(ProfileCommand, SavedListedSwitchedRenamedAndDeleted) {
    Profiles f;
    EXPECT_TRUE(f.run({"profile", "list"}).out.contains("no named profiles"));
    f.ok({"profile", "save", "Office"});
    const QString office = f.exported();
    // Changes made while a profile is current are that profile's.
    f.ok({"profile", "save", "Game Night"});
    f.ok({"set", "report-rate", "500"});
    f.ok({"macro", "new", "Reload"});
    const QString game = f.exported();
    ASSERT_NE(office, game);
    EXPECT_EQ(f.names(), (QStringList{"Game Night", "Office"}));
    EXPECT_EQ(f.list()["current"].toString(), "Game Night");

    // Switching brings back all of it: the record, the names, the macros.
    f.ok({"profile", "switch", "Office"});
    EXPECT_EQ(f.exported(), office);
    EXPECT_EQ(f.list()["current"].toString(), "Office");
    const CtlRun plain = f.run({"profile", "list"});
    EXPECT_EQ(plain.out, "  Game Night\n* Office\n");
    f.ok({"profile", "switch", "Game Night"});
    EXPECT_EQ(f.exported(), game);

    // Renaming carries the mark; never over another profile.
    f.ok({"profile", "rename", "Game Night", "Game"});
    EXPECT_EQ(f.list()["current"].toString(), "Game");
    const auto before = f.files();
    CtlRun r = f.run({"profile", "rename", "Office", "Game"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains("there is a profile 'Game' already")) << r.err.toStdString();
    EXPECT_EQ(f.names(), (QStringList{"Game", "Office"}));
    EXPECT_EQ(f.files(), before);

    // A profile that is not there changes nothing.
    for (const QStringList& args :
         {QStringList{"profile", "switch", "Work"}, QStringList{"profile", "delete", "Work"},
          QStringList{"profile", "rename", "Work", "Home"}}) {
        r = f.run(args);
        EXPECT_EQ(r.exitCode, 3) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("there is no profile 'Work'")) << r.err.toStdString();
        EXPECT_EQ(f.files(), before);
    }

    // Deleting the current one takes the mark with it; the current files stay.
    f.ok({"profile", "delete", "Game"});
    EXPECT_EQ(f.names(), QStringList{"Office"});
    EXPECT_TRUE(f.list()["current"].isNull());
    EXPECT_EQ(f.exported(), game);
}

// Every file of the folder and its folders, as bytes.
using Snapshot = std::map<QString, QByteArray>;
Snapshot take(const Profiles& f) {
    Snapshot files;
    QDirIterator it(f.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = rx::test::readFile(path);
    }
    return files;
}
void restore(Profiles& f, const Snapshot& files) {
    QDirIterator it(f.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) QFile::remove(it.next());
    for (const auto& [path, bytes] : files) rx::test::writeFile(path, bytes);
}

// Every change a profile command makes is one change of the folder: a failure at any of its
// steps leaves, once the next run has finished what was cut short, all of the old state or all
// of the new one (the three files, the mark and the profiles there are), never a mix.
TEST(ProfileCommand, EveryChangeIsAllOrNothing) {
    struct Case {
        const char* what;
        QStringList args;
    };
    const Case cases[] = {
        {"switch", {"profile", "switch", "Quiet"}},
        {"save", {"profile", "save", "Quiet"}},
        {"save as new", {"profile", "save", "Third"}},
        {"rename the current one", {"profile", "rename", "Loud", "Louder"}},
        {"delete the current one", {"profile", "delete", "Loud"}},
    };
    static int failAt = 0;
    static int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profiles f;
        f.ok({"profile", "save", "Quiet"});
        f.ok({"set", "lighting", "neon"});
        f.ok({"macro", "new", "Extra"});
        f.ok({"profile", "save", "Loud"});
        const auto state = [&] {
            return std::make_pair(f.files(),
                                  f.names().join('|') + " " + f.list()["current"].toString());
        };
        const auto before = state();
        const Snapshot snapshot = take(f);
        int refused = 0;
        bool finished = false;
        std::vector<decltype(state())> seen;
        for (failAt = 1; failAt <= 60; ++failAt) {
            step = 0;
            rx::DataTransaction::setFaultHookForTests([] { return ++step == failAt ? EIO : 0; });
            const CtlRun r = f.run(c.args);
            rx::DataTransaction::setFaultHookForTests(nullptr);
            if (r.exitCode == 0 && step < failAt) {
                finished = true;  // no step left to fail: this run made the change
                break;
            }
            ++refused;
            seen.push_back(state());  // the next runs finish what was cut short first
            restore(f, snapshot);     // back to the old state for the next round
            ASSERT_EQ(state(), before) << "step " << failAt;
        }
        EXPECT_GE(refused, 3);
        ASSERT_TRUE(finished);
        const auto after = state();
        EXPECT_NE(after, before);
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_TRUE(seen[i] == before || seen[i] == after) << "failed at step " << i + 1;
    }
}

TEST(ProfileCommand, ASwitchSendsToAConnectedMouseOnly) {
    Profiles f;
    f.ok({"set", "report-rate", "250"});
    f.ok({"profile", "save", "Slow"});
    f.ok({"set", "report-rate", "1000"});
    CtlRun r = f.run({"profile", "switch", "Slow"}, {"--virtual-mouse"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("applied the profile of")) << r.out.toStdString();
    {
        QTemporaryDir noDevices;
        const rx::test::ScopedEnv sysfs("RX240_SYSFS_ROOT", noDevices.path().toUtf8());
        const rx::test::ScopedEnv dev("RX240_DEV_ROOT", noDevices.path().toUtf8());
        r = f.run({"profile", "switch", "Slow"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("the mouse is not connected")) << r.out.toStdString();
    }
    // Beside the configurator, which would save its own over it: refused unless forced.
    rx::ConfiguratorPresence presence;
    ASSERT_TRUE(presence.claim(f.path()));
    const auto before = f.files();
    r = f.run({"profile", "switch", "Slow"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(f.files(), before);
    r = f.run({"profile", "switch", "Slow"}, {"--force"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST(ProfileCommand, ApplicationsNameTheProfileTheirWindowsMakeCurrent) {
    Profiles f;
    f.ok({"profile", "save", "Game"});
    f.ok({"profile", "save", "Paint"});
    EXPECT_EQ(f.run({"profile", "apps", "Game", "SuperTuxKart", "steam_app_570"}).out,
              "SuperTuxKart, steam_app_570 make 'Game' current\n");
    EXPECT_EQ(f.run({"profile", "apps", "Paint", "gimp"}).out, "gimp makes 'Paint' current\n");
    EXPECT_EQ(f.run({"profile", "list"}).out,
              "  Game  (SuperTuxKart, steam_app_570)\n* Paint  (gimp)\n");
    const QJsonArray listed = f.list()["profiles"].toArray();
    EXPECT_EQ(listed[0].toObject()["applications"].toArray(),
              (QJsonArray{"SuperTuxKart", "steam_app_570"}));
    // An application named again moves to the profile that names it last.
    f.ok({"profile", "apps", "Paint", "gimp", "STEAM_APP_570"});
    EXPECT_EQ(f.list()["profiles"].toArray()[0].toObject()["applications"].toArray(),
              QJsonArray{"SuperTuxKart"});
    // A rename takes them along, a delete takes them away, none clears them.
    f.ok({"profile", "rename", "Game", "Games"});
    EXPECT_EQ(f.run({"profile", "list"}).out,
              "  Games  (SuperTuxKart)\n* Paint  (gimp, STEAM_APP_570)\n");
    f.ok({"profile", "delete", "Games"});
    f.ok({"profile", "apps", "Paint"});
    EXPECT_EQ(f.run({"profile", "list"}).out, "* Paint\n");
    EXPECT_FALSE(f.exists("profiles/applications"));
    // Refused: an unknown profile, a name with a space.
    EXPECT_EQ(f.run({"profile", "apps", "Nope", "gimp"}).exitCode, 3);
    EXPECT_EQ(f.run({"profile", "apps", "Paint", "two words"}).exitCode, 2);
    EXPECT_EQ(f.run({"profile", "apps"}).exitCode, 2);
}

TEST(ProfileCommand, UsageErrorsChangeNothing) {
    Profiles f;
    const auto before = f.files();
    const QStringList bad[] = {
        {"profile"},
        {"profile", "copy", "A"},
        {"profile", "save"},
        {"profile", "save", ""},
        {"profile", "save", ".hidden"},
        {"profile", "save", "a/b"},
        {"profile", "save", " lead"},
        {"profile", "save", QString(65, 'x')},
        {"profile", "save", "tab\there"},
        {"profile", "switch", "../config"},
        {"profile", "rename", "A"},
        {"profile", "list", "extra"},
        {"profile", "save", "A", "--json"},
    };
    for (const QStringList& args : bad) {
        const CtlRun r = f.run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join('|').toStdString();
        // One line that says what is wrong, not the whole --help after it.
        EXPECT_TRUE(r.err.startsWith("rx240ctl: ")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    EXPECT_EQ(f.files(), before);
    EXPECT_FALSE(f.exists("profiles"));
    // The longest name and one in Chinese are fine.
    f.ok({"profile", "save", QString(64, 'x')});
    f.ok({"profile", "save", "游戏 配置"});
    EXPECT_EQ(f.names(), (QStringList{QString(64, 'x'), "游戏 配置"}));
    EXPECT_EQ(f.run({"complete", "profiles"}).out, QString(64, 'x') + "\n游戏 配置\n");
}

}  // namespace
