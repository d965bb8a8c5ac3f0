// rx240-factory and rx240-skins take an output folder: options are read as options and never
// turn into a folder of that name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "profile/button_captions.h"
#include "profile/factory_profile.h"
#include "profile/ini_file.h"
#include "profile/str_ini.h"

namespace {

// exitCode is -1 when the process did not exit normally, so a crash never matches an expected 0 or
// 2.
struct GeneratorRun {
    int exitCode;
    QString out;
    QString err;
};

// The program comes from RX_BIN_DIR, but it runs in workDir, so a relative folder argument is
// created there.
GeneratorRun runIn(const QString& workDir, const QString& program, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(RX_BIN_DIR "/") + program, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Each case runs in an empty folder and lists exactly what that folder holds afterwards, so a
// stray folder named after an option is caught.
TEST(Generators, OptionsAreNeverFolders) {
    struct Case {
        const char* program;
        QStringList args;
        int exitCode;
        const char* out;      // expected in standard output
        const char* err;      // expected in standard error
        QStringList created;  // what the working folder holds afterwards
        // When set, written is looked up under created[0], the one folder the case expects.
        const char* written;  // a file the generator writes, under the one folder created
    };
    // Help wins even after a folder ("out --help" creates nothing). After "--", "-odd" is taken as
    // a folder name. A wrong option exits with 2 and puts the usage text on standard error.
    const Case cases[] = {
        {"rx240-factory", {"--help"}, 0, "Usage: rx240-factory", "", {}, nullptr},
        {"rx240-factory", {"-h"}, 0, "Usage: rx240-factory", "", {}, nullptr},
        {"rx240-factory", {"out", "--help"}, 0, "Usage: rx240-factory", "", {}, nullptr},
        {"rx240-factory", {"--frobnicate"}, 2, "", "unknown option --frobnicate", {}, nullptr},
        {"rx240-factory", {"-x", "out"}, 2, "", "Usage: rx240-factory", {}, nullptr},
        {"rx240-factory", {}, 2, "", "no FOLDER given", {}, nullptr},
        {"rx240-factory", {"out", "more"}, 2, "", "one FOLDER only", {}, nullptr},
        {"rx240-factory", {"out"}, 0, "", "", {"out"}, "config.bin"},
        {"rx240-factory", {"--", "-odd"}, 0, "", "", {"-odd"}, "str.ini"},
        {"rx240-skins", {"--help"}, 0, "Usage: rx240-skins", "", {}, nullptr},
        {"rx240-skins", {"-h"}, 0, "Usage: rx240-skins", "", {}, nullptr},
        {"rx240-skins", {"--frobnicate"}, 2, "", "unknown option --frobnicate", {}, nullptr},
        {"rx240-skins", {"Skins", "--size=2"}, 2, "", "Usage: rx240-skins", {}, nullptr},
        {"rx240-skins", {}, 2, "", "no SKINS_FOLDER given", {}, nullptr},
        {"rx240-skins", {"Skins"}, 0, "", "", {"Skins"}, "Carbon/main.png"},
        {"rx240-skins", {"--", "-odd"}, 0, "", "", {"-odd"}, "Frost/main.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.program + (" " + c.args.join(' '))).toStdString());
        // A fresh QTemporaryDir per case keeps the entries of one case out of the next.
        QTemporaryDir work;
        const GeneratorRun r = runIn(work.path(), c.program, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // An empty expected text means no check; testing the first character is enough to tell.
        if (*c.out) {
            EXPECT_TRUE(r.out.contains(c.out)) << r.out.toStdString();
        }
        if (*c.err) {
            EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        }
        // Usage goes to standard error with a failure, to standard output when asked for.
        if (c.exitCode != 0) {
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
        // When output is expected on standard output, standard error must stay empty, so help
        // never mixes the two streams.
        if (*c.out) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        }
        const QStringList entries =
            QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_EQ(entries, c.created) << entries.join(' ').toStdString();
        if (c.written) {
            // value(0) gives an empty string on an empty list, but every case with written also
            // lists one created folder.
            EXPECT_TRUE(QFile::exists(work.filePath(c.created.value(0) + "/" + c.written)));
        }
    }
}

TEST(Generators, FactoryFilesAreTheFactoryProfile) {
    QTemporaryDir work;
    // The folder is given as an absolute path and does not exist yet, so the generator must create
    // it.
    const GeneratorRun r = runIn(work.path(), "rx240-factory", {work.filePath("data")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile config(work.filePath("data/config.bin"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    // config.bin must match the factory bytes exactly, byte for byte.
    EXPECT_EQ(config.readAll(), rx::factoryConfigBin());

    // str.ini names the factory functions in every language, so a first start in any of them
    // shows them, and the default skin.
    const QString str = work.filePath("data/str.ini");
    // The order is checked as well: the three language sections first, then Skins.
    EXPECT_EQ(rx::IniFile(str).sectionNames(),
              QStringList({"Setting-EN", "Setting-CHS", "Setting-CHT", "Skins"}));
    const rx::ProfileRecord factory = rx::factoryProfileRecord();
    for (rx::Language language : {rx::Language::English, rx::Language::SimplifiedChinese,
                                  rx::Language::TraditionalChinese}) {
        const rx::UiTexts texts(language);
        SCOPED_TRACE(texts.text(rx::ui_text::kSettingSection));
        const rx::ButtonCaptions captions = rx::StrIni(str, language).readCaptions();
        // Slots below kDefaultSlots expect the default captions; the others expect the text of the
        // function the factory profile gives that slot in mode A. Mode B is checked against the
        // same mode A value.
        for (int slot = 0; slot < rx::kCaptionSlots; ++slot) {
            // Slots 9-11 are whatever the factory profile puts there.
            const QString expected =
                slot < rx::kDefaultSlots
                    ? rx::defaultCaption(texts, slot)
                    : rx::functionEntryText(texts, factory.functionType(rx::Mode::A, slot));
            EXPECT_EQ(captions.modeA[size_t(slot)], expected) << slot;
            EXPECT_EQ(captions.modeB[size_t(slot)], expected) << slot;
        }
    }
    // Spot checks pin literal texts, so they do not depend on the helpers above: slot 0 in
    // Simplified Chinese, and the Traditional Chinese mode B caption of slot 6, which is the
    // English "DPI Loop".
    EXPECT_EQ(rx::StrIni(str, rx::Language::SimplifiedChinese).readCaptions().modeA[0],
              QString::fromUtf8("左键"));
    EXPECT_EQ(rx::StrIni(str, rx::Language::TraditionalChinese).readCaptions().modeB[6],
              "DPI Loop");
    const rx::SkinSettings skins = rx::StrIni(str, rx::Language::English).readSkins();
    EXPECT_EQ(skins.skinName, "Carbon");
    // The default skin's colour is 235 in each of red, green and blue.
    EXPECT_EQ(skins.red, 235);
    EXPECT_EQ(skins.green, 235);
    EXPECT_EQ(skins.blue, 235);
}

}  // namespace
