/*
 * Tests for the ini layer: IniFile works on a path on disk and hands its contents back as an
 * IniDocument, and IniDocument parses bytes or text, edits sections and keys, and serializes
 * again. The tests pin down several behaviours: case-blind look-up that keeps the file's own
 * spelling and order, where new sections and keys are placed, removal and replacement of sections
 * including repeated ones, and which encoding is chosen on write. They also cover cutting values
 * to a read buffer, refusing names, values and paths the format cannot hold, keeping the old file
 * when a write fails, and writes from several processes. leadingInt is tested on its own at the
 * end.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "profile/atomic_file.h"
#include "profile/ini_file.h"
#include "profile/str_ini.h"
#include "support/files.h"

namespace rx {
namespace {

// Each test gets a fresh temporary directory, so files written through path() go away with the
// fixture.
class IniFileTest : public ::testing::Test {
  protected:
    QString path(const char* name = "test.ini") const { return dir.filePath(name); }
    // Lives as long as the test object, so every path() handed to IniFile stays valid for the
    // whole test.
    QTemporaryDir dir;
};

// Holds a comment before the first header, three spellings of case, blanks around '=' and after
// the value, and a section with no keys. Several tests compare the file's bytes against this after
// a refused or failed write.
const QByteArray kSample =
    "; settings\n"
    "[Alpha]\n"
    "Key=one\n"
    "Other = spaced value  \n"
    "[beta]\n"
    "key=two\n"
    "[Gamma]\n";

TEST_F(IniFileTest, LooksUpSectionsAndKeysWithoutRegardToCase) {
    test::writeFile(path(), kSample);
    const IniFile ini(path());
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Gamma exists but has no keys and Delta does not exist, so both fall back to the default,
    // just as a missing key in beta does.
    const Case cases[] = {
        {"Alpha", "Key", "one"},
        {"ALPHA", "key", "one"},
        {"alpha", "OTHER", "spaced value"},  // blanks around the value are not part of it
        {"Beta", "KEY", "two"},
        {"beta", "missing", "(default)"},
        {"Delta", "Key", "(default)"},
        {"Gamma", "Key", "(default)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.readString(c.section, c.key, "(default)"), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
    // Names come back as the file spells them and in file order, whatever spelling the look-ups
    // used.
    EXPECT_EQ(ini.sectionNames(), QStringList({"Alpha", "beta", "Gamma"}));
}

// A missing file reads as empty. The default of readString is a null QString when none is passed,
// and deleting from a file that is not there counts as success without creating it.
TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreatedByReadsOrDeletes) {
    const IniFile ini(path("absent.ini"));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString("Skins", "Path"), QString());
    EXPECT_TRUE(ini.sectionNames().isEmpty());
    EXPECT_TRUE(ini.deleteSection("Skins"));
    EXPECT_FALSE(ini.exists());
}

TEST_F(IniFileTest, NewSectionGoesToTheEndAndNewKeyToItsSection) {
    test::writeFile(path(), kSample);
    const IniFile ini(path());
    ASSERT_TRUE(ini.writeString("Zeta", "A", "1"));
    // ALPHA matches the existing Alpha header, so the key joins that section instead of opening a
    // new one.
    ASSERT_TRUE(ini.writeString("ALPHA", "Added", "x"));  // existing section, other spelling
    ASSERT_TRUE(ini.writeString("alpha", "KEY", "changed"));
    EXPECT_EQ(ini.sectionNames(), QStringList({"Alpha", "beta", "Gamma", "Zeta"}));
    EXPECT_EQ(ini.readString("Alpha", "Added"), "x");
    // The key is found under its original spelling "Key" even though it was written as "KEY".
    EXPECT_EQ(ini.readString("Alpha", "Key"), "changed");
    const IniDocument doc = ini.load();
    // The new key goes after the section's existing keys, so Added follows Key and Other.
    EXPECT_EQ(doc.keys("Alpha"), QStringList({"Key", "Other", "Added"}));
    // Untouched lines, the comment included, come back as they were.
    const QByteArray text = test::readFile(path());
    // The changed line keeps the file's spelling "Key=" rather than the "KEY" used in the call.
    EXPECT_TRUE(text.startsWith("; settings\n[Alpha]\nKey=changed\nOther = spaced value  \n"))
        << text.constData();
}

TEST_F(IniFileTest, WritingWithoutKeyDeletesTheSectionAndItsDuplicates) {
    // Appends a second copy of Alpha, spelled ALPHA, with its own Key after Gamma.
    test::writeFile(path(), kSample + "[ALPHA]\nKey=again\n");
    const IniFile ini(path());
    // Both copies go, so the following readString finds Key in neither and returns the null
    // default.
    ASSERT_TRUE(ini.deleteSection("alpha"));
    EXPECT_EQ(ini.sectionNames(), QStringList({"beta", "Gamma"}));
    EXPECT_EQ(ini.readString("Alpha", "Key"), QString());
    // The key lookup ignores case here as well: "KEY" removes "key" and leaves beta with no keys.
    ASSERT_TRUE(ini.deleteKey("beta", "KEY"));
    EXPECT_TRUE(ini.load().keys("beta").isEmpty());
}

TEST_F(IniFileTest, ReplacedSectionKeepsItsPlaceAndLosesOldKeys) {
    test::writeFile(path(), kSample);
    const IniFile ini(path());
    // Alpha keeps first place and its original header spelling, and Other is dropped along with
    // the old Key.
    ASSERT_TRUE(ini.replaceSection("ALPHA", {{"N", "1"}}));
    EXPECT_EQ(ini.sectionNames(), QStringList({"Alpha", "beta", "Gamma"}));
    EXPECT_EQ(ini.load().keys("Alpha"), QStringList({"N"}));
    // An unknown name is appended as a new last section.
    ASSERT_TRUE(ini.replaceSection("New", {{"N", "2"}}));
    EXPECT_EQ(ini.sectionNames().back(), "New");
}

TEST(IniDocument, RemoveSectionsTakesEveryListedNameAndLeavesTheRestAsItWas) {
    struct Case {
        const char* what;
        QByteArray before;
        QStringList names;
        QByteArray after;
        QStringList left;
    };
    // In the first case both copies of Alpha go together with their keys, and the comment after
    // [Gamma] goes with that section. The nameless [] section in the second case survives but
    // never shows in sectionNames. In the fourth case B keeps its missing final line end. In the
    // last case the empty name matches nothing.
    const Case cases[] = {
        {"any letter case, repeats included; other lines keep their bytes",
         "; lead-in\r\n[Alpha]\r\nK = v \r\n[beta]\r\nx=1\r\n[ALPHA]\r\nK=2\r\n[Gamma]\r\n; "
         "tail\r\n",
         {"alpha", "GAMMA"},
         "; lead-in\r\n[beta]\r\nx=1\r\n",
         {"beta"}},
        {"every listed section: the lead-in and a nameless section stay",
         "top=1\n[A]\na=1\n[]\nn=1\n[B]\n",
         {"A", "B"},
         "top=1\n[]\nn=1\n",
         {}},
        {"order kept around the gaps",
         "[A]\n[B]\n[C]\n[D]\n[E]\n",
         {"D", "b"},
         "[A]\n[C]\n[E]\n",
         QStringList({"A", "C", "E"})},
        {"no final line end", "[A]\na=1\n[B]\nb=2", {"A"}, "[B]\nb=2", {"B"}},
        {"unknown and empty names change nothing",
         kSample,
         {"Delta", ""},
         kSample,
         QStringList({"Alpha", "beta", "Gamma"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IniDocument doc = IniDocument::fromBytes(c.before);
        ASSERT_FALSE(doc.sectionNames().isEmpty());  // look-ups are ready before the removal
        doc.removeSections(c.names);
        EXPECT_EQ(doc.toBytes(), c.after);
        // changed() must be true exactly when the bytes differ, so the last case, which removes
        // nothing, must leave it false.
        EXPECT_EQ(doc.changed(), c.before != c.after);
        EXPECT_EQ(doc.sectionNames(), c.left);
        // Checks the lookup index as well as the bytes: removed names must be gone and kept names
        // still found.
        for (const QString& name : c.names)
            EXPECT_FALSE(doc.hasSection(name)) << name.toStdString();
        for (const QString& name : c.left) EXPECT_TRUE(doc.hasSection(name)) << name.toStdString();
    }
}

// Writes the FF FE byte-order mark and then the little-endian code units; the other test file uses
// the same helper.
QByteArray utf16le(const QString& text) {
    QStringEncoder e(QStringConverter::Utf16LE);
    return "\xFF\xFE" + QByteArray(e.encode(text));
}

TEST(IniDocument, EverySectionReplacedKeepsTheFilesFormAndLeadIn) {
    // What an import does: all sections out, the new ones in.
    struct Case {
        const char* what;
        QByteArray before;
        // Code page handed to fromBytes for text that is neither UTF-8 nor UTF-16, as the
        // windows-1252 case shows.
        const char* fallback;
        QByteArray after;
        // What toBytes is expected to report through its flag: whether the whole file had to
        // become UTF-8.
        bool convertedToUtf8;
    };
    const QString name = QStringLiteral("Café");
    const QString value = QStringLiteral("é   Dn");
    // In each case the lead-in comment survives while the old section is replaced. In the last
    // case Big5 cannot hold the new text, so the lead-in is re-encoded as UTF-8 too and the flag
    // is set.
    const Case cases[] = {
        {"UTF-16 with CR LF", utf16le(QStringLiteral("; 注释\r\n[宏]\r\nItem0=A   Dn\r\n")),
         "windows-1252", utf16le(QStringLiteral("; 注释\r\n[Café]\r\nItem0=é   Dn\r\n")), false},
        {"UTF-8", "; \xE4\xB8\xAD\n[Old]\nK=1\n", "windows-1252",
         "; \xE4\xB8\xAD\n[Caf\xC3\xA9]\nItem0=\xC3\xA9   Dn\n", false},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[Old]\r\n", "GB18030",
         "\xEF\xBB\xBF[Caf\xC3\xA9]\r\nItem0=\xC3\xA9   Dn\r\n", false},
        {"a code page written on Windows", "; caf\xE9\n[Old]\nK=1\n", "windows-1252",
         "; caf\xE9\n[Caf\xE9]\nItem0=\xE9   Dn\n", false},
        {"a code page that cannot hold the new text: all UTF-8", "; \xA5\xAA\n[Old]\n", "Big5",
         "; \xE5\xB7\xA6\n[Caf\xC3\xA9]\nItem0=\xC3\xA9   Dn\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Section by section, or all at once from a document built beforehand.
        IniDocument doc = IniDocument::fromBytes(c.before, c.fallback);
        // Removes every section the document knows, leaving only the lead-in before the first
        // header.
        doc.removeSections(doc.sectionNames());
        ASSERT_TRUE(doc.replaceSection(name, {{"Item0", value}}));
        IniDocument built;
        ASSERT_TRUE(built.replaceSection(name, {{"Item0", value}}));
        IniDocument atOnce = IniDocument::fromBytes(c.before, c.fallback);
        // Both routes, section by section and all at once, must give the same bytes, flag and
        // changed() state.
        atOnce.replaceAllSections(std::move(built));
        for (const IniDocument* d : {&doc, &atOnce}) {
            // The flag starts at the opposite of the expected value, so the check only passes if
            // toBytes really sets it.
            bool converted = !c.convertedToUtf8;
            EXPECT_EQ(d->toBytes(&converted), c.after) << d->toBytes().toHex().constData();
            EXPECT_EQ(converted, c.convertedToUtf8);
            EXPECT_TRUE(d->changed());
        }
        // Reading the result back under the same fallback finds the value again, with the key
        // spelled differently.
        EXPECT_EQ(IniDocument::fromBytes(c.after, c.fallback).value(name, "ITEM0"), value);
    }
}

TEST(IniDocument, SectionsTakenFromAnotherFileAreWrittenAsThisFileWritesLines) {
    // The lead-in of the source is not taken, while both X and its repeat x are.
    IniDocument from = IniDocument::fromBytes(
        "; not taken\r\n[X]\r\nk = 1 \r\n[Setting-CHS]\r\nItem1=\xE5\xB7\xA6\r\n[x]\r\n");
    IniDocument doc = IniDocument::fromBytes(
        utf16le(QStringLiteral("; kept\n[Old]\nk=0\n[]\nn=1\n[Setting-CHS]\nItem1=右\n")));
    ASSERT_EQ(doc.value("setting-chs", "item1"), QStringLiteral("右"));
    // The target keeps its lead-in and its nameless [] section. The taken lines are re-encoded as
    // UTF-16 with the target's LF ends, while their blanks around '=' stay as they were.
    doc.replaceAllSections(std::move(from));
    EXPECT_EQ(
        doc.toBytes(),
        utf16le(QStringLiteral("; kept\n[]\nn=1\n[X]\nk = 1 \n[Setting-CHS]\nItem1=左\n[x]\n")));
    // The repeat x is listed once, under the first spelling.
    EXPECT_EQ(doc.sectionNames(), QStringList({"X", "Setting-CHS"}));
    EXPECT_EQ(doc.value("x", "K"), "1");
    EXPECT_EQ(doc.value("Setting-CHS", "Item1"), QStringLiteral("左"));
    // The source document is emptied by the move.
    EXPECT_TRUE(from.sectionNames().isEmpty());

    // In a file of code pages new lines take this file's, not those of the file they came from.
    IniDocument macro;  // its own default code page is windows-1252, which has no 左
    ASSERT_TRUE(macro.replaceSection("M", {{"Item0", QStringLiteral("左")}}));
    IniDocument legacy = IniDocument::fromBytes("; \xD7\xF3\n[Old]\n", "GB18030");
    legacy.replaceAllSections(std::move(macro));
    bool converted = true;
    // The new value is written in the legacy file's GB18030, so the file needs no conversion and
    // the flag stays false.
    EXPECT_EQ(legacy.toBytes(&converted), "; \xD7\xF3\n[M]\nItem0=\xD7\xF3\n");
    EXPECT_FALSE(converted);
}

TEST(IniDocument, LookUpsStayRightWhileSectionsComeAndGo) {
    // parse reads text that is already decoded, unlike fromBytes.
    IniDocument doc = IniDocument::parse("[x]\nk=1\n[Y]\nk=2\n[X]\nk=3\n[y]\n[z]\n");
    EXPECT_EQ(doc.sectionNames(), QStringList({"x", "Y", "z"}));  // where each name comes first
    EXPECT_EQ(doc.value("X", "k"), "1");
    // Replacing one repeated name takes its later copies and no other section.
    ASSERT_TRUE(doc.replaceSection("X", {{"k", "new"}}));
    EXPECT_EQ(doc.toText(), "[x]\nk=new\n[Y]\nk=2\n[y]\n[z]\n");

    // Many sections added between look-ups, by both kinds of edit.
    constexpr int kAdded = 300;
    for (int i = 0; i < kAdded; ++i) {
        const QString section = QStringLiteral("N%1").arg(i);
        if (i % 2)
            ASSERT_TRUE(doc.setValue(section, "v", QString::number(i)));
        else
            ASSERT_TRUE(doc.replaceSection(section, {{"v", QString::number(i)}}));
        EXPECT_EQ(doc.value(section.toLower(), "V"), QString::number(i));
        EXPECT_EQ(doc.value(QStringLiteral("n%1").arg(i / 2), "v"), QString::number(i / 2));
        EXPECT_TRUE(doc.hasSection("Z"));
    }
    QStringList names = doc.sectionNames();
    ASSERT_EQ(names.size(), 3 + kAdded);
    // Added sections follow the parsed ones in the order they were added.
    EXPECT_EQ(names.mid(0, 4), QStringList({"x", "Y", "z", "N0"}));
    EXPECT_EQ(names.back(), QStringLiteral("N%1").arg(kAdded - 1));

    // The repeat of Y is still known after all those additions.
    ASSERT_TRUE(doc.replaceSection("y", {{"k", "again"}}));
    // The repeat [y] goes, and Y keeps its header spelling with the new key.
    EXPECT_TRUE(doc.toText().startsWith("[x]\nk=new\n[Y]\nk=again\n[z]\n[N0]\n"))
        << doc.toText().left(60).toStdString();

    QStringList even;
    // Names are listed in lower case to check that removal ignores case, for example n0, n2, and
    // so on up to n298.
    for (int i = 0; i < kAdded; i += 2) even.append(QStringLiteral("n%1").arg(i));
    doc.removeSections(even);
    names = doc.sectionNames();
    // 3 + 300 / 2 = 153: the odd-numbered half remains.
    ASSERT_EQ(names.size(), 3 + kAdded / 2);
    // value returns an optional, empty for every removed even-numbered section.
    for (int i = 0; i < kAdded; ++i)
        EXPECT_EQ(doc.value(QStringLiteral("N%1").arg(i), "v"),
                  i % 2 ? std::optional<QString>(QString::number(i)) : std::nullopt)
            << i;
    // A removed name comes back at the end.
    ASSERT_TRUE(doc.setValue("N0", "v", "back"));
    EXPECT_EQ(doc.sectionNames().back(), "N0");
    // The count grows by exactly one, so N0 was not also kept somewhere earlier.
    EXPECT_EQ(doc.sectionNames().size(), names.size() + 1);
}

TEST(IniDocument, NewKeysGoAfterTheLastEntryAndAreFoundThere) {
    // The section has a case-only repeat of key a, then a comment and a blank line before [T].
    IniDocument doc = IniDocument::parse("[S]\na=1\nA=shadowed\n; tail\n\n[T]\nb=0\n");
    EXPECT_EQ(doc.value("S", "a"), "1");  // the first of a key wins
    ASSERT_TRUE(doc.setValue("S", "b", "2"));
    ASSERT_TRUE(doc.setValue("S", "c", "3"));
    ASSERT_TRUE(doc.setValue("S", "B", "changed"));  // the new key, not a third one
    ASSERT_TRUE(doc.setValue("s", "A", "x"));
    // New keys go straight after the last key line of S and before its trailing comment and blank
    // line. Only the first a is changed, and A=shadowed stays as it was.
    EXPECT_EQ(doc.toText(), "[S]\na=x\nA=shadowed\nb=changed\nc=3\n; tail\n\n[T]\nb=0\n");
    // keys lists a once, under its first spelling.
    EXPECT_EQ(doc.keys("S"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(doc.value("S", "c"), "3");
    EXPECT_EQ(doc.value("T", "b"), "0");
}

TEST_F(IniFileTest, ReadsFilesWrittenByWindows) {
    // Reads from a fixture file kept under RX_TEST_DATA rather than one written by the test.
    const IniFile utf16(QStringLiteral(RX_TEST_DATA "/ini/record_utf16le.ini"));
    EXPECT_EQ(utf16.sectionNames(), QStringList({"Gun", QStringLiteral("宏二")}));
    EXPECT_EQ(utf16.readString("gun", "Item2"), "A   Up");  // CR LF gone, inner blanks kept

    // An 8-bit file is read in the code page of the system language that wrote it.
    const IniFile gbk(QStringLiteral(RX_TEST_DATA "/ini/str_gbk.ini"), "GB18030");
    EXPECT_EQ(gbk.readString("Setting-CHS", "Item1"), QStringLiteral("左键"));
    EXPECT_EQ(gbk.readString("Skins", "Path"), QStringLiteral("默认"));

    test::writeFile(path("latin.ini"), "[S]\nName=caf\xE9\n");
    // With no code page given, the byte that is not UTF-8 is read as é.
    EXPECT_EQ(IniFile(path("latin.ini")).readString("S", "Name"), QStringLiteral("café"));
}

TEST_F(IniFileTest, RewritesWindowsFilesInTheirOwnFormKeepingTheirContent) {
    const QString copy = path("record.ini");
    ASSERT_TRUE(QFile::copy(QStringLiteral(RX_TEST_DATA "/ini/record_utf16le.ini"), copy));
    // Makes the copy writable by its owner so that the writeString below can replace it.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    const IniFile ini(copy);
    ASSERT_TRUE(ini.writeString("Gun", "ItemCount", "2"));
    const QByteArray bytes = test::readFile(copy);
    // The rewritten file still starts with the UTF-16 LE byte-order mark.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_TRUE(bytes.contains(QByteArray("[\0\x8F\x5B\x8C\x4E]\0", 8)));  // [宏二] in UTF-16 LE
    EXPECT_EQ(ini.sectionNames(), QStringList({"Gun", QStringLiteral("宏二")}));
    EXPECT_EQ(ini.readString("Gun", "Item0"), "A   Dn");
    EXPECT_EQ(ini.readString("Gun", "ItemCount"), "2");
}

// readString keeps at most buffer − 1 characters, as with a buffer that also holds a terminating
// zero. So 1023 comes back for kIniReadBufferChars, 31 for 32, and 0 for 1. With 1025 the whole
// pair fits, so the result is 1022 + 2 = 1024.
TEST_F(IniFileTest, ValuesAreCutToTheReadBuffer) {
    const QString longValue(2000, u'x');
    QString withPair = QString(1022, u'y') + QStringLiteral("😀");  // pair at 1022-1023
    const IniFile ini(path());
    ASSERT_TRUE(ini.writeString("S", "Long", longValue));
    ASSERT_TRUE(ini.writeString("S", "Pair", withPair));
    struct Case {
        const char* key;
        int buffer;
        qsizetype expectedSize;
    };
    const Case cases[] = {
        {"Long", kIniReadBufferChars, 1023},
        {"Long", 32, 31},
        {"Long", 1, 0},
        {"Pair", kIniReadBufferChars, 1022},  // half a surrogate pair is dropped, not kept
        {"Pair", 1025, 1024},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString("S", c.key, {}, c.buffer).size(), c.expectedSize) << c.key;
    EXPECT_EQ(ini.load().value("S", "Long")->size(), 2000);  // the document itself is whole
}

// Reads trim blanks around a value, as the Alpha/Other case shows. So leading and trailing blanks,
// quotes, '=', ';' and brackets here must come back exactly as written.
TEST_F(IniFileTest, ValuesSurviveARoundTrip) {
    const QString values[] = {"",         " leading", "trailing\t", "\"quoted\"",
                              "'single'", "'   Dn",   "a=b=c",      "; not a comment",
                              "[x]",      "\"",       "50 ms",      "中文   Up"};
    const IniFile ini(path());
    for (int i = 0; i < int(std::size(values)); ++i)
        ASSERT_TRUE(ini.writeString("S", QStringLiteral("K%1").arg(i), values[i]));
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(ini.readString("S", QStringLiteral("K%1").arg(i)), values[i]) << i;
}

TEST_F(IniFileTest, RefusesNamesAndValuesItCannotHold) {
    struct Case {
        const char* name;
        bool section;
        bool key;
    };
    // Sections refuse '=' nowhere but refuse brackets. Keys refuse '=' and a leading '[' but
    // accept a trailing ']'. Both refuse a leading ';' or '#', blanks at either end, line breaks
    // and the empty name, while ';' or '#' inside a name are accepted.
    const Case cases[] = {
        {"Macro 1", true, true}, {"a=b", true, false}, {"[x", false, false}, {"x]", false, true},
        {";x", false, false},    {"#x", false, false}, {" x", false, false}, {"x ", false, false},
        {"a\nb", false, false},  {"", false, false},   {"x;#", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniDocument::canHoldSectionName(QString::fromUtf8(c.name)), c.section) << c.name;
        EXPECT_EQ(IniDocument::canHoldKey(QString::fromUtf8(c.name)), c.key) << c.name;
    }
    test::writeFile(path(), kSample);
    const IniFile ini(path());
    QString error;
    // A line break in a value is refused with a message.
    EXPECT_FALSE(ini.writeString("Alpha", "Key", "two\nlines", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ini.writeString("[bad]", "Key", "v"));
    // Neither refused write touched the file.
    EXPECT_EQ(test::readFile(path()), kSample);
}

TEST_F(IniFileTest, FailedWriteReportsAndLeavesTheFileAsItWas) {
    // Parent is a regular file: nothing can be created there.
    test::writeFile(path("plain"), "x");
    QString error;
    // The parent is a regular file, so no ini file can be created under it.
    EXPECT_FALSE(IniFile(path("plain") + "/record.ini").writeString("S", "K", "v", &error));
    EXPECT_FALSE(error.isEmpty());

    // The ini path is a folder: it is neither read as empty nor replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    error.clear();
    EXPECT_FALSE(IniFile(path("folder.ini")).writeString("S", "K", "v", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path("folder.ini")).isDir());

    // A write that runs out of room half way (file size limit) fails and keeps the old file.
    test::writeFile(path(), kSample);
    // The file size limit is cut to 256 bytes so that writing a 4000-character value runs past it.
    // SIGXFSZ is ignored so the write fails with an error instead of killing the test process.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    error.clear();
    const bool written = IniFile(path()).writeString("Alpha", "Big", QString(4000, u'z'), &error);
    // The limit and handler are restored before any check, so a failing expectation cannot leave
    // them in place for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    // The old bytes must still be there, so the writer cannot have cut the target short before the
    // new content was complete.
    EXPECT_EQ(test::readFile(path()), kSample);
}

TEST_F(IniFileTest, ThingsThatAreNotFilesAreNeitherReadNorReplaced) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* named;  // in the error
    };
    const Case cases[] = {
        {"FIFO",
         [](const QString& p) { ASSERT_EQ(::mkfifo(p.toLocal8Bit().constData(), 0600), 0); },
         "FIFO"},
        {"link to /dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); },
         "character device"},
        {"link to /dev/null", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/null", p)); },
         "character device"},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, "folder"},
        {"bigger than an ini file gets",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(kMaxIniFileBytes + 1));
         },
         "limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file name from its index: 0.ini, 1.ini, and so on.
        const QString p = dir.filePath(QString::number(&c - cases) + ".ini");
        c.make(p);
        // The stat taken before and after must match on type, inode, size and device, proving
        // nothing was read as empty and replaced.
        struct stat before {};
        ASSERT_EQ(::stat(p.toLocal8Bit().constData(), &before), 0);
        const IniFile ini(p);
        IniDocument doc;
        QString error;
        EXPECT_FALSE(ini.load(&doc, &error));
        EXPECT_TRUE(error.contains(c.named)) << error.toStdString();
        EXPECT_TRUE(error.contains(p)) << error.toStdString();
        EXPECT_TRUE(ini.sectionNames().isEmpty());
        error.clear();
        EXPECT_FALSE(ini.writeString("S", "K", "v", &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(ini.deleteKey("S", "K"));

        const StrIni str(p, Language::English);
        error.clear();
        // On failure readCaptions returns empty captions and fills the error.
        EXPECT_TRUE(str.readCaptions(&error).modeA[0].isEmpty());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(str.writeCaptions(ButtonCaptions{}));

        struct stat after {};
        ASSERT_EQ(::stat(p.toLocal8Bit().constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
    // Confirms that /dev/null is a character device, as the error expectations above assume.
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// Three children each write 60 keys to their own section, one writeString at a time, against the
// same file.
TEST_F(IniFileTest, WritersInSeveralProcessesKeepEveryChange) {
    // Each process adds its own keys to its own section, one read-modify-write at a time: a
    // writer that reads before another's replacement and writes after it would lose its keys.
    test::writeFile(path(), "[Skins]\nPath=Carbon\n");
    const char* const sections[] = {"Setting-EN", "Setting-CHS", "Setting-CHT"};
    constexpr int kKeys = 60;
    std::vector<pid_t> children;
    for (const char* section : sections) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const IniFile ini(path());
            for (int i = 0; i < kKeys; ++i)
                if (!ini.writeString(section, QStringLiteral("Item%1").arg(i), "x")) ::_exit(1);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const IniDocument doc = IniFile(path()).load();
    // Every child's keys are all present and the key that was there before is untouched.
    for (const char* section : sections) EXPECT_EQ(doc.keys(section).size(), kKeys) << section;
    EXPECT_EQ(doc.value("Skins", "Path"), "Carbon");
}

// Optional leading blanks and a sign, then digits up to the first non-digit. With no digits the
// result is 0, and results beyond the int range are clamped to INT_MAX or INT_MIN.
TEST(LeadingInt, ReadsNumbersTheWayTheProgramAlwaysHas) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  7 ms", 7},
        {"+5", 5},
        {"-12x", -12},
        {"1270 ms", 1270},
        {"99999999999999", INT_MAX},
        {"-99999999999999", INT_MIN},
        {"5   Dn", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leadingInt(QString::fromUtf8(c.text)), c.expected) << c.text;
}

}  // namespace
}  // namespace rx
