// What the commands print and change, run in process: show, apply, macros --encode, the trace
// and the files they cannot use.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <map>

#include "profile/config_file.h"
#include "profile/dpi_tables.h"
#include "profile/factory_profile.h"
#include "profile/ini_file.h"
#include "profile/ui_texts.h"
#include "support/ctl_run.h"
#include "support/data_folder.h"

namespace {

using rx::test::CtlRun;
using rx::test::rx240ctl;

// Runs status against virtual mouse 3 with --trace and checks every traced line. A line must be
// either an eight-byte frame or a 32-byte chunk, and exactly six such lines must appear.
TEST(Rx240ctl, TraceLinesKeepTheirFormat) {
    const CtlRun r = rx240ctl({"--virtual-mouse=3", "--trace", "status"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // One direction sign, a space, then eight two-digit lowercase hex bytes with single spaces
    // between them: the first group plus seven repeats makes eight.
    const QRegularExpression frame("^[<>] [0-9a-f]{2}( [0-9a-f]{2}){7}$");
    // A doubled direction sign marks a 32-byte chunk: one byte plus 31 repeats. Any other byte
    // count or case fails both patterns.
    const QRegularExpression chunk("^(<<|>>) [0-9a-f]{2}( [0-9a-f]{2}){31}$");
    int frames = 0;
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
        // Status lines such as "connected: yes" start with neither sign, so they are neither
        // checked against the patterns nor counted.
        if (!line.startsWith('<') && !line.startsWith('>')) continue;
        EXPECT_TRUE(frame.match(line).hasMatch() || chunk.match(line).hasMatch())
            << line.toStdString();
        ++frames;
    }
    // Plain probe and answer, scrambled probe and answer, the sensor block read and its answer.
    EXPECT_EQ(frames, 6);
    // The exact bytes of these frames are pinned, so a change in spacing or byte values fails here
    // even when the patterns above still match.
    EXPECT_TRUE(r.out.contains("> 00 aa dd 3b 62 00 00 db\n"));
    // The leading newline ties this frame to the start of a line, so it cannot match inside a
    // longer trace line.
    EXPECT_TRUE(r.out.contains("\n> 83 00 00 00 00 00 00 7c\n"));
    // Both status lines must be adjacent and in this order, not merely both present.
    EXPECT_TRUE(r.out.contains("connected: yes\nscrambled: yes\n"));
    EXPECT_TRUE(r.out.contains("sensor block: type 3,"));
}

using rx::test::readFile;

// A data folder as an installation has it, with a macro and a caption of our own. Flag 1 is a
// profile saved before; 0 a fresh installation's.
struct DataFolder : rx::test::DataFolder {
    // config.bin is built from the factory profile record with the given first-run flag, next to
    // the sample str.ini and record.ini texts.
    explicit DataFolder(uint8_t firstRunFlag = 1)
        : rx::test::DataFolder(rx::configFileBytes(rx::factoryProfileRecord(), firstRunFlag),
                               rx::test::kSampleStrIni, rx::test::kSampleRecordIni) {}
};

// show reads the fixture folder and prints the folder, the config.bin flag, the rates, the DPI
// stages, the button names and the macros.
TEST(Rx240ctl, ShowPrintsTheSavedProfile) {
    DataFolder data;
    const CtlRun r = rx240ctl({"--virtual-mouse=1", "show", "--data-dir", data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The folder line and the config.bin flag line must be the first two lines of the output, in
    // this order.
    EXPECT_TRUE(
        r.out.startsWith("data folder: " + data.path() + "\nconfig.bin: first-run flag 1\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("report rate: 1000 Hz\n"));
    EXPECT_TRUE(r.out.contains("DPI stages (sensor type 1):\n"));
    // Level index 1 of the record: level 2 as set dpi --level counts.
    const QString stage1 =
        QString("  stage 1: %1 (level 2)\n").arg(QString::fromUtf8(rx::DpiLevelText(1, 1)));
    EXPECT_TRUE(r.out.contains(stage1)) << r.out.toStdString();
    // The names line gives the full path of str.ini and the section that was read.
    EXPECT_TRUE(r.out.contains("button names: " + data.file("str.ini") + " [Setting-EN]\n"));
    // Button 1 prints its function text, then the caption from str.ini in quotes.
    EXPECT_TRUE(r.out.contains("  button  1: Left Click \"Fire!\"\n"));
    EXPECT_TRUE(r.out.contains("  button  7: DPI Switch (DPI Loop)\n"));
    // The Jump macro holds three lines but counts two events, because the 50 ms delay is printed
    // without being counted.
    EXPECT_TRUE(r.out.contains(
        "  1 Jump: loop count 0, 2 events\n      A   Dn\n      50 ms\n      A   Up\n"));
    EXPECT_TRUE(r.out.contains("  2 Long:"));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// Four spellings of the folder option: a separate value, the "=" form, the short --dir, and the
// option placed before the command.
TEST(Rx240ctl, DataFolderSpellings) {
    DataFolder data;
    const QString dir = data.path();
    const QStringList spellings[] = {
        {"show", "--data-dir", dir},
        {"show", "--data-dir=" + dir},
        {"show", "--dir", dir},
        {"--dir=" + dir, "show"},
    };
    // Every spelling must reach the same folder, as shown by the first output line and by a
    // caption that only that folder's str.ini holds.
    for (const QStringList& args : spellings) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CtlRun r = rx240ctl(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith("data folder: " + dir + "\n")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("  button  1: Left Click \"Fire!\"\n"));
    }
}

// What a data file is replaced with before a command runs.
enum class Broken { WrongSize, Folder, Fifo, Unreadable, Missing, NoDataFolder };

// Replaces one data file with the broken kind requested. ASSERT macros in this void helper return
// only from the helper, which is why the caller wraps the call in ASSERT_NO_FATAL_FAILURE.
void breakFile(DataFolder& data, const char* name, Broken how) {
    const QString path = data.file(name);
    // Except when the whole folder goes, the named file must exist in the fixture and be removed
    // before its replacement is made.
    ASSERT_TRUE(how == Broken::NoDataFolder || QFile::remove(path));
    switch (how) {
        case Broken::WrongSize:
            // Writes 100 bytes of 0x01, which the cases expect to be reported as "holds 100 bytes,
            // not 2022".
            data.write(name, QByteArray(100, '\x01'));
            break;
        case Broken::Folder:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        case Broken::Fifo:
            // Opening a FIFO for reading blocks until a writer opens it, so a command that read
            // this name without checking its type would hang the test.
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            break;
        case Broken::Unreadable:
            // Valid factory bytes are written first, so that the mode change alone makes the file
            // unusable; mode 0 clears every permission bit.
            data.write(name, rx::factoryConfigBin());
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
            break;
        case Broken::Missing:
            break;
        case Broken::NoDataFolder:
            // Removes the whole data folder, so the command gets a path that does not exist.
            ASSERT_TRUE(data.dir.remove());
            break;
    }
}

// Every command that fails for a file says on standard error which file and what is wrong, and
// then changes nothing else.
TEST(Rx240ctl, FileProblemsAreNamed) {
    // apply and show run against the virtual mouse; encode needs no mouse, so it is given none.
    const QStringList apply = {"--virtual-mouse", "apply"};
    const QStringList encode = {"macros", "--encode"};
    const QStringList show = {"--virtual-mouse", "show"};
    struct Case {
        const char* file;  // nullptr: all files as saved
        Broken how;
        QStringList command;
        int exitCode;
        // In standard error; %c, %s, %r and %d stand for config.bin, str.ini, record.ini and
        // the data folder.
        QStringList words;
    };
    // The nullptr rows run on an untouched folder and must succeed silently. The NoDataFolder rows
    // use "" rather than nullptr, so that the file check below is true and breakFile still runs.
    const Case cases[] = {
        {nullptr, Broken::Missing, apply, 0, {}},
        {nullptr, Broken::Missing, encode, 0, {}},
        {nullptr, Broken::Missing, show, 0, {}},

        {"config.bin",
         Broken::WrongSize,
         apply,
         3,
         {"%c", "holds 100 bytes, not 2022", "kept aside", "nothing was sent to the mouse"}},
        {"config.bin",
         Broken::WrongSize,
         encode,
         3,
         {"%c", "holds 100 bytes, not 2022", "kept aside", "no macros were encoded"}},
        {"config.bin",
         Broken::WrongSize,
         show,
         3,
         {"%c", "holds 100 bytes, not 2022", "kept aside", "no profile to show"}},

        {"config.bin",
         Broken::Folder,
         apply,
         3,
         {"%c", "is a folder", "left in place", "nothing was sent to the mouse"}},
        {"config.bin",
         Broken::Folder,
         encode,
         3,
         {"%c", "is a folder", "left in place", "no macros were encoded"}},
        {"config.bin",
         Broken::Folder,
         show,
         3,
         {"%c", "is a folder", "left in place", "no profile to show"}},

        {"config.bin",
         Broken::Fifo,
         apply,
         3,
         {"%c", "is a FIFO", "left in place", "nothing was sent to the mouse"}},
        {"config.bin",
         Broken::Fifo,
         encode,
         3,
         {"%c", "is a FIFO", "left in place", "no macros were encoded"}},
        {"config.bin",
         Broken::Fifo,
         show,
         3,
         {"%c", "is a FIFO", "left in place", "no profile to show"}},

        {"config.bin",
         Broken::Unreadable,
         apply,
         3,
         {"%c", "kept aside", "nothing was sent to the mouse"}},
        {"config.bin",
         Broken::Unreadable,
         encode,
         3,
         {"%c", "kept aside", "no macros were encoded"}},
        {"config.bin", Broken::Unreadable, show, 3, {"%c", "kept aside", "no profile to show"}},

        {"config.bin",
         Broken::Missing,
         apply,
         3,
         {"Config file is not exist.", "%c is missing; nothing was sent to the mouse"}},
        {"config.bin",
         Broken::Missing,
         encode,
         3,
         {"Config file is not exist.", "%c is missing; no macros were encoded"}},
        {"config.bin",
         Broken::Missing,
         show,
         3,
         {"Config file is not exist.", "%c is missing; there is no profile to show"}},

        {"", Broken::NoDataFolder, apply, 3, {"%d"}},
        {"", Broken::NoDataFolder, encode, 3, {"%d"}},
        {"", Broken::NoDataFolder, show, 3, {"%c is missing"}},

        {"str.ini", Broken::Folder, apply, 3, {"%s", "folder", "nothing was sent to the mouse"}},
        {"str.ini", Broken::Fifo, show, 3, {"%s", "FIFO"}},
        {"record.ini", Broken::Fifo, encode, 3, {"%r", "FIFO", "no macros were encoded"}},
        {"record.ini", Broken::Folder, show, 3, {"%r", "folder"}},
    };
    // Each case gets its own folder, broken one way, with one command run on it.
    for (const Case& c : cases) {
        // The trace label joins the file, the numeric Broken value and the command, so a failing
        // row can be found among the rows that share a file.
        SCOPED_TRACE((QString(c.file ? c.file : "") + " " + QString::number(int(c.how)) + ": " +
                      c.command.join(' '))
                         .toStdString());
        // chmod does not keep root out.
        if (c.how == Broken::Unreadable && ::geteuid() == 0) continue;
        // A fresh folder per case keeps one case's damage out of the next.
        DataFolder data;
        const QString dir = data.path();
        // Snapshots are taken before breaking anything; the order config.bin, str.ini, record.ini
        // matches the names array below.
        const QByteArray before[] = {data.read("config.bin"), data.read("str.ini"),
                                     data.read("record.ini")};
        if (c.file) {
            // Without this wrapper, a failed ASSERT inside breakFile would let the case run on a
            // half-broken folder.
            ASSERT_NO_FATAL_FAILURE(breakFile(data, c.file, c.how));
        }

        // The table's list is copied before --data-dir is appended, because c is const.
        const CtlRun r = rx240ctl(QStringList(c.command) << "--data-dir" << dir);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // word is a copy, so the placeholders are replaced without changing the table. For
        // example, "%c is missing" becomes the folder's full config.bin path followed by " is
        // missing".
        for (QString word : c.words) {
            word.replace("%c", data.file("config.bin"))
                .replace("%s", data.file("str.ini"))
                .replace("%r", data.file("record.ini"))
                .replace("%d", dir);
            EXPECT_TRUE(r.err.contains(word)) << word.toStdString() << "\n" << r.err.toStdString();
        }
        // A success must leave standard error empty; the remaining checks are only for failures.
        if (c.exitCode == 0) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
            continue;
        }
        // A failed command must not report an apply or an encode as done.
        EXPECT_FALSE(r.out.contains("applied")) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains("encoded")) << r.out.toStdString();
        // A show with a broken config.bin must print no part of the profile. QString of nullptr is
        // empty, so the nullptr rows never match here.
        if (c.command == show && QString(c.file) == "config.bin") {
            EXPECT_FALSE(r.out.contains("report rate:")) << r.out.toStdString();
        }
        // The command must not recreate a folder that was removed; no file checks are possible
        // after that.
        if (c.how == Broken::NoDataFolder) {
            EXPECT_FALSE(QFileInfo::exists(dir));
            continue;
        }
        // The other files are as they were; a broken one that is not a file stays there.
        const char* const names[] = {"config.bin", "str.ini", "record.ini"};
        // Files that were not broken must be byte-equal to their snapshots. A broken folder or
        // FIFO must still be there, a wrongly sized config.bin must be kept as config.bin.bad, and
        // a missing file must not be created.
        for (size_t i = 0; i < std::size(names); ++i) {
            SCOPED_TRACE(names[i]);
            if (QString(c.file) != names[i]) {
                EXPECT_EQ(data.read(names[i]), before[i]);
            } else if (c.how == Broken::Folder) {
                EXPECT_TRUE(QFileInfo(data.file(names[i])).isDir());
            } else if (c.how == Broken::Fifo) {
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(data.file(names[i])).constData(), &st), 0);
                EXPECT_TRUE(S_ISFIFO(st.st_mode));
            } else if (c.how == Broken::WrongSize) {
                // "kept aside" in standard error means this: the 100 bytes must be found unchanged
                // under config.bin.bad.
                EXPECT_EQ(data.read("config.bin.bad"), QByteArray(100, '\x01'));
            } else if (c.how == Broken::Missing) {
                EXPECT_FALSE(QFileInfo::exists(data.file(names[i])));
            }
        }
    }
}

// str.ini holds three sections, each with its own caption for button 1. The locale given to each
// run decides which section show reads.
TEST(Rx240ctl, ShowUsesTheUserLanguage) {
    DataFolder data;
    data.write("str.ini",
               "[Setting-EN]\nItem1=Fire!\n[Setting-CHS]\nItem1=\xe5\xbc\x80\xe7\x81\xab\n"
               "[Setting-CHT]\nItem1=\xe9\x96\x8b\xe7\x81\xab\n");
    struct Case {
        const char* locale;
        const char* section;
        QString caption;
        rx::Language language;
    };
    // The C locale maps to the English section, zh_CN to the simplified section and zh_TW to the
    // traditional one.
    const Case cases[] = {
        {"C.UTF-8", "Setting-EN", "Fire!", rx::Language::English},
        {"zh_CN.UTF-8", "Setting-CHS", QString::fromUtf8("\xe5\xbc\x80\xe7\x81\xab"),
         rx::Language::SimplifiedChinese},
        {"zh_TW.UTF-8", "Setting-CHT", QString::fromUtf8("\xe9\x96\x8b\xe7\x81\xab"),
         rx::Language::TraditionalChinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const CtlRun r = rx240ctl({"show", "--data-dir", data.path()}, c.locale);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(
            QString("button names: %1 [%2]\n").arg(data.file("str.ini"), QString(c.section))))
            << r.out.toStdString();
        // The expected function texts come from UiTexts in the same language, so the test does not
        // copy translations into itself.
        const rx::UiTexts texts(c.language);
        const QString button1 =
            "  button  1: " + texts.qtext(rx::ui_text::kLeftClick) + " \"" + c.caption + "\"\n";
        EXPECT_TRUE(r.out.contains(button1)) << r.out.toStdString();
        // The lighting line is checked too, so that the language applies to the function texts as
        // well as the captions.
        EXPECT_TRUE(r.out.contains("lighting: " + texts.qtext(rx::ui_text::kStandardMode)));
        // None of the other sections' captions may appear, which shows that exactly one section
        // was read.
        for (const Case& other : cases)
            if (&other != &c) {
                EXPECT_FALSE(r.out.contains(other.caption));
            }
    }
}

// Names far longer than a terminal line must be printed whole, with nothing cut off or inserted.
TEST(Rx240ctl, LongNamesPrintWholeOnTheirOwnLines) {
    DataFolder data;
    const QString macro = QString("Jump-").repeated(400);  // 2,000 characters
    // 200 repeats of five characters make a caption of 1,000 characters.
    const QString caption = QString("Fire-").repeated(200);
    // The long macro comes first, so its output must end cleanly before the second macro's line.
    data.write("record.ini", ("[" + macro + "]\nItemCount=1\nItem0=A   Dn\n" +
                              "[Next]\nItemCount=1\nItem0=B   Up\n")
                                 .toUtf8());
    // Only Item2 gets a caption, so the long text belongs to button 2.
    data.write("str.ini", ("[Setting-EN]\nItem2=" + caption + "\n").toUtf8());
    const CtlRun r = rx240ctl({"show", "--data-dir", data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The long name and the following macro must sit on consecutive lines, which rules out
    // wrapping, padding and truncation.
    EXPECT_TRUE(r.out.contains("\n  1 " + macro +
                               ": loop count 0, 1 event\n      A   Dn\n"
                               "  2 Next: loop count 0, 1 event\n      B   Up\n"))
        << r.out.toStdString();
    // The caption must be followed directly by a newline and the next button's line.
    EXPECT_TRUE(r.out.contains("\n  button  2: Right Click \"" + caption + "\"\n  button  3: "))
        << r.out.toStdString();
}

// show's figures are those of the other commands: DPI levels as set takes them and show --json
// gives them, events (presses and releases, not delays) as macro list counts them.
TEST(Rx240ctl, ShowCountsAsSetAndMacroListDo) {
    DataFolder data;
    // The added macro alternates events and delays: Item0 is "C Dn", Item1 "20 ms", Item2 "C Up"
    // and so on, for 26 items holding 13 events.
    QByteArray delays = "[Delays]\nItemCount=26\n";  // 13 events, each followed by a delay
    // For each e, item 2e is the event and item 2e+1 its delay; even e presses the key and odd e
    // releases it.
    for (int e = 0; e < 13; ++e)
        delays += QStringLiteral("Item%1=C   %2\nItem%3=20 ms\n")
                      .arg(2 * e)
                      .arg(e % 2 ? "Up" : "Dn")
                      .arg(2 * e + 1)
                      .toUtf8();
    // The new macro is appended after the sample macros, so Jump and Long keep slots 1 and 2.
    data.write("record.ini", rx::test::kSampleRecordIni + delays);
    // data.run runs the command in this fixture folder. The change gives show a stage whose level
    // is not the factory one.
    const CtlRun set = data.run({"set", "dpi", "2", "--level", "5"});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();

    const CtlRun show = data.run({"show"});
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    const CtlRun json = data.run({"show", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const CtlRun list = data.run({"macro", "list"});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();

    // Stage 2 must be shown at level 5, where the level table counts from 0 and the command counts
    // from 1, so its text is entry 4.
    EXPECT_TRUE(show.out.contains(
        QString("  stage 2: %1 (level 5)\n").arg(QString::fromUtf8(rx::DpiLevelText(0, 4)))))
        << show.out.toStdString();
    // show --json gives one DPI entry per stage, four in all.
    const QJsonArray dpi = QJsonDocument::fromJson(json.out.toUtf8())["dpi"].toArray();
    ASSERT_EQ(dpi.size(), 4) << json.out.toStdString();
    const QRegularExpression stage(R"(^  stage (\d): .* \(level (\d+)\))",
                                   QRegularExpression::MultilineOption);
    int stages = 0;
    // Stage numbers start at 1 and JSON indexes at 0: stage 2's printed level is compared with
    // dpi[1]["level"].
    for (auto it = stage.globalMatch(show.out); it.hasNext(); ++stages) {
        const QRegularExpressionMatch m = it.next();
        EXPECT_EQ(m.captured(2).toInt(), dpi[m.captured(1).toInt() - 1]["level"].toInt())
            << m.captured(0).toStdString();
    }
    // Exactly four stage lines must match, so a changed format cannot pass by matching nothing.
    EXPECT_EQ(stages, 4) << show.out.toStdString();

    // Name to "N events", from each command's lines.
    auto counts = [](const QString& out, const char* pattern) {
        // Maps each macro's name to its "N event(s)" text; a name seen twice keeps its last count.
        std::map<QString, QString> found;
        const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(out); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            found[m.captured(1)] = m.captured(2);
        }
        return found;
    };
    // show's lines look like "  1 Jump: loop count 0, 2 events"; macro list's look like "1  Jump
    // (2 events, loop 0)".
    const auto shown = counts(show.out, R"(^  \d+ (\S+): loop count \d+, (\d+ events?)$)");
    const auto listed = counts(list.out, R"(^\d+  (\S+)  \((\d+ events?)[,)])");
    // Three macros, the sample's Jump and Long plus Delays, must be found, and both commands must
    // give each the same count.
    EXPECT_EQ(shown.size(), 3u) << show.out.toStdString();
    EXPECT_EQ(shown, listed) << list.out.toStdString();
    // Delays are never counted: Jump counts 2 events for three lines, and Delays counts 13 for 26
    // items.
    EXPECT_EQ(shown.at("Jump"), "2 events");
    EXPECT_EQ(shown.at("Delays"), "13 events");
}

// A shared profile whose names and events carry terminal controls: an OSC that retitles the
// window (ESC ] ... BEL), the one-character C1 CSI (U+009B, UTF-8 C2 9B), a full reset (ESC c)
// and DEL. A section name cannot hold ']', so the macro's name takes the others.
const QByteArray kRetitle = "\x1b]0;pwned\x07";
// The literal is split because a hex escape takes every hex digit after it: written as one
// literal, "\x9b2" would run into the '2'.
const QByteArray kCsi =
    "\xc2\x9b"
    "2J";
// Split for the same reason: the 'c' after the escape byte is a hex digit and would join the
// escape.
const QByteArray kHostileMacro =
    "Jump\x1b"
    "c\x7f\xc2\x9b";

// Button 1's caption ends with the retitle sequence and button 2's is the C1 CSI. The hostile
// macro has a retitle inside an event and a BEL after its delay, and a plain macro follows it.
struct HostileFolder : rx::test::DataFolder {
    HostileFolder()
        : rx::test::DataFolder(
              rx::configFileBytes(rx::factoryProfileRecord(), 1),
              "[Setting-EN]\nItem1=Fire" + kRetitle + "\nItem2=" + kCsi + "\n",
              "[" + kHostileMacro + "]\nItemCount=3\nItem0=A" + kRetitle +
                  "   Dn\nItem1=50 ms\x07\nItem2=A   Up\n[Plain]\nItemCount=2\nItem0=B   Dn\n"
                  "Item1=B   Up\n") {}
};

// The characters of text that a terminal takes as controls; line breaks end our lines.
QString rawControls(const QString& text) {
    // Collects C0 controls other than newline, plus DEL and the C1 range 0x7f–0x9f, each written
    // as "U+XXXX ". For example, ESC gives "U+001B ", so a failure names the bytes that leaked.
    QString found;
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\n') || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
            found += QString::asprintf("U+%04X ", c.unicode());
    return found;
}

TEST(Rx240ctl, ReadableOutputEscapesTerminalControls) {
    const HostileFolder data;
    const QString macro = QString::fromUtf8(kHostileMacro);
    const QString escapedMacro = "Jump\\u001bc\\u007f\\u009b";
    struct Case {
        QStringList args;
        int exitCode;
        QStringList contains;  // in standard output and error
        // A null QString skips the check of the whole output, while "" demands empty standard
        // output, as the "Nope" row does.
        QString out;           // the whole standard output, when not null
    };
    const Case cases[] = {
        {{"show"},
         0,
         {"  button  1: Left Click \"Fire\\u001b]0;pwned\\u0007\"\n",
          "  button  2: Right Click \"\\u009b2J\"\n",
          "  1 " + escapedMacro +
              ": loop count 0, 2 events\n      A\\u001b]0;pwned\\u0007   Dn\n      50 ms\\u0007\n"
              "      A   Up\n  2 Plain: loop count 0, 2 events\n"},
         {}},
        {{"macro", "list"},
         0,
         {},
         "1  " + escapedMacro + "  (2 events, loop 0)\n2  Plain  (2 events, loop 0)\n"},
        {{"macro", "show", macro}, 0, {}, "A\\u001b]0;pwned\\u0007   Dn\n50 ms\\u0007\nA   Up\n"},
        {{"macro", "show", "Nope"}, 2, {"it holds " + escapedMacro + ", Plain"}, ""},
        // An escaped word would name no macro: the name is left out.
        {{"complete", "macros"}, 0, {}, "Plain\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlRun r = data.run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // Whatever the command, neither stream may carry a raw control character.
        EXPECT_EQ(rawControls(r.out + r.err), "");
        for (const QString& text : c.contains)
            EXPECT_TRUE((r.out + r.err).contains(text)) << (r.out + r.err).toStdString();
        // The table uses {} for rows whose full output is not pinned, which gives a null string
        // here.
        if (!c.out.isNull()) {
            EXPECT_EQ(r.out.toStdString(), c.out.toStdString());
        }
    }

    // JSON is for programs: the texts stay as the files hold them.
    const CtlRun json = data.run({"show", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    // The JSON output is parsed as one object; buttons.A lists the captions, with index 0 for
    // button 1.
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    const QJsonArray a = o["buttons"].toObject()["A"].toArray();
    ASSERT_GE(a.size(), 2) << json.out.toStdString();
    // JSON keeps the raw bytes, so these captions must match the file text before any escaping.
    EXPECT_EQ(a[0].toObject()["caption"].toString(), QString::fromUtf8("Fire" + kRetitle));
    EXPECT_EQ(a[1].toObject()["caption"].toString(), QString::fromUtf8(kCsi));
    // The macro names also stay raw in JSON, including the hostile one.
    EXPECT_EQ(o["macros"].toArray(), QJsonArray({macro, "Plain"}));
}

// Runs encode and then apply on one folder; each must write a config.bin of 2022 bytes.
TEST(Rx240ctl, ApplyAndEncodeSaveAsTheConfiguratorDoes) {
    DataFolder data;
    // Encoding writes the macros of record.ini into config.bin's macro slots.
    CtlRun r = rx240ctl({"macros", "--encode", "--data-dir", data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QByteArray config = data.read("config.bin");
    ASSERT_EQ(config.size(), 2022);
    // Slot 1 holds "A Dn, 50 ms, A Up" after its two loop count bytes.
    EXPECT_EQ(config.mid(1 + 384 + 2, 4), QByteArray("\x05\x04\x80\x04", 4));

    // apply is run after encode on the same folder, against the virtual mouse.
    r = rx240ctl({"--virtual-mouse", "apply", "--data-dir", data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    config = data.read("config.bin");
    ASSERT_EQ(config.size(), 2022);
    // Byte 0 must be 1 after the save, the same value FirstSaveWritesTheFirstRunNames requires of
    // a folder that started at flag 0.
    EXPECT_EQ(config[0], 1);
    // The fixture's flag is 1, so the user's caption in str.ini must survive the save.
    EXPECT_TRUE(data.read("str.ini").contains("Item1=Fire!"));
}

// A fresh installation's config.bin (flag 0) saved by rx240ctl: str.ini gets the default names
// the configurator would have written at its first start, in the user's language.
TEST(Rx240ctl, FirstSaveWritesTheFirstRunNames) {
    const QStringList apply = {"--virtual-mouse", "apply"};
    const QStringList encode = {"macros", "--encode"};
    struct Case {
        QStringList command;
        uint8_t flag;
        const char* locale;
        rx::Language language;
        bool reset;
    };
    // Flag 0 rows expect the first-run names to be written; flag 1 rows expect the existing names
    // to be kept.
    const Case cases[] = {
        {apply, 0, "C.UTF-8", rx::Language::English, true},
        {apply, 0, "zh_CN.UTF-8", rx::Language::SimplifiedChinese, true},
        {encode, 0, "zh_TW.UTF-8", rx::Language::TraditionalChinese, true},
        {apply, 1, "C.UTF-8", rx::Language::English, false},
        {encode, 1, "zh_CN.UTF-8", rx::Language::SimplifiedChinese, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1, flag %2, %3")
                         .arg(c.command.join(' '))
                         .arg(c.flag)
                         .arg(c.locale)
                         .toStdString());
        // The folder is built with this case's first-run flag in config.bin.
        DataFolder data(c.flag);
        const CtlRun r = rx240ctl(QStringList(c.command) << "--data-dir" << data.path(), c.locale);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The save turns the flag to 1, so a later run does not write the first-run names again.
        EXPECT_EQ(data.read("config.bin")[0], 1);

        // str.ini is read back directly, so the test checks the file rather than what show prints
        // from it.
        const rx::IniDocument doc = rx::IniFile(data.file("str.ini")).load();
        const rx::UiTexts texts(c.language);
        // The section that the user's language writes to; its name comes from UiTexts, not from
        // the test.
        const QString section = texts.qtext(rx::ui_text::kSettingSection);
        // The fixture's names are English ones: kept under English, named after the buttons'
        // functions when another language saves.
        if (c.language == rx::Language::English) {
            // In English the fixture's Item9 keeps its value, even in the first-run cases.
            EXPECT_EQ(doc.value("Setting-EN", "Item9"), "Mine");
        } else {
            EXPECT_EQ(doc.value("Setting-EN", "Item1"), "Left Click");
            EXPECT_EQ(doc.value("Setting-EN", "Item9"), "Key Off");
        }
        // Flag 1 rows end here, because no first-run names were written to check.
        if (!c.reset) {
            if (c.language == rx::Language::English) {
                EXPECT_EQ(doc.value("Setting-EN", "Item1"), "Fire!");
            } else {
                // The user's own section, never written, names every button.
                EXPECT_EQ(doc.value(section, "Item1"), texts.qtext(rx::ui_text::kLeftClick));
            }
            continue;
        }
        // First-run names are in the user's language: items 1 and 13 get the left-click text, 6
        // and 83 their own texts, 7 the fixed "DPI Loop" in every language, and the skin path is
        // Carbon.
        EXPECT_EQ(doc.value(section, "Item1"), texts.qtext(rx::ui_text::kLeftClick));
        EXPECT_EQ(doc.value(section, "Item13"), texts.qtext(rx::ui_text::kLeftClick));
        EXPECT_EQ(doc.value(section, "Item6"), texts.qtext(rx::ui_text::kRgbOnOff));
        EXPECT_EQ(doc.value(section, "Item7"), "DPI Loop");
        EXPECT_EQ(doc.value(section, "Item83"), texts.qtext(rx::ui_text::kKeyOff));
        EXPECT_EQ(doc.value("Skins", "Path"), "Carbon");

        // Saved once, the names are the user's: a second run keeps them.
        ASSERT_TRUE(rx::IniFile(data.file("str.ini")).writeString(section, "Item1", "Mine too"));
        const CtlRun again =
            rx240ctl(QStringList(c.command) << "--data-dir" << data.path(), c.locale);
        ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_EQ(rx::IniFile(data.file("str.ini")).load().value(section, "Item1"), "Mine too");
    }
}

// Without --virtual-mouse no device is found: exit 1, the mouse message on standard error, and a
// config.bin left byte for byte as it was.
TEST(Rx240ctl, ApplyWithoutMouse) {
    DataFolder data;
    const QByteArray before = data.read("config.bin");
    const CtlRun r = rx240ctl({"apply", "--data-dir", data.path()});  // no RX-240 here
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("The system did not detect the gaming mouse!"));
    EXPECT_EQ(data.read("config.bin"), before);
}

}  // namespace
