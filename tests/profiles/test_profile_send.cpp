// A profile sent to the virtual mouse and saved: what the mouse got, what the folder holds, and
// which file is named when the folder did not take it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "device/apply.h"
#include "device/device_link.h"
#include "profile/config_file.h"
#include "profile/factory_profile.h"
#include "profiles/profile_json.h"
#include "profiles/profile_send.h"
#include "support/recorded_messages.h"
#include "vmouse/virtual_mouse.h"

namespace rx {
namespace {

// The link is declared after the mouse and the recorder so both exist before it is built from
// them; every test starts from the factory config.bin and a link that has already discovered the
// mouse and completed the handshake.
struct ProfileSend : ::testing::Test {
    QTemporaryDir dir;
    DataPaths paths{dir.path()};
    VirtualMouse mouse{1};
    test::RecordedMessages messages;
    DeviceLink link{mouse, messages};

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeConfig(factoryConfigBin());
        ASSERT_TRUE(link.discover());
        ASSERT_TRUE(link.handshake());
    }
    // Truncates on open, so a shorter config.bin never keeps old bytes at its end; a failed ASSERT
    // here returns only from this helper.
    void writeConfig(const QByteArray& bytes) {
        QFile f(paths.configBin());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Gives an empty array when config.bin cannot be opened, for example when a directory stands
    // in its place.
    QByteArray config() const {
        QFile f(paths.configBin());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The three caption sets differ, so the test can tell which language's names reached str.ini.
    static ProfileFile gameProfile() {
        ProfileFile p;
        p.record = factoryProfileRecord();
        p.record.setReportRate(4);
        p.record.setFunctionType(Mode::A, 3, static_cast<uint8_t>(FunctionType::Forward));
        p.captions[0].modeA[3] = "Game forward";
        p.captions[1].modeA[3] = "前进键";
        p.captions[2].modeA[3] = "前進鍵";
        return p;
    }
};

TEST_F(ProfileSend, AProfileFileReachesTheMouseAndTheFolderWithTheNamesOfTheLanguageGiven) {
    const ProfileFile p = gameProfile();
    const ProfileSent sent = sendProfileFile(link, paths, p, Language::SimplifiedChinese, messages);
    EXPECT_TRUE(sent.saved);
    EXPECT_TRUE(sent.unsaved.empty());

    const VirtualMouse::Memory m = mouse.memory();
    EXPECT_EQ(m.reportRate, 4);
    EXPECT_EQ(m.keyMatrices[0], BuildKeyMatrix(p.record, Mode::A));
    // The folder holds exactly the bytes configFileBytes builds from the record that was sent.
    EXPECT_EQ(config(), configFileBytes(p.record, 1));
    // The names written for SimplifiedChinese are those of caption set 1.
    EXPECT_EQ(StrIni(paths.strIni(), Language::SimplifiedChinese).readCaptions().modeA[3],
              "前进键");
    // Only the language given is written.
    EXPECT_NE(StrIni(paths.strIni(), Language::English).readCaptions().modeA[3], "Game forward");
}

TEST_F(ProfileSend, AFolderThatDoesNotTakeItIsNamedWhileTheMouseHasIt) {
    // A folder in config.bin's place is neither read nor replaced.
    ASSERT_TRUE(QFile::remove(paths.configBin()));
    ASSERT_TRUE(QDir().mkdir(paths.configBin()));
    const ProfileFile p = gameProfile();
    const ProfileSent sent = sendProfileFile(link, paths, p, Language::English, messages);
    EXPECT_FALSE(sent.saved);
    EXPECT_EQ(sent.unsaved, paths.configBin().toStdString() + " was not saved.");
    // The report rate reached the mouse even though the folder did not take the profile.
    EXPECT_EQ(mouse.memory().reportRate, 4);
}

// unsavedFile names the file that does not hold the given state: config.bin when its bytes differ,
// otherwise nothing of its own when only str.ini's names differ.
TEST_F(ProfileSend, TheFileNamedAfterAFailedSaveIsTheOneThatDoesNotHoldTheProfile) {
    ProfileState state;
    state.record = gameProfile().record;
    ButtonCaptions shown;
    shown.modeA[3] = "Forward";
    ButtonCaptions other;
    other.modeA[3] = "Back";
    const StrIni strIni(paths.strIni(), Language::English);
    const std::string notSaved = paths.configBin().toStdString() + " was not saved.";
    const std::string holdsIt =
        paths.configBin().toStdString() + " could not be written; it holds this profile already.";
    struct Case {
        const char* what;
        bool configHoldsIt;
        const ButtonCaptions* onDisk;  // str.ini's names; nullptr: str.ini not looked at
        std::string expected;
    };
    const Case cases[] = {
        {"config.bin holds another profile", false, nullptr, notSaved},
        {"config.bin holds another profile, str.ini these names", false, &shown, notSaved},
        {"config.bin holds it, str.ini not looked at", true, nullptr, holdsIt},
        {"config.bin holds it, str.ini these names", true, &shown, holdsIt},
        // str.ini was the one that failed, and said so itself.
        {"config.bin holds it, str.ini other names", true, &other, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The config.bin bytes either match the state's record or are the factory bytes.
        writeConfig(c.configHoldsIt ? configFileBytes(state.record, 1) : factoryConfigBin());
        // str.ini is rewritten only in the cases that look at it.
        if (c.onDisk) {
            ASSERT_TRUE(strIni.writeCaptions(*c.onDisk));
        }
        // With str.ini and the shown names passed, str.ini is compared too; without them only
        // config.bin is checked, as in the cases whose onDisk is nullptr.
        EXPECT_EQ(c.onDisk ? unsavedFile(paths, state, &strIni, &shown) : unsavedFile(paths, state),
                  c.expected);
    }
}

}  // namespace
}  // namespace rx
