/*
 * Tests the str.ini caption key scheme and how StrIni reads and writes captions and skin colours
 * per language. It also covers colour text parsing, the first-run caption reset, and where
 * DataPaths places the data files. The fixture gives each test a fresh temporary folder, so every
 * test starts without a str.ini. StrIni keeps one settings section per language beside a shared
 * skins section. Several tests read the raw file with IniFile to pin the exact section and key
 * names.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "profile/data_paths.h"
#include "profile/ini_file.h"
#include "profile/str_ini.h"

namespace rx {
namespace {

// Mode 0, slot s maps to "Item" followed by s+1, so slot 11 gives "Item12". Mode 1 appends a "3":
// slot 0 gives "Item13", slot 1 "Item23" and slot 11 "Item123". A slot outside 0 to 11 or any
// other mode gives an empty key.
TEST(StrIni, CaptionKeys) {
    struct Case {
        int mode;
        int slot;
        const char* key;
    };
    const Case cases[] = {
        {0, 0, "Item1"},    {0, 11, "Item12"}, {1, 0, "Item13"}, {1, 1, "Item23"},
        {1, 11, "Item123"}, {0, 12, ""},       {1, -1, ""},      {2, 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(captionKey(c.mode, c.slot), c.key);
}

class StrIniTest : public ::testing::Test {
  protected:
    // The file lives inside the temporary folder, which is removed together with the fixture.
    QString path() const { return dir.filePath("str.ini"); }
    QTemporaryDir dir;
};

// Reading a missing file yields empty captions and zero colours, and it must not create the file.
TEST_F(StrIniTest, MissingFileGivesEmptyCaptionsAndBlackText) {
    const StrIni str(path(), Language::English);
    const ButtonCaptions captions = str.readCaptions();
    for (const QString& c : captions.modeA) EXPECT_TRUE(c.isEmpty());
    for (const QString& c : captions.modeB) EXPECT_TRUE(c.isEmpty());
    const SkinSettings skins = str.readSkins();
    EXPECT_TRUE(skins.skinName.isEmpty());
    EXPECT_EQ(skins.red + skins.green + skins.blue, 0);
    EXPECT_FALSE(QFile::exists(path()));
}

// Two languages writing to the same file each keep their own section. One language's write leaves
// the other's captions intact.
TEST_F(StrIniTest, EachLanguageKeepsItsOwnCaptions) {
    ButtonCaptions en;
    ButtonCaptions cht;
    for (size_t i = 0; i < kCaptionSlots; ++i) {
        en.modeA[i] = QStringLiteral("A%1").arg(i);
        en.modeB[i] = QStringLiteral("B%1").arg(i);
        cht.modeA[i] = QStringLiteral("甲%1").arg(i);
    }
    ASSERT_TRUE(StrIni(path(), Language::English).writeCaptions(en));
    ASSERT_TRUE(StrIni(path(), Language::TraditionalChinese).writeCaptions(cht));

    const ButtonCaptions back = StrIni(path(), Language::English).readCaptions();
    EXPECT_EQ(back.modeA, en.modeA);
    EXPECT_EQ(back.modeB, en.modeB);
    EXPECT_EQ(StrIni(path(), Language::TraditionalChinese).readCaptions().modeA, cht.modeA);
    // Mode B's slot 2 is "Item33", not "Item3".
    const IniFile ini(path());
    // Checks the raw keys, so a mix-up between "Item3" and "Item33" cannot hide behind a matching
    // read and write.
    EXPECT_EQ(ini.readString("Setting-EN", "Item33"), "B2");
    EXPECT_EQ(ini.readString("Setting-EN", "Item3"), "A2");
    // The sections appear in the order the languages first wrote.
    EXPECT_EQ(ini.sectionNames(), QStringList({"Setting-EN", "Setting-CHT"}));
}

TEST_F(StrIniTest, SkinsRoundTripAndColourParsing) {
    const StrIni str(path(), Language::English);
    // The fields are the skin name followed by the red, green and blue components.
    ASSERT_TRUE(str.writeSkins({QStringLiteral("Dark Blue"), 255, 0, 17}));
    ASSERT_TRUE(str.writeCaptions({}));  // captions do not disturb the Skins section
    const SkinSettings back = str.readSkins();
    EXPECT_EQ(back.skinName, "Dark Blue");
    EXPECT_EQ(back.red, 255);
    EXPECT_EQ(back.green, 0);
    EXPECT_EQ(back.blue, 17);
    // Colours are stored as decimal text under keys such as RColor in the "skins" section.
    EXPECT_EQ(IniFile(path()).readString("skins", "RColor"), "255");

    struct Case {
        const char* text;
        int value;
    };
    // The parsed number is reduced to its low byte: "300" gives 300 - 256 = 44, and "-1" gives
    // 255. A leading blank is accepted, while empty or non-numeric text gives 0.
    const Case cases[] = {{"", 0}, {"12", 12}, {"300", 44}, {"abc", 0}, {" 7", 7}, {"-1", 255}};
    for (const Case& c : cases) EXPECT_EQ(colourComponentFromText(c.text), c.value) << c.text;
}

TEST_F(StrIniTest, ReadsAStrIniWrittenOnAChineseSystem) {
    // The file is copied from test data rather than written by StrIni. This checks that reading
    // decodes that file's own bytes into the expected Chinese strings.
    ASSERT_TRUE(QFile::copy(QStringLiteral(RX_TEST_DATA "/ini/str_gbk.ini"), path()));
    const StrIni str(path(), Language::SimplifiedChinese);
    const ButtonCaptions captions = str.readCaptions();
    EXPECT_EQ(captions.modeA[0], QStringLiteral("左键"));
    EXPECT_EQ(captions.modeB[0], QStringLiteral("右键"));
    const SkinSettings skins = str.readSkins();
    EXPECT_EQ(skins.skinName, QStringLiteral("默认"));
    EXPECT_EQ(skins.red, 255);
    EXPECT_EQ(skins.green, 128);
}

// Slots 0 to 7 of both modes get the same eight interface texts in the given language. Slots from
// 8 on keep their earlier captions.
TEST(StrIni, FirstRunResetTouchesSlotsOneToEightOnly) {
    ButtonCaptions captions;
    for (size_t i = 0; i < kCaptionSlots; ++i) {
        captions.modeA[i] = QStringLiteral("old A%1").arg(i);
        captions.modeB[i] = QStringLiteral("old B%1").arg(i);
    }
    resetCaptionsForFirstRun(captions, UiTexts(Language::SimplifiedChinese));
    const char* expected[8] = {"左键",       "右键",         "中键",     "前进方向键",
                               "后退方向键", "RGB打开/关闭", "DPI Loop", "按键关闭"};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(captions.modeA[i], QString::fromUtf8(expected[i])) << i;
        EXPECT_EQ(captions.modeB[i], QString::fromUtf8(expected[i])) << i;
    }
    for (size_t i = 8; i < kCaptionSlots; ++i) {
        EXPECT_EQ(captions.modeA[i], QStringLiteral("old A%1").arg(i));
        EXPECT_EQ(captions.modeB[i], QStringLiteral("old B%1").arg(i));
    }
}

// The folder is always the executable's directory, whatever the file is called, and ".." is
// resolved. skinFolder with an empty name gives the Skins folder itself.
TEST(DataPaths, FilesLiveBesideTheExecutableWhateverItsName) {
    for (const char* exe : {"/opt/rx/ZIZIRED240.exe", "/opt/rx/rx240-configurator",
                            "/opt/rx/rx240.exe", "/opt/rx/../rx/renamed"}) {
        const DataPaths paths = DataPaths::forExecutable(exe);
        EXPECT_EQ(paths.folder(), "/opt/rx") << exe;
        EXPECT_EQ(paths.configBin(), "/opt/rx/config.bin");
        EXPECT_EQ(paths.strIni(), "/opt/rx/str.ini");
        EXPECT_EQ(paths.recordIni(), "/opt/rx/record.ini");
        EXPECT_EQ(paths.skinFolder("Blue"), "/opt/rx/Skins/Blue");
        EXPECT_EQ(paths.skinFolder(""), "/opt/rx/Skins");
        // The config file must never land on the executable's own path.
        EXPECT_NE(paths.configBin(), QString::fromUtf8(exe));
    }
    // A root folder must not produce a doubled slash.
    EXPECT_EQ(DataPaths("/").recordIni(), "/record.ini");
    const DataPaths running = DataPaths::forRunningProgram();
    // The build's bin directory is compared in canonical form, so symlinks or relative parts in it
    // do not cause a mismatch.
    EXPECT_EQ(running.folder(), QFileInfo(QStringLiteral(RX_BIN_DIR)).canonicalFilePath());
}

}  // namespace
}  // namespace rx
