// rx240ctl macro: record.ini and the macro slots of config.bin kept in step, as the advanced
// page keeps them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "macros/macro_codec.h"
#include "profile/config_file.h"
#include "profile/folder_lock.h"
#include "profile/ini_file.h"
#include "profile/profile_record.h"
#include "support/data_folder.h"
#include "support/files.h"

namespace {

using rx::test::writeFile;

using rx::ProfileRecord;
using rx::test::CtlRun;
using rx::test::DataFolder;

// One macro as record.ini holds it: its section name and its Item lines in order, key events such
// as "A   Dn" and delays such as "50 ms".
struct Macro {
    QString name;
    QStringList entries;
};

// record.ini as the store writes it; also the form sectionsOf gives back.
QString recordIni(const std::vector<Macro>& macros) {
    // Each macro becomes a section with ItemCount, then Item0 to Item(n-1). For {"Jump", {"A
    // Dn", "50 ms", "A   Up"}} that gives "[Jump]\nItemCount=3\nItem0=A   Dn\nItem1=50 ms\nItem2=A
    // Up\n". No macros gives an empty string.
    QString text;
    for (const Macro& m : macros) {
        text += QStringLiteral("[%1]\nItemCount=%2\n").arg(m.name).arg(m.entries.size());
        for (qsizetype j = 0; j < m.entries.size(); ++j)
            text += QStringLiteral("Item%1=%2\n").arg(j).arg(m.entries[j]);
    }
    return text;
}

// Every section and key line of a record.ini, in file order.
QString sectionsOf(const QByteArray& bytes) {
    // The bytes are read back through IniDocument and written out again in recordIni's layout, so
    // the comparison rests on sections, keys and values in order rather than on the file's raw
    // bytes.
    const rx::IniDocument doc = rx::IniDocument::fromBytes(bytes);
    QString text;
    for (const QString& section : doc.sectionNames()) {
        text += QStringLiteral("[%1]\n").arg(section);
        for (const auto& [key, value] : doc.entries(section))
            text += QStringLiteral("%1=%2\n").arg(key, value);
    }
    return text;
}

// config.bin is one leading byte followed by the record, so the copy starts at index 1. A file of
// the wrong size records a test failure and yields a default record.
ProfileRecord recordOf(const QByteArray& configBin) {
    ProfileRecord r;
    EXPECT_EQ(configBin.size(), rx::kConfigFileSize);
    if (configBin.size() == rx::kConfigFileSize)
        std::copy(configBin.begin() + 1, configBin.end(), r.data());
    return r;
}

// The slots of the first twelve macros as the page leaves them: their events, then loops[k].
void setSlots(ProfileRecord& r, const std::vector<Macro>& macros,
              const std::vector<uint16_t>& loops) {
    // There is one loop count for each macro that has a slot. With 13 macros and 12 slots that
    // means 12 counts. A failed ASSERT returns from this function early, leaving the record partly
    // set.
    ASSERT_EQ(loops.size(), std::min<size_t>(macros.size(), ProfileRecord::kMacroSlots));
    for (size_t k = 0; k < loops.size(); ++k) {
        // Encoding fails when the events do not fit in one slot, which the test treats as fatal.
        ASSERT_TRUE(rx::encodeMacroSlot(macros[k].entries, r.macroSlot(int(k))));
        // The loop count goes into the same slot after its events are encoded.
        rx::setMacroLoopCount(r.macroSlot(int(k)), loops[k]);
    }
}

// M1 to Mn, each with events of its own.
std::vector<Macro> numbered(int n) {
    // The delay k*10 gives each macro its own bytes, so M3 holds "30 ms" and a macro moved to the
    // wrong slot shows up.
    std::vector<Macro> macros;
    for (int k = 1; k <= n; ++k)
        macros.push_back({QStringLiteral("M%1").arg(k),
                          {"A   Dn", QStringLiteral("%1 ms").arg(k * 10), "A   Up"}});
    return macros;
}

// Slot k gets loop count k+1, so a shift after a delete changes every count visibly.
std::vector<uint16_t> oneToTwelve() {
    std::vector<uint16_t> loops;
    for (uint16_t k = 1; k <= 12; ++k) loops.push_back(k);
    return loops;
}

// A folder holding the macros before, their slots encoded with loopsBefore.
struct MacroFolder {
    // The data folder the command works on: config.bin, str.ini and record.ini.
    DataFolder data;
    // The events file lives here, outside the data folder.
    QTemporaryDir files;
    // The record as first written. Expected results start from it, so bytes outside the rewritten
    // slots must stay as they were.
    ProfileRecord before;

    // Reads the factory config.bin, encodes the given macros into its slots and writes it back.
    // The leading byte is kept, or set to 1 when the factory file is empty.
    MacroFolder(const std::vector<Macro>& macros, const std::vector<uint16_t>& loops) {
        const QByteArray factory = data.read("config.bin");
        before = recordOf(factory);
        setSlots(before, macros, loops);
        data.write("config.bin",
                   rx::configFileBytes(before, uint8_t(factory.isEmpty() ? 1 : factory[0])));
        // record.ini is written only when there are macros, so an empty list leaves the folder
        // without one.
        if (!macros.empty()) data.write("record.ini", recordIni(macros).toUtf8());
    }
    // The path is the same on every call, so what one step writes there the next step can import.
    QString file() const { return files.filePath("events.txt"); }
    // "FILE" stands for the events file.
    CtlRun macro(QStringList words, const QStringList& global = {}) const {
        // Every "FILE" word is swapped for the events file's path before the run.
        for (QString& w : words)
            if (w == "FILE") w = file();
        // The words follow the "macro" subcommand. Options in global are passed to the run
        // separately.
        return data.run(QStringList("macro") << words, global);
    }
};

const QStringList kJump = {"A   Dn", "50 ms", "A   Up"};
const QStringList kLong = {"B   Dn", "B   Up"};
const QStringList kThird = {"C   Dn", "C   Up"};
// kTwo and kThree share their first macros, so several cases can start from two or three.
const std::vector<Macro> kTwo = {{"Jump", kJump}, {"Long", kLong}};
const std::vector<Macro> kThree = {{"Jump", kJump}, {"Long", kLong}, {"Third", kThird}};

// n key-down and key-up pairs, two events each. The full-slot case and the slot-overflow case
// build on this: 31 pairs plus one Dn is 63 events, and 32 pairs is 64.
QByteArray pairs(int n) {
    QByteArray text;
    for (int i = 0; i < n; ++i) text += "A Dn\nA Up\n";
    return text;
}

TEST(Rx240ctlMacro, CommandsKeepRecordIniAndTheSlotsInStep) {
    const QStringList rich = {"Ctrl   Dn",     "20 ms",      "Num 1   Dn",
                              "1300 ms",       "Num 1   Up", "M-Button   Dn",
                              "M-Button   Up", "Ctrl   Up",  "25599 ms"};
    QStringList full;  // 63 events, 126 bytes: a slot to the last byte
    // The events alternate Dn and Up starting with Dn, so the 63rd, at i = 62, is a Dn.
    for (int i = 0; i < 63; ++i) full << (i % 2 ? "A   Up" : "A   Dn");
    std::vector<Macro> thirteenAfterDelete = numbered(13);
    // Deleting M1 moves M2 to M13 up one place. M13 lands in the last slot.
    thirteenAfterDelete.erase(thirteenAfterDelete.begin());
    // Slots 1 to 11 take M2 to M12 with their counts 2 to 12. The last slot is expected to receive
    // M13's events and keep the count 12 it already held.
    std::vector<uint16_t> loopsAfterDelete = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12};
    std::vector<Macro> thirteenImported = numbered(13);
    // Only M13 changes. It has no slot, so config.bin should stay as it was and its loop counts
    // unchanged.
    thirteenImported[12].entries = {"Z   Dn", "Z   Up"};

    // A starting folder, the commands to run in order, and the record.ini and slot loop counts
    // expected after them.
    struct Case {
        const char* what;
        std::vector<Macro> before;
        std::vector<uint16_t> loopsBefore;
        QByteArray file;                 // the events file, for import
        std::vector<QStringList> steps;  // "show" steps write the events file
        std::vector<Macro> after;
        std::vector<uint16_t> loopsAfter;
    };
    // A new macro starts with loop count 1. An import of an existing name, matched without regard
    // to case, keeps its place and count. The loose import shows how input lines come back in
    // normal form: blank lines and CRs dropped, key names cased, "50ms" read as "50 ms", and three
    // spaces before Dn or Up.
    const Case cases[] = {
        {"new without record.ini", {}, {}, {}, {{"new", "Jump"}}, {{"Jump", {}}}, {1}},
        {"new after the others",
         kTwo,
         {3, 7},
         {},
         {{"new", "Third"}},
         {{"Jump", kJump}, {"Long", kLong}, {"Third", {}}},
         {3, 7, 1}},
        {"import of a new macro written loosely",
         kTwo,
         {3, 7},
         "a dn\r\n\r\n  50ms \r\nl-button    Dn\r\n1300 MS\r\nL-BUTTON\tup\r\nA  Up\r\n"
         "num 1 dn\r\nup up\r\n",
         {{"import", "Loose", "FILE"}},
         {{"Jump", kJump},
          {"Long", kLong},
          {"Loose",
           {"A   Dn", "50 ms", "L-Button   Dn", "1300 ms", "L-Button   Up", "A   Up", "Num 1   Dn",
            "Up   Up"}}},
         {3, 7, 1}},
        {"import replaces the events; name, place and loop count stay",
         kThree,
         {3, 7, 9},
         "C Dn\n25599 ms\nC Up\n0 ms\n",
         {{"import", "LONG", "FILE"}},
         {{"Jump", kJump}, {"Long", {"C   Dn", "25599 ms", "C   Up", "0 ms"}}, {"Third", kThird}},
         {3, 7, 9}},
        {"import of no events empties a macro and keeps its loop count",
         kTwo,
         {3, 7},
         "\n\r\n",
         {{"import", "Long", "FILE"}},
         {{"Jump", kJump}, {"Long", {}}},
         {3, 7}},
        {"an empty macro given events runs once",
         {{"Jump", kJump}, {"Empty", {}}},
         {3, 0},
         "A Dn\n",
         {{"import", "Empty", "FILE"}},
         {{"Jump", kJump}, {"Empty", {"A   Dn"}}},
         {3, 1}},
        {"events that fill a slot exactly",
         kTwo,
         {3, 7},
         pairs(31) + "A Dn\n",
         {{"import", "Full", "FILE"}},
         {{"Jump", kJump}, {"Long", kLong}, {"Full", full}},
         {3, 7, 1}},
        {"loop counts, the largest too",
         kTwo,
         {3, 7},
         {},
         {{"loop", "jump", "65535"}, {"loop", "Long", "1"}},
         kTwo,
         {65535, 1}},
        {"delete moves the later loop counts up",
         kThree,
         {3, 7, 9},
         {},
         {{"delete", "JUMP"}},
         {{"Long", kLong}, {"Third", kThird}},
         {7, 9}},
        {"a new macro in the slot a deleted one left",
         kThree,
         {3, 7, 9},
         {},
         {{"delete", "Third"}, {"new", "Fresh"}},
         {{"Jump", kJump}, {"Long", kLong}, {"Fresh", {}}},
         {3, 7, 1}},
        {"show, then import of what it printed, copies a macro",
         {{"Rich", rich}},
         {5},
         {},
         {{"show", "rich"}, {"import", "Copy", "FILE"}},
         {{"Rich", rich}, {"Copy", rich}},
         {5, 1}},
        {"delete the first of thirteen: the thirteenth gets the last slot",
         numbered(13),
         oneToTwelve(),
         {},
         {{"delete", "M1"}},
         thirteenAfterDelete,
         loopsAfterDelete},
        {"import into the thirteenth, which has no slot",
         numbered(13),
         oneToTwelve(),
         "Z Dn\nZ Up\n",
         {{"import", "M13", "FILE"}},
         thirteenImported,
         oneToTwelve()},
        {"delete the thirteenth",
         numbered(13),
         oneToTwelve(),
         {},
         {{"delete", "m13"}},
         numbered(12),
         oneToTwelve()},
    };
    auto check = [](const Case& c) {
        // Each case gets its own folder, so no case sees another's files.
        const MacroFolder folder(c.before, c.loopsBefore);
        // A null file means no events file. "\n\r\n" is not null and is written as a file with no
        // events.
        if (!c.file.isNull()) writeFile(folder.file(), c.file);
        for (const QStringList& step : c.steps) {
            const CtlRun r = folder.macro(step);
            ASSERT_EQ(r.exitCode, 0) << step.join(' ').toStdString() << ": " << r.err.toStdString();
            EXPECT_EQ(r.err, "");
            // The output of show is stored as the events file, so a following import reads back
            // exactly what show printed.
            if (step[0] == "show")
                writeFile(folder.file(), r.out.toUtf8());
            else
                EXPECT_EQ(r.out, "saved " + folder.data.file("config.bin") + "\n");
        }
        EXPECT_EQ(sectionsOf(folder.data.read("record.ini")).toStdString(),
                  recordIni(c.after).toStdString());
        ProfileRecord expected = folder.before;
        // setSlots rewrites only the first c.after.size() slots, up to twelve. A slot a delete
        // leaves empty must therefore keep its old bytes; after deleting Jump, the third slot
        // still holds Third's events with loop 9.
        setSlots(expected, c.after, c.loopsAfter);
        // The whole file is compared, and the expected leading byte is 1.
        EXPECT_TRUE(folder.data.read("config.bin") == rx::configFileBytes(expected, 1));
        // Loop counts are checked again one slot at a time, so a mismatch names its slot.
        for (size_t k = 0; k < c.loopsAfter.size(); ++k)
            EXPECT_EQ(
                rx::macroLoopCount(recordOf(folder.data.read("config.bin")).macroSlot(int(k))),
                c.loopsAfter[k])
                << "slot " << k;
    };
    for (const Case& c : cases) {
        // Failures inside check are labelled with the case name.
        SCOPED_TRACE(c.what);
        check(c);
    }
}

TEST(Rx240ctlMacro, RefusalsSayWhyAndWriteNothing) {
    struct Case {
        const char* what;
        QStringList words;
        QByteArray file;      // the events file; null: none
        const char* message;  // "FILE" stands for its path
        // Exit status 2 is the default for a refused command. Only the missing file expects 3.
        int status = 2;
        // By default the folder holds twelve macros, filling every slot, so a new name hits the
        // limit of 12. Cases about names use three macros so that limit does not come first.
        int macros = 12;
    };
    // One character over the longest name allowed.
    const QString tooLong(rx::kMacroNameMaxLength + 1, 'x');
    const Case cases[] = {
        {"show of an unknown macro", {"show", "Nope"}, {}, "no macro 'Nope' in"},
        {"the macros there are named", {"delete", "Nope"}, {}, "it holds M1, M2, M3"},
        {"loop of an unknown macro", {"loop", "Nope", "3"}, {}, "no macro 'Nope' in"},
        {"a 13th macro", {"new", "Fresh"}, {}, "Macro numbers up to 12."},
        {"a 13th macro by import",
         {"import", "Fresh", "FILE"},
         "A Dn\n",
         "Macro numbers up to 12."},
        {"a name too long", {"new", tooLong}, {}, "too long: 31 characters at most", 2, 3},
        {"a name there in another case", {"new", "m3"}, {}, "there is a macro 'M3' already", 2, 3},
        {"a blank name", {"new", "  "}, {}, "cannot be blank", 2, 3},
        {"a name record.ini cannot hold", {"new", "[x]"}, {}, "cannot be stored", 2, 3},
        {"an escape in a name", {"new", QStringLiteral("f\u001bc")}, {}, "cannot be stored", 2, 3},
        {"a C1 control in a name",
         {"new", QStringLiteral("f\u0085c")},
         {},
         "cannot be stored",
         2,
         3},
        {"DEL in a name by import",
         {"import", "f\x7f", "FILE"},
         "A Dn\n",
         "cannot be stored",
         2,
         3},
        {"a command for an event",
         {"import", "M1", "FILE"},
         "A Dn\nrm -rf /\n",
         "FILE:2: 'rm -rf /': a line is 'KEY Dn'"},
        {"a negative delay",
         {"import", "M1", "FILE"},
         "A Dn\n-5 ms\nA Up\n",
         "FILE:2: '-5 ms': a line is 'KEY Dn'"},
        {"a delay of twelve digits",
         {"import", "M1", "FILE"},
         "A Dn\n999999999999 ms\n",
         "FILE:2: '999999999999 ms': a delay is 0 to 25599 ms"},
        {"a line that is no event",
         {"import", "M1", "FILE"},
         "A Dn\n\nA Sideways\n",
         "FILE:3: 'A Sideways': a line is 'KEY Dn'"},
        {"an unknown key",
         {"import", "M1", "FILE"},
         "A Dn\r\nFoo Up\r\n",
         "FILE:2: 'Foo Up': 'Foo'"},
        {"a delay too long",
         {"import", "M1", "FILE"},
         "A Dn\n25600 ms\nA Up\n",
         "FILE:2: '25600 ms': a delay is 0 to 25599 ms"},
        {"more events than a slot holds",
         {"import", "M1", "FILE"},
         pairs(32),
         "FILE: the events need 128 bytes, a macro holds 126"},
        {"a long delay takes four bytes",
         {"import", "M1", "FILE"},
         pairs(31) + "A Dn\n1280 ms\n",
         "FILE: the events need 128 bytes"},
        {"loop 0", {"loop", "M1", "0"}, {}, "a number from 1 to 65535, not '0'"},
        {"loop 65536", {"loop", "M1", "65536"}, {}, "a number from 1 to 65535, not '65536'"},
        {"loop x", {"loop", "M1", "x"}, {}, "a number from 1 to 65535, not 'x'"},
        {"loop of a macro without a slot",
         {"loop", "M13", "5"},
         {},
         "only the first 12 have a loop count",
         2,
         13},
        {"--apply with list", {"list", "--apply"}, {}, "--apply goes with new"},
        {"--apply with show", {"show", "M1", "--apply"}, {}, "--apply goes with new"},
        {"an unknown subcommand", {"rename", "M1", "X"}, {}, "macro does not know rename"},
        {"a word missing", {"loop", "M1"}, {}, "macro loop takes NAME and N"},
        {"a word too many", {"delete", "M1", "M2"}, {}, "macro delete takes a NAME"},
        {"no subcommand", {}, {}, "macro needs a subcommand"},
        {"a missing events file", {"import", "M1", "FILE"}, {}, "FILE does not exist", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All loop counts are 4, one per slot, to at most 12.
        const std::vector<uint16_t> loops(size_t(std::min(c.macros, 12)), 4);
        const MacroFolder folder(numbered(c.macros), loops);
        if (!c.file.isNull()) writeFile(folder.file(), c.file);
        // Snapshots of all three files, each compared again after the refusal.
        const QByteArray config = folder.data.read("config.bin");
        const QByteArray strIni = folder.data.read("str.ini");
        const QByteArray record = folder.data.read("record.ini");

        const CtlRun r = folder.macro(c.words);
        EXPECT_EQ(r.exitCode, c.status);
        // The message may name the events file. Its "FILE" becomes the real path before matching.
        const QString message = QString(c.message).replace("FILE", folder.file());
        // A refusal is a single line on stderr with the program's prefix, and nothing on stdout.
        EXPECT_TRUE(r.err.startsWith("rx240ctl: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(message)) << r.err.toStdString();
        // Exactly one newline means the message is one line long.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(folder.data.read("config.bin") == config);
        EXPECT_TRUE(folder.data.read("str.ini") == strIni);
        EXPECT_TRUE(folder.data.read("record.ini") == record);
    }
}

TEST(Rx240ctlMacro, ListAndShowReadWithoutWriting) {
    std::vector<Macro> macros = numbered(13);
    // M2 has no events, so it lists as "0 events".
    macros[1].entries = {};
    // M3 gets a trailing blank entry. It is no event and must come back from show as an empty
    // line.
    macros[2].entries << "A   Dn"
                      << "";
    std::vector<uint16_t> loops = oneToTwelve();
    // The largest loop count, in slot 5.
    loops[4] = 65535;
    MacroFolder folder(macros, loops);
    const QByteArray config = folder.data.read("config.bin");
    const QByteArray strIni = folder.data.read("str.ini");

    QString expected;
    // Only lines ending in Dn or Up count as events; delays do not. Each numbered macro therefore
    // shows "2 events".
    for (size_t k = 0; k < macros.size(); ++k) {
        int events = 0;
        for (const QString& e : macros[k].entries)
            if (e.endsWith("Dn") || e.endsWith("Up")) ++events;
        const QString counted =
            QStringLiteral("%1 event%2").arg(events).arg(events == 1 ? "" : "s");
        // A slotted macro lists as "1  M1  (2 events, loop 1)". The thirteenth lists as "-  M13
        // (2 events, not bindable: only the first 12 are)".
        expected += k < 12 ? QStringLiteral("%1  %2  (%3, loop %4)\n")
                                 .arg(k + 1)
                                 .arg(macros[k].name, counted)
                                 .arg(loops[k])
                           : QStringLiteral("-  %1  (%2, not bindable: only the first 12 are)\n")
                                 .arg(macros[k].name, counted);
    }
    CtlRun r = folder.macro({"list"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), expected.toStdString());

    r = folder.macro({"show", "m3"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // show prints the entries one per line, the blank entry as an empty line.
    EXPECT_EQ(r.out, macros[2].entries.join('\n') + "\n");

    // A config.bin the configurator would replace is left as it is.
    const QByteArray broken = config.left(100);
    // config.bin is cut to its first 100 bytes.
    folder.data.write("config.bin", broken);
    r = folder.macro({"list"});
    // The list still comes from record.ini, without loop counts, and exits with 3 after reporting
    // config.bin as unusable.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.out.startsWith("1  M1  (2 events)\n")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("is unusable")) << r.err.toStdString();
    EXPECT_TRUE(folder.data.read("config.bin") == broken);
    EXPECT_TRUE(folder.data.read("str.ini") == strIni);
    // The unusable file is neither replaced nor kept aside as config.bin.bad.
    EXPECT_FALSE(QFile::exists(folder.data.file("config.bin.bad")));

    // No record.ini: no macros.
    const MacroFolder empty({}, {});
    r = empty.macro({"list"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
    // A read must not create record.ini.
    EXPECT_FALSE(empty.data.exists("record.ini"));
}

// The virtual mouse lives only for the one process: its output tells that it got the profile.
TEST(Rx240ctlMacro, ApplySendsTheSavedProfile) {
    const MacroFolder folder(kTwo, {3, 7});
    writeFile(folder.file(), "C Dn\n20 ms\nC Up\n");
    const QByteArray record = folder.data.read("record.ini");
    const QByteArray config = folder.data.read("config.bin");

    // Without a mouse nothing changes, record.ini included.
    CtlRun r = folder.macro({"import", "Third", "FILE", "--apply"});
    // Exit 1 with "did not detect": applying needs a mouse, and the refusal comes before anything
    // is saved.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("did not detect")) << r.err.toStdString();
    EXPECT_TRUE(folder.data.read("record.ini") == record);
    EXPECT_TRUE(folder.data.read("config.bin") == config);

    // --apply works before the subcommand as well, and --virtual-mouse is a global option.
    r = folder.macro({"--apply", "import", "Third", "FILE"}, {"--virtual-mouse"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("applied the profile of " + folder.data.path()))
        << r.out.toStdString();
    const std::vector<Macro> expectedMacros = {
        {"Jump", kJump}, {"Long", kLong}, {"Third", {"C   Dn", "20 ms", "C   Up"}}};
    EXPECT_EQ(sectionsOf(folder.data.read("record.ini")).toStdString(),
              recordIni(expectedMacros).toStdString());
    ProfileRecord expected = folder.before;
    // Third is new, so its slot gets loop count 1 while Jump and Long keep 3 and 7.
    setSlots(expected, expectedMacros, {3, 7, 1});
    EXPECT_TRUE(folder.data.read("config.bin") == rx::configFileBytes(expected, 1));
}

TEST(Rx240ctlMacro, RefusedBesideTheConfiguratorUnlessForced) {
    const MacroFolder folder(kTwo, {3, 7});
    rx::ConfiguratorPresence presence;  // this process stands for the configurator
    // This process claims the folder as the configurator would, so every run below sees it there.
    ASSERT_TRUE(presence.claim(folder.data.path()));
    const QByteArray record = folder.data.read("record.ini");
    const QByteArray config = folder.data.read("config.bin");
    // Each of these three commands would change a file, and each must be refused.
    for (const QStringList& words : {QStringList{"new", "Third"}, QStringList{"delete", "Long"},
                                     QStringList{"loop", "Jump", "2"}}) {
        SCOPED_TRACE(words.join(' ').toStdString());
        const CtlRun r = folder.macro(words);
        EXPECT_EQ(r.exitCode, 3);
        // The message names the claiming process by its id, which here is the test's own, and the
        // folder.
        EXPECT_TRUE(r.err.contains(QString("the configurator (process %1) is running on %2")
                                       .arg(::getpid())
                                       .arg(folder.data.path())))
            << r.err.toStdString();
        EXPECT_TRUE(folder.data.read("record.ini") == record);
        EXPECT_TRUE(folder.data.read("config.bin") == config);
    }
    // Reading is no change.
    EXPECT_EQ(folder.macro({"show", "Jump"}).exitCode, 0);

    // With --force the change goes through despite the claim, and the first slot's count becomes
    // 2.
    const CtlRun r = folder.macro({"loop", "Jump", "2"}, {"--force"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(rx::macroLoopCount(recordOf(folder.data.read("config.bin")).macroSlot(0)), 2);
}

}  // namespace
