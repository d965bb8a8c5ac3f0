// One truth for the settings: whatever changes the folder's profile while a named profile is
// current changes that profile's file in the same change, so switching away and back gives
// back what was applied; the settings from before an application's profile are kept aside and
// brought back whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "device/device_link.h"
#include "profile/config_file.h"
#include "profile/data_transaction.h"
#include "profile/factory_profile.h"
#include "profile/ini_file.h"
#include "profile/str_ini.h"
#include "profiles/folder_profile.h"
#include "profiles/named_profiles.h"
#include "profiles/profile_json.h"
#include "profiles/profile_send.h"
#include "support/files.h"
#include "support/named_profile_files.h"
#include "support/recorded_messages.h"
#include "vmouse/virtual_mouse.h"

namespace rx {
namespace {

struct InStep : ::testing::Test {
    QTemporaryDir dir;
    DataPaths paths{dir.path()};
    test::RecordedMessages messages;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        keepCurrentProfileInStep();
        test::writeFile(paths.configBin(), factoryConfigBin());
        test::writeFile(paths.strIni(), "[Setting-EN]\nItem1=Fire\n");
        test::writeFile(paths.recordIni(), "[Jump]\nItemCount=2\nItem0=A   Dn\nItem1=A   Up\n");
        test::writeNamedProfile(dir.path(), "Game", 7);
        test::writeNamedProfile(dir.path(), "Work", 2);
        ASSERT_EQ(switchNamedProfile(paths, "Game").result, ProfileSwitch::Result::Done);
    }
    void TearDown() override { DataTransaction::setCommitRule({}); }

    std::optional<ProfileFile> named(const QString& name) {
        std::string error;
        return readProfileFile(test::readFile(profileFile(paths, name)), "test", error);
    }
    ProfileFile folder() {
        FolderProfile read = readFolderProfile(paths, 0, messages);
        EXPECT_TRUE(read.profile.has_value()) << read.error.toStdString();
        return read.profile.value_or(ProfileFile{});
    }
    static void expectSame(const ProfileFile& a, const ProfileFile& b) {
        EXPECT_EQ(a.record, b.record);
        EXPECT_EQ(a.captions, b.captions);
        ASSERT_EQ(a.macros.size(), b.macros.size());
        for (size_t k = 0; k < a.macros.size(); ++k) {
            EXPECT_EQ(a.macros[k].name, b.macros[k].name);
            EXPECT_EQ(a.macros[k].events, b.macros[k].events);
        }
    }
};

// Every way the folder's profile is written: config.bin alone, the names, the macros, a whole
// profile with its mark left alone (import), a profile sent to the mouse (Apply).
TEST_F(InStep, EveryWriterOfTheFolderKeepsTheCurrentProfilesFileInStep) {
    struct Case {
        const char* what;
        std::function<void(InStep&)> write;
    };
    const Case cases[] = {
        {"config.bin",
         [](InStep& t) {
             ProfileState state;
             state.record = factoryProfileRecord();
             state.record.setReportRate(4);
             ASSERT_TRUE(SaveConfig(t.dir.path(), state, t.messages, {}, nullptr));
         }},
        {"str.ini names",
         [](InStep& t) {
             const StrIni names(t.paths.strIni(), Language::TraditionalChinese);
             ButtonCaptions captions = names.readCaptions();
             captions.modeB[2] = "開火";
             ASSERT_TRUE(names.writeCaptions(captions));
         }},
        {"record.ini macro",
         [](InStep& t) {
             const IniFile record(t.paths.recordIni());
             ASSERT_TRUE(record.replaceSection(
                 "Dash", {{"ItemCount", "2"}, {"Item0", "B   Dn"}, {"Item1", "B   Up"}}));
         }},
        {"a whole profile",
         [](InStep& t) {
             ProfileFile p = t.folder();
             p.record.setDpiLevel(0, 3);
             p.macros.pop_back();
             DataTransaction tx(t.dir.path());
             std::string error;
             ASSERT_TRUE(stageFolderProfile(tx, t.paths, p, error)) << error;
             ASSERT_TRUE(tx.commit());
         }},
        {"sent to the mouse",
         [](InStep& t) {
             VirtualMouse mouse(1);
             DeviceLink link(mouse, t.messages);
             ASSERT_TRUE(link.discover() && link.handshake());
             ProfileFile p = t.folder();
             p.record.setReportRate(8);
             p.captions[0].modeA[5] = "Sent";
             ASSERT_TRUE(sendProfileFile(link, t.paths, p, Language::English, t.messages).saved);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProfileFile before = folder();
        c.write(*this);
        const ProfileFile after = folder();
        ASSERT_NE(writeProfileFile(after), writeProfileFile(before)) << "the case changed nothing";
        const std::optional<ProfileFile> game = named("Game");
        ASSERT_TRUE(game.has_value());
        expectSame(*game, after);
        EXPECT_EQ(currentProfile(paths), "Game");
        // Away and back: what was written is what comes back.
        ASSERT_EQ(switchNamedProfile(paths, "Work").result, ProfileSwitch::Result::Done);
        ASSERT_EQ(switchNamedProfile(paths, "Game").result, ProfileSwitch::Result::Done);
        expectSame(folder(), after);
    }
    EXPECT_TRUE(messages.shown.empty());
}

// Only the current profile follows; with none current, or a change that names the profile
// itself, no profile's file is written; one that cannot follow loses the mark, not its bytes.
TEST_F(InStep, OnlyTheCurrentProfileFollowsAndOneThatCannotLosesTheMarkNotItsBytes) {
    // A switch names the profile it makes current: its file is left as written, byte for byte.
    const QByteArray handWritten = test::readFile(profileFile(paths, "Work")) + "\n\n";
    test::writeFile(profileFile(paths, "Work"), handWritten);
    ASSERT_EQ(switchNamedProfile(paths, "Work").result, ProfileSwitch::Result::Done);
    EXPECT_EQ(test::readFile(profileFile(paths, "Work")), handWritten);
    const QByteArray game = test::readFile(profileFile(paths, "Game"));

    // No profile current: the files of the named ones stay as they are.
    {
        DataTransaction tx(dir.path());
        stageCurrentProfile(tx, paths, {});
        ASSERT_TRUE(tx.commit());
    }
    ProfileState state;
    state.record = factoryProfileRecord();
    state.record.setReportRate(2);
    ASSERT_TRUE(SaveConfig(dir.path(), state, messages, {}, nullptr));
    EXPECT_EQ(test::readFile(profileFile(paths, "Work")), handWritten);
    EXPECT_EQ(test::readFile(profileFile(paths, "Game")), game);

    // A current profile whose file cannot be read: the save goes through, the file stays
    // byte for byte, and the mark no longer claims it.
    ASSERT_EQ(switchNamedProfile(paths, "Game").result, ProfileSwitch::Result::Done);
    const QByteArray broken = "{\"not\": \"a profile\"";
    test::writeFile(profileFile(paths, "Game"), broken);
    state.record.setReportRate(1);
    ASSERT_TRUE(SaveConfig(dir.path(), state, messages, {}, nullptr));
    EXPECT_EQ(test::readFile(paths.configBin()), configFileBytes(state.record, 1));
    EXPECT_EQ(test::readFile(profileFile(paths, "Game")), broken);
    EXPECT_EQ(currentProfile(paths), std::nullopt);
}

// With no profile current, an application's profile keeps what was there aside, hidden from
// the list; coming back brings it whole, with no profile marked, and drops the copy. With a
// profile current, nothing is kept aside: its own file holds it.
TEST_F(InStep, TheSettingsFromBeforeAnApplicationsProfileComeBackWhole) {
    {
        DataTransaction tx(dir.path());
        stageCurrentProfile(tx, paths, {});
        ASSERT_TRUE(tx.commit());
    }
    ProfileState state;
    state.record = factoryProfileRecord();
    state.record.setReportRate(4);
    ASSERT_TRUE(SaveConfig(dir.path(), state, messages, {}, nullptr));
    ButtonCaptions names;
    names.modeA[0] = "Mine";
    ASSERT_TRUE(StrIni(paths.strIni(), Language::English).writeCaptions(names));
    const QByteArray config = test::readFile(paths.configBin());
    const ProfileFile mine = folder();

    ASSERT_EQ(switchNamedProfile(paths, "Work", true).result, ProfileSwitch::Result::Done);
    EXPECT_TRUE(QFile::exists(beforeProfileFile(paths)));
    EXPECT_EQ(currentProfile(paths), "Work");
    std::vector<QString> listed;
    for (const NamedProfile& p : listProfiles(paths)) listed.push_back(p.name);
    EXPECT_EQ(listed, (std::vector<QString>{"Game", "Work"}));

    const ProfileSwitch back = switchToProfileFromBefore(paths);
    ASSERT_EQ(back.result, ProfileSwitch::Result::Done) << back.error;
    EXPECT_EQ(test::readFile(paths.configBin()), config);
    expectSame(folder(), mine);
    EXPECT_EQ(currentProfile(paths), std::nullopt);
    EXPECT_FALSE(QFile::exists(beforeProfileFile(paths)));
    EXPECT_EQ(switchToProfileFromBefore(paths).result, ProfileSwitch::Result::Missing);

    // A named profile current: it is what comes back, so nothing is kept aside.
    ASSERT_EQ(switchNamedProfile(paths, "Game").result, ProfileSwitch::Result::Done);
    ASSERT_EQ(switchNamedProfile(paths, "Work", true).result, ProfileSwitch::Result::Done);
    EXPECT_FALSE(QFile::exists(beforeProfileFile(paths)));
}

}  // namespace
}  // namespace rx
