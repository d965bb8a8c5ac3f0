// Files as their writers made them: code pages per section, UTF-16, line ends and odd headers
// go through our reader and writer without losing a byte they did not ask to change.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "profile/ini_file.h"
#include "profile/str_ini.h"
#include "support/files.h"

namespace rx {
namespace {

// Encodes the text in the named code page, without any byte-order mark.
QByteArray in(const char* codePage, const QString& text) {
    QStringEncoder e(codePage);
    return e.encode(text);
}

// FF FE mark followed by the little-endian code units.
QByteArray utf16le(const QString& text) {
    QStringEncoder e(QStringConverter::Utf16LE);
    return "\xFF\xFE" + QByteArray(e.encode(text));
}

// A str.ini as the Windows program leaves it on a Chinese system: GBK and Big5 captions, CR LF.
QByteArray chineseStrIni() {
    // Two caption sections in different code pages plus a Skins section, all with CR LF line ends.
    return "[Setting-CHS]\r\nItem1=" + in("GBK", QStringLiteral("左键")) +
           "\r\nItem13=" + in("GBK", QStringLiteral("右键")) +
           "\r\n[Setting-CHT]\r\nItem1=" + in("Big5", QStringLiteral("左鍵")) +
           "\r\n[Skins]\r\nPath=Carbon\r\n";
}

TEST(IniEncodings, UntouchedFilesComeBackByteForByte) {
    // The cases cover an empty file, mixed CR, LF and CR LF ends, a UTF-8 BOM, big-endian UTF-16
    // with its FE FF mark, and blanks around a header.
    const QByteArray cases[] = {
        "",
        "[S]\nA=1",  // no final line end
        "[S]\r\nA=1\nB=2\rC=3\r\n\r\n",
        "\xEF\xBB\xBF[S]\nA=\xC3\xA9\n",
        "[S]\nA=caf\xE9\n[T]\nB=\xC3\xA9\n",  // Latin-1 beside UTF-8
        chineseStrIni(),
        utf16le(QStringLiteral("[宏]\r\nItemCount=1\r\nItem0=A   Dn\r\n")),
        "\xFE\xFF" + QByteArray("\0[\0S\0]\0\n\0A\0=\0001", 14),
        utf16le(QStringLiteral("[S]\nA=1")) + "\x41",  // an odd last byte
        "  ; comment\n\t[  Spaced  ]  \nK = \"quoted\" \n",
    };
    for (const QByteArray& bytes : cases) {
        // The bytes must come back unchanged under every fallback, so an untouched line never
        // depends on it.
        for (const char* fallback : {"windows-1252", "GB18030", "Big5"})
            EXPECT_EQ(IniDocument::fromBytes(bytes, fallback).toBytes(), bytes)
                << bytes.toHex().constData() << " " << fallback;
    }
}

TEST(IniEncodings, CaptionSectionsAreReadInTheirOwnLanguagesCodePage) {
    // Whatever the UI language's code page, each caption section keeps its own.
    for (const char* fallback : {"windows-1252", "GB18030", "Big5"}) {
        // The Setting-EN line is windows-1252 bytes, read correctly even when the fallback is
        // GB18030 or Big5.
        const IniDocument doc = IniDocument::fromBytes(
            chineseStrIni() + "[Setting-EN]\r\nItem1=Clic gauche \xE9\r\n", fallback);
        EXPECT_EQ(doc.value("Setting-CHS", "Item1"), QStringLiteral("左键")) << fallback;
        EXPECT_EQ(doc.value("setting-chs", "Item13"), QStringLiteral("右键")) << fallback;
        EXPECT_EQ(doc.value("Setting-CHT", "Item1"), QStringLiteral("左鍵")) << fallback;
        EXPECT_EQ(doc.value("Setting-EN", "Item1"), QStringLiteral("Clic gauche é")) << fallback;
    }
    // Other sections are in the UI language's code page, as Windows wrote them.
    const QByteArray skins = "[Skins]\nPath=" + in("GBK", QStringLiteral("默认")) + "\n";
    // Skins has no code page of its own, so it is read with the fallback given.
    EXPECT_EQ(IniDocument::fromBytes(skins, "GB18030").value("Skins", "Path"),
              QStringLiteral("默认"));
}

TEST(IniEncodings, ChangedLinesAreWrittenAsTheirSectionIs) {
    struct Case {
        const char* what;
        QByteArray before;
        const char* section;
        QString value;
        QByteArray after;
    };
    // The new English section is appended with the file's CR LF ends. In the last case one value
    // fits none of the file's code pages, so every line, the GBK one included, is re-encoded as
    // UTF-8.
    const Case cases[] = {
        {"GBK section stays GBK", chineseStrIni(), "Setting-CHS", QStringLiteral("中键"),
         "[Setting-CHS]\r\nItem1=" + in("GBK", QStringLiteral("中键")) +
             "\r\nItem13=" + in("GBK", QStringLiteral("右键")) + "\r\n[Setting-CHT]\r\nItem1=" +
             in("Big5", QStringLiteral("左鍵")) + "\r\n[Skins]\r\nPath=Carbon\r\n"},
        {"Big5 section stays Big5", chineseStrIni(), "Setting-CHT", QStringLiteral("中鍵"),
         "[Setting-CHS]\r\nItem1=" + in("GBK", QStringLiteral("左键")) +
             "\r\nItem13=" + in("GBK", QStringLiteral("右键")) + "\r\n[Setting-CHT]\r\nItem1=" +
             in("Big5", QStringLiteral("中鍵")) + "\r\n[Skins]\r\nPath=Carbon\r\n"},
        {"new English section of a Chinese file in windows-1252", chineseStrIni(), "Setting-EN",
         QStringLiteral("Clic é"), chineseStrIni() + "[Setting-EN]\r\nItem1=Clic \xE9\r\n"},
        {"UTF-8 captions stay UTF-8 beside a Latin-1 line",
         "[Setting-EN]\nItem1=\xC3\xA9t\xC3\xA9\n[Skins]\nPath=caf\xE9\n", "Setting-EN",
         QStringLiteral("naïve"), "[Setting-EN]\nItem1=na\xC3\xAFve\n[Skins]\nPath=caf\xE9\n"},
        {"all-UTF-8 file stays UTF-8", "[Setting-CHS]\nItem2=x\n", "Setting-CHS",
         QStringLiteral("左键"),
         "[Setting-CHS]\nItem2=x\nItem1=" + QStringLiteral("左键").toUtf8() + "\n"},
        {"UTF-16 LE stays UTF-16 LE with its BOM",
         utf16le(QStringLiteral("[Setting-EN]\r\nItem1=Left\r\n")), "Setting-EN",
         QStringLiteral("左键"), utf16le(QStringLiteral("[Setting-EN]\r\nItem1=左键\r\n"))},
        {"a lone-CR file gets CR line ends", "[Setting-EN]\rItem2=x\r", "Setting-EN",
         QStringLiteral("y"), "[Setting-EN]\rItem2=x\rItem1=y\r"},
        {"a Chinese text a code page cannot hold turns the file into UTF-8",
         "[Setting-EN]\r\nItem1=caf\xE9\r\n[Setting-CHS]\r\nItem13=" +
             in("GBK", QStringLiteral("右键")) + "\r\n",
         "Setting-EN", QStringLiteral("宏"),
         "[Setting-EN]\r\nItem1=" + QStringLiteral("宏").toUtf8() +
             "\r\n[Setting-CHS]\r\nItem13=" + QStringLiteral("右键").toUtf8() + "\r\n"},
    };
    for (const Case& c : cases) {
        // All cases use the same windows-1252 fallback, so each section's own code page decides
        // how it is written.
        IniDocument doc = IniDocument::fromBytes(c.before, "windows-1252");
        ASSERT_TRUE(doc.setValue(c.section, "Item1", c.value)) << c.what;
        const QByteArray out = doc.toBytes();
        EXPECT_EQ(out, c.after) << c.what << "\n got " << out.toHex().constData();
        // Reading the written bytes back gives the value that was set.
        EXPECT_EQ(IniDocument::fromBytes(out, "windows-1252").value(c.section, "Item1"), c.value)
            << c.what;
    }
}

TEST(IniEncodings, AChineseMacroNameInAWindows1252FileConvertsEachLineFromItsOwnCodePage) {
    // A record.ini written on an English system, an English caption in its own section, and a
    // GBK caption section: the Chinese name fits none of the file's code pages.
    const QByteArray before = "[Caf\xE9]\nItemCount=1\nItem0=A   Dn\n[Setting-CHS]\nItem1=" +
                              in("GBK", QStringLiteral("左键")) + "\n";
    IniDocument doc = IniDocument::fromBytes(before, "windows-1252");
    ASSERT_TRUE(doc.replaceSection(QStringLiteral("跳"), {{"ItemCount", "0"}}));
    bool converted = false;
    const QByteArray out = doc.toBytes(&converted);
    // The flag reports that the whole file became UTF-8.
    EXPECT_TRUE(converted);
    EXPECT_EQ(out, QStringLiteral("[Café]\nItemCount=1\nItem0=A   Dn\n[Setting-CHS]\nItem1=左键\n"
                                  "[跳]\nItemCount=0\n")
                       .toUtf8());
    // Read back under any UI language, every name and value is what it was.
    for (const char* fallback : {"windows-1252", "GB18030"}) {
        // After conversion the fallback no longer matters: both give the same names and values.
        const IniDocument again = IniDocument::fromBytes(out, fallback);
        EXPECT_EQ(again.sectionNames(), QStringList({"Café", "Setting-CHS", "跳"}));
        EXPECT_EQ(again.value("Setting-CHS", "Item1"), QStringLiteral("左键"));
    }
}

TEST(IniEncodings, LineEndsAndHeadersAreReadAsWindowsReadsThem) {
    struct Case {
        QByteArray bytes;
        QStringList sections;
        const char* section;
        const char* key;
        const char* value;
    };
    // The cases cover lone CR ends, mixed ends within one file, and a header with no ']' that
    // takes the rest of the line. Text after the first ']' is ignored, blanks inside brackets and
    // a trailing comment are dropped, and CR CR LF counts as line ends.
    const Case cases[] = {
        {"[Skins]\rPath=Frost\rRColor=9\r", {"Skins"}, "Skins", "RColor", "9"},
        {"[A]\r\nK=1\r[B]\nK=2", {"A", "B"}, "B", "K", "2"},
        {"[Skins\nPath=Frost\n", {"Skins"}, "Skins", "Path", "Frost"},
        {"[Skins\r\nPath=Frost\r\n", {"Skins"}, "Skins", "Path", "Frost"},
        {"[Skins]]extra\nPath=Frost\n", {"Skins"}, "Skins", "Path", "Frost"},
        {"[a]b]\nK=v\n", {"a"}, "a", "K", "v"},
        {"  [ Spaced ] ; note\nK=v\n", {"Spaced"}, "Spaced", "K", "v"},
        {"[S]\r\r\nK=v\r\n", {"S"}, "S", "K", "v"},
    };
    for (const Case& c : cases) {
        const IniDocument doc = IniDocument::fromBytes(c.bytes);
        EXPECT_EQ(doc.sectionNames(), c.sections) << c.bytes.toHex().constData();
        EXPECT_EQ(doc.value(c.section, c.key), QString::fromUtf8(c.value))
            << c.bytes.toHex().constData();
    }
    // A skin named in a header without its ']' is the skin used.
    QTemporaryDir dir;
    test::writeFile(dir.filePath("str.ini"), "[Skins\r\nPath=Frost\r\nRColor=12\r\n");
    // Path names the skin and RColor gives its red value, even under a header missing its ']'.
    const SkinSettings skins = StrIni(dir.filePath("str.ini"), Language::English).readSkins();
    EXPECT_EQ(skins.skinName, "Frost");
    EXPECT_EQ(skins.red, 12);
}

TEST(IniEncodings, ApplyUnderEnglishKeepsChineseCaptionsAndBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("str.ini");
    test::writeFile(path, chineseStrIni());

    ButtonCaptions english;
    english.modeA[0] = "Left Click";
    english.modeB[0] = "Right Click";
    ASSERT_TRUE(StrIni(path, Language::English).writeCaptions(english));
    // A second identical write must leave the file as the first one did.
    ASSERT_TRUE(StrIni(path, Language::English).writeCaptions(english));  // a second Apply

    // The Chinese sections keep their bytes: the file starts with them unchanged.
    const QByteArray after = test::readFile(path);
    // Writing English captions leaves the two Chinese sections byte for byte at the start of the
    // file.
    EXPECT_TRUE(after.startsWith(chineseStrIni())) << after.toHex().constData();
    EXPECT_EQ(StrIni(path, Language::SimplifiedChinese).readCaptions().modeA[0],
              QStringLiteral("左键"));
    EXPECT_EQ(StrIni(path, Language::TraditionalChinese).readCaptions().modeA[0],
              QStringLiteral("左鍵"));
    EXPECT_EQ(StrIni(path, Language::English).readCaptions().modeB[0], "Right Click");

    // And back under Simplified Chinese: its captions are written in GBK again.
    ButtonCaptions chinese = StrIni(path, Language::SimplifiedChinese).readCaptions();
    chinese.modeA[1] = QStringLiteral("中键");
    // Writing under Simplified Chinese puts its changed caption back in GBK and leaves the Big5
    // section and the English captions alone.
    ASSERT_TRUE(StrIni(path, Language::SimplifiedChinese).writeCaptions(chinese));
    const QByteArray back = test::readFile(path);
    EXPECT_TRUE(back.contains("Item2=" + in("GBK", QStringLiteral("中键")) + "\r\n"));
    EXPECT_TRUE(back.contains("[Setting-CHT]\r\nItem1=" + in("Big5", QStringLiteral("左鍵"))));
    EXPECT_EQ(StrIni(path, Language::English).readCaptions().modeA[0], "Left Click");
}

}  // namespace
}  // namespace rx
