/*
 * Tests MacroStore, which lists the sections of record.ini as macros (each with ItemCount and
 * Item<n> keys) and writes their events and loop counts into the twelve macro slots of a
 * ProfileRecord. Each test writes record.ini and calls load, then drives the store through select,
 * addNew, confirm, deleteSelected, setLoopTimesText or encodeAllSlots. It then checks the file,
 * the slot bytes and the messages that RecordedMessages captured. Slots are often prefilled with a
 * marker byte so that bytes the store leaves alone still show the marker. A slot's first two bytes
 * hold its loop count, high byte first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "macros/macro_store.h"
#include "profile/atomic_file.h"
#include "support/files.h"
#include "support/recorded_messages.h"

namespace rx {
namespace {

// Every test gets a new temporary folder, record and message log. store is declared last because
// members are built in declaration order and its initializer uses dir, record, texts and messages.
class MacroStoreTest : public ::testing::Test {
  protected:
    void writeRecord(const QByteArray& text) {
        QFile f(path());
        // An ASSERT in a void helper only leaves the helper; the test itself goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString path() const { return dir.filePath("record.ini"); }
    std::vector<uint8_t> slotBytes(int k, size_t from, size_t count) {
        auto s = record.macroSlot(k);
        return {s.begin() + from, s.begin() + from + count};
    }
    // Marks all twelve slots with v, so the bytes the store writes differ from v unless it writes
    // v itself.
    void fillSlots(uint8_t v) {
        for (int k = 0; k < 12; ++k)
            std::fill(record.macroSlot(k).begin(), record.macroSlot(k).end(), v);
    }
    // A new IniFile on every call, so checks read the file as it is on disk now.
    IniFile ini() const { return IniFile(path()); }

    QTemporaryDir dir;
    ProfileRecord record;
    UiTexts texts{Language::English};
    test::RecordedMessages messages;
    MacroStore store{dir.filePath("record.ini"), record, texts, messages};
};

// Baseline file: a three-entry macro, one that ends in a delay, and one whose ItemCount is 0.
// Several tests compare the file with it byte for byte to show that nothing was written.
const QByteArray kThree =
    "[One]\nItemCount=3\nItem0=A   Dn\nItem1=50 ms\nItem2=A   Up\n"
    "[Two]\nItemCount=2\nItem0=B   Dn\nItem1=2345 ms\n"
    "[Three]\nItemCount=0\n";

TEST_F(MacroStoreTest, LoadListsSectionsAndShowsTheFirst) {
    writeRecord(kThree);
    // Set before load, because load reads slot 0's loop count into the box for the first macro.
    setMacroLoopCount(record.macroSlot(0), 7);
    store.load();
    EXPECT_EQ(store.macroNames(), QStringList({"One", "Two", "Three"}));
    EXPECT_EQ(store.selectedIndex(), 0);
    EXPECT_EQ(store.nameText(), "One");
    EXPECT_EQ(store.entries(), QStringList({"A   Dn", "50 ms", "A   Up"}));
    EXPECT_EQ(store.loopTimesText(), "7");

    setMacroLoopCount(record.macroSlot(1), 300);
    // select reads the newly selected slot's loop count, here 300.
    store.select(1);
    EXPECT_EQ(store.nameText(), "Two");
    EXPECT_EQ(store.entries(), QStringList({"B   Dn", "2345 ms"}));
    EXPECT_EQ(store.loopTimesText(), "300");
    store.select(2);  // no entries: the loop times text stays
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_EQ(store.loopTimesText(), "300");
    store.select(3);  // outside the list: nothing changes
    EXPECT_EQ(store.selectedIndex(), 2);
}

// A missing record.ini gives an empty list and no selection, and load does not create the file.
TEST_F(MacroStoreTest, LoadWithoutFileShowsNothing) {
    store.setNameText("left over");
    store.load();
    EXPECT_TRUE(store.macroNames().isEmpty());
    EXPECT_EQ(store.selectedIndex(), -1);
    EXPECT_TRUE(store.loopTimesText().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
}

// Builds 14 names of 40 characters each. Only twelve are listed, the twelfth being the 'l' name.
// After encoding, bytes 2 to 4 of slot k are 0, 4 + k, 0, because section k's only event uses the
// letter 'A' + k; for example, slot 11 holds 'L' as 15.
TEST_F(MacroStoreTest, LongNamesAreListedAndEncodedUpToTheTwelfth) {
    // Together far beyond 255 characters: every section up to the twelfth still counts.
    QByteArray text;
    for (int i = 0; i < 14; ++i) {
        text += "[" + QByteArray(40, char('a' + i)) +
                "]\nItemCount=1\nItem0=" + QByteArray(1, char('A' + i)) + "   Dn\n";
    }
    writeRecord(text);
    fillSlots(0x77);
    store.load();
    EXPECT_EQ(store.macroNames().size(), 12);
    EXPECT_EQ(store.macroNames()[11], QString(40, u'l'));
    ASSERT_TRUE(store.encodeAllSlots());
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(slotBytes(k, 2, 3), (std::vector<uint8_t>{0, uint8_t(4 + k), 0})) << k;
}

// Name rules as the cases show them. A name is refused when it is blank or only spaces, when it
// matches an existing name in any letter case ("TWO" matches "Two"), or when it is longer than 31
// characters. It is also refused for a bracket, a newline, a leading ';' or '#', or a leading or
// trailing space. Exactly 31 characters and non-ASCII text are accepted. Each refusal shows one
// message with the application caption.
TEST_F(MacroStoreTest, NewRefusals) {
    writeRecord(kThree);
    store.load();
    const QString name31(31, u'x');
    struct Case {
        QString name;
        bool added;
        std::string message;
        std::string caption;
    };
    const std::string app = "RX-240";
    const Case cases[] = {
        {"", false, "Macro name is blank", app},
        {"   ", false, "Macro name is blank", app},
        {"two", false, "Macro name already exists", app},
        {"TWO", false, "Macro name already exists", app},
        {name31 + "y", false, macroText(MacroText::NameTooLong, Language::English), app},
        {"a[b", false, macroText(MacroText::NameNotStorable, Language::English), app},
        {"a]b", false, macroText(MacroText::NameNotStorable, Language::English), app},
        {"a\nb", false, macroText(MacroText::NameNotStorable, Language::English), app},
        {";x", false, macroText(MacroText::NameNotStorable, Language::English), app},
        {"#x", false, macroText(MacroText::NameNotStorable, Language::English), app},
        {" x", false, macroText(MacroText::NameNotStorable, Language::English), app},
        {"x ", false, macroText(MacroText::NameNotStorable, Language::English), app},
        {name31, true, "", ""},
        {QStringLiteral("宏 4"), true, "", ""},
    };
    for (const Case& c : cases) {
        // Cleared for each case so every refusal is checked for exactly one message of its own.
        messages.shown.clear();
        const qsizetype before = store.macroNames().size();
        store.setNameText(c.name);
        EXPECT_EQ(store.addNew(), c.added) << c.name.toStdString();
        EXPECT_EQ(store.macroNames().size(), before + (c.added ? 1 : 0));
        // An accepted name goes to the end of the list and becomes the selection, so its index
        // equals the old count.
        if (c.added) {
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_EQ(store.macroNames().back(), c.name);
            EXPECT_EQ(store.selectedIndex(), before);
        } else {
            ASSERT_EQ(messages.shown.size(), 1u) << c.name.toStdString();
            EXPECT_EQ(messages.shown[0].first, c.message);
            EXPECT_EQ(messages.shown[0].second, c.caption);
        }
    }
    // Two names were added, yet the file still equals kThree, so addNew changes only the list.
    EXPECT_EQ(test::readFile(path()), kThree) << "New writes nothing";
    // The list holds 5 names here (three loaded plus the 31-character and the non-ASCII ones); m5
    // to m11 add seven more, making 12, so the next name is refused with the count warning.
    for (int i = 5; i < 12; ++i) {
        store.setNameText(QStringLiteral("m%1").arg(i));
        ASSERT_TRUE(store.addNew());
    }
    messages.shown.clear();
    store.setNameText("thirteen");
    EXPECT_FALSE(store.addNew());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              std::make_pair(std::string("Macro numbers up to 12."), std::string("Warning")));
}

// A store built with Traditional Chinese texts gives its refusals in that language. The missing
// file leaves it an empty list, and 40 characters is over the 31-character limit.
TEST_F(MacroStoreTest, NameMessagesFollowTheUiLanguage) {
    const UiTexts cht(Language::TraditionalChinese);
    MacroStore chinese(path(), record, cht, messages);
    chinese.load();
    chinese.setNameText("");
    EXPECT_FALSE(chinese.addNew());
    chinese.setNameText(QString(40, u'x'));
    EXPECT_FALSE(chinese.addNew());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].first, "巨集名稱為空");
    EXPECT_EQ(messages.shown[1].first,
              macroText(MacroText::NameTooLong, Language::TraditionalChinese));
    EXPECT_NE(messages.shown[1].first, macroText(MacroText::NameTooLong, Language::English));
}

// On an empty list, New keeps the entries already set, so a recording made before naming is kept;
// a New on a list that already has macros starts with no entries.
TEST_F(MacroStoreTest, NewOnEmptyListKeepsTheEventList) {
    store.load();
    store.setEntries({"A   Dn"});
    store.setNameText("First");
    ASSERT_TRUE(store.addNew());
    EXPECT_EQ(store.selectedIndex(), 0);
    EXPECT_EQ(store.entries(), QStringList({"A   Dn"}));
    store.setNameText("Second");
    ASSERT_TRUE(store.addNew());
    EXPECT_TRUE(store.entries().isEmpty());
}

TEST_F(MacroStoreTest, ConfirmKeepsTheSectionInPlaceAndEncodesEverySlot) {
    writeRecord(kThree);
    fillSlots(0x55);
    store.load();
    store.select(0);
    store.setEntries({"C   Dn", "1271 ms", "C   Up"});
    // confirm rewrites the selected section where it stands, keeping the section order and key
    // order, then encodes every slot from the file. Slot 0 keeps its marker loop bytes and gets
    // zeros after the new events, and slot 1 is encoded from Two.
    ASSERT_TRUE(store.confirm());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(ini().sectionNames(), QStringList({"One", "Two", "Three"}));
    EXPECT_EQ(ini().load().keys("One"), QStringList({"ItemCount", "Item0", "Item1", "Item2"}));
    EXPECT_EQ(ini().readString("One", "ItemCount"), "3");
    // Slot 0: loop count kept, the new events, zeros after them.
    EXPECT_EQ(slotBytes(0, 0, 10),
              (std::vector<uint8_t>{0x55, 0x55, 0x47, 0x06, 0x0C, 0x03, 0x80, 0x06, 0, 0}));
    EXPECT_EQ(slotBytes(1, 0, 8), (std::vector<uint8_t>{0x55, 0x55, 0x2D, 0x05, 0x17, 0x03, 0, 0}));
    EXPECT_EQ(slotBytes(2, 0, 128), std::vector<uint8_t>(128, 0)) << "ItemCount 0 zeroes the slot";
    EXPECT_EQ(slotBytes(3, 0, 128), std::vector<uint8_t>(128, 0x55)) << "no section, slot kept";
}

// The file is edited on disk to give Three one event, and encodeAllSlots writes that into slot 2,
// whose bytes the test keeps. Once Three is deleted no section maps to slot 2, so a later confirm
// leaves those bytes as they were.
TEST_F(MacroStoreTest, DeletedLastMacroKeepsItsBytesUntilItsSlotIsReused) {
    writeRecord(kThree);
    store.load();
    store.select(1);
    store.setEntries({"A   Dn"});
    ASSERT_TRUE(store.confirm());
    writeRecord(test::readFile(path()).replace("[Three]\nItemCount=0",
                                               "[Three]\nItemCount=1\nItem0=Z   Up"));
    ASSERT_TRUE(store.encodeAllSlots());
    const std::vector<uint8_t> third = slotBytes(2, 0, 128);
    store.load();
    store.select(2);
    ASSERT_TRUE(store.deleteSelected());
    EXPECT_EQ(store.macroNames(), QStringList({"One", "Two"}));
    // Deleting clears the selection and the name box, and the section leaves the file at once.
    EXPECT_EQ(store.selectedIndex(), -1);
    EXPECT_TRUE(store.nameText().isEmpty());
    EXPECT_EQ(ini().sectionNames(), QStringList({"One", "Two"}));
    store.select(0);
    ASSERT_TRUE(store.confirm());
    EXPECT_EQ(slotBytes(2, 0, 128), third);
}

TEST_F(MacroStoreTest, LoopCountsStayWithTheirMacros) {
    // Three has an event here: an empty macro's slot is emptied, loop count included.
    writeRecord(
        QByteArray(kThree).replace("[Three]\nItemCount=0", "[Three]\nItemCount=1\nItem0=C   Up"));
    store.load();
    // Counts 10, 11 and 12 are written straight into the slots after load.
    for (int k = 0; k < 3; ++k) setMacroLoopCount(record.macroSlot(k), uint16_t(10 + k));
    // Deleting the first moves the others up, loop counts included.
    store.select(0);
    ASSERT_TRUE(store.deleteSelected());
    EXPECT_EQ(store.loopCount(0), 11);
    EXPECT_EQ(store.loopCount(1), 12);

    // Two unsaved macros confirmed in reverse order: the list follows the file.
    store.setNameText("N1");
    ASSERT_TRUE(store.addNew());  // list index 2
    store.setLoopTimesText("21");
    store.setNameText("N2");
    ASSERT_TRUE(store.addNew());  // list index 3
    store.setLoopTimesText("22");
    store.setEntries({"B   Dn"});
    ASSERT_TRUE(store.confirm());
    // Only N2 was confirmed, so the file gains only N2, placed after Three. The list follows the
    // file: N2 moves from index 3 to 2 with its count 22, and the unsaved N1 goes after it with
    // 21. Bytes 2 and 3 of slot 2 follow the letter rule for N2's "B   Dn" (A gives 4, B gives 5).
    EXPECT_EQ(ini().sectionNames(), QStringList({"Two", "Three", "N2"}));
    EXPECT_EQ(store.macroNames(), QStringList({"Two", "Three", "N2", "N1"}));
    EXPECT_EQ(store.selectedIndex(), 2);
    EXPECT_EQ(store.loopCount(2), 22);
    EXPECT_EQ(store.loopCount(3), 21);
    EXPECT_EQ(slotBytes(2, 2, 2), (std::vector<uint8_t>{0x00, 0x05}));
}

// New, Confirm while empty (the slot is zeroed, loop count included), record, Confirm: the macro
// runs as often as the box still shows, not zero times.
TEST_F(MacroStoreTest, AMacroConfirmedEmptyThenWithEventsNeverLoopsZeroTimes) {
    writeRecord(kThree);
    store.load();
    store.setNameText("Fresh");
    ASSERT_TRUE(store.addNew());
    const int fresh = store.selectedIndex();
    store.setLoopTimesText("1");  // what New puts in the box
    store.setEntries({});
    ASSERT_TRUE(store.confirm());
    EXPECT_EQ(store.loopCount(fresh), 0);
    EXPECT_EQ(store.loopTimesText(), "1");
    store.setEntries({"A   Dn", "50 ms", "A   Up"});
    ASSERT_TRUE(store.confirm());
    EXPECT_EQ(store.loopCount(store.selectedIndex()), 1);
    // The count is stored high byte first, so 1 reads as 0x00 0x01.
    EXPECT_EQ(slotBytes(store.selectedIndex(), 0, 2), (std::vector<uint8_t>{0x00, 0x01}));
    // A macro whose count the user set keeps it through Confirm.
    store.setLoopTimesText("9");
    ASSERT_TRUE(store.confirm());
    EXPECT_EQ(store.loopCount(store.selectedIndex()), 9);
}

// setLoopTimesText writes the selected slot's first two bytes at once, high byte first (300 is
// 0x01 0x2C). Text above 65535, 0 or empty text is both shown and stored as 1, while 65535 is
// kept. The cases run in order on macro Two, each one replacing the last.
TEST_F(MacroStoreTest, LoopTimesText) {
    writeRecord(kThree);
    store.load();
    store.select(1);
    struct Case {
        const char* typed;
        const char* shown;
        uint16_t stored;
    };
    const Case cases[] = {{"300", "300", 300},
                          {"70000", "1", 1},
                          {"0", "1", 1},
                          {"", "1", 1},
                          {"65535", "65535", 65535}};
    for (const Case& c : cases) {
        store.setLoopTimesText(c.typed);
        EXPECT_EQ(store.loopTimesText(), c.shown) << c.typed;
        EXPECT_EQ(slotBytes(1, 0, 2),
                  (std::vector<uint8_t>{uint8_t(c.stored >> 8), uint8_t(c.stored & 0xFF)}));
    }
}

TEST_F(MacroStoreTest, TooManyEventsAreRefusedWithAMessage) {
    writeRecord(kThree);
    fillSlots(0x33);
    store.load();
    // 64 pairs make 128 entries, which confirm refuses. The one message quotes the macro's name
    // and gives 128, and neither the file nor slot 0 changes.
    QStringList entries;
    for (int i = 0; i < 64; ++i)
        entries << "A   Dn"
                << "10 ms";
    store.setEntries(entries);
    EXPECT_FALSE(store.confirm());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].first.find("\"One\""), std::string::npos);
    EXPECT_NE(messages.shown[0].first.find("128"), std::string::npos);
    EXPECT_EQ(test::readFile(path()), kThree);
    EXPECT_EQ(slotBytes(0, 0, 128), std::vector<uint8_t>(128, 0x33));

    // A hand-made file with an oversized macro: that slot stays, the others are encoded.
    QByteArray big = "[Big]\nItemCount=128\n";
    for (int i = 0; i < 128; ++i)
        big += "Item" + QByteArray::number(i) + "=" + (i % 2 ? "10 ms" : "A   Dn") + "\n";
    // Big comes before kThree, so it is section 0. encodeAllSlots reads the file as it is now,
    // without a new load. It returns false with one message, leaves slot 0 at the marker, and
    // still encodes One into slot 1, whose bytes equal those of the single-tap recording in the
    // recorder tests.
    writeRecord(big + kThree);
    messages.shown.clear();
    EXPECT_FALSE(store.encodeAllSlots());
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(slotBytes(0, 0, 128), std::vector<uint8_t>(128, 0x33));
    EXPECT_EQ(slotBytes(1, 2, 4), (std::vector<uint8_t>{0x05, 0x04, 0x80, 0x04}));
}

TEST_F(MacroStoreTest, UnwritableRecordIniGivesAMessageAndLosesNothing) {
    writeRecord(kThree);
    store.load();
    store.select(0);
    fillSlots(0x44);

    // record.ini replaced by a folder between load and confirm: nothing can be written.
    const QByteArray before = test::readFile(path());
    // The file is moved to saved.ini so the last check can show its bytes were never touched, and
    // a folder then takes its name so that writing fails.
    ASSERT_TRUE(QFile::rename(path(), dir.filePath("saved.ini")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("record.ini"));
    store.setEntries({"B   Dn"});
    EXPECT_FALSE(store.confirm());
    ASSERT_EQ(messages.shown.size(), 1u);
    // rfind at position 0 checks that the message starts with this text.
    EXPECT_EQ(messages.shown[0].first.rfind("record.ini could not be saved", 0), 0u)
        << messages.shown[0].first;
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_EQ(slotBytes(0, 0, 128), std::vector<uint8_t>(128, 0x44));
    // deleteSelected writes the file too, so it fails and the list keeps all three macros.
    EXPECT_FALSE(store.deleteSelected());
    EXPECT_EQ(store.macroNames().size(), 3) << "a failed delete keeps the macro listed";

    // In a folder that is really a file, nothing is created either.
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // This path's folder is a plain file, so nothing can be created under it. addNew still
    // succeeds because it writes nothing, and only confirm fails.
    MacroStore nowhere(dir.filePath("plain") + "/record.ini", record, texts, messages);
    nowhere.setNameText("M");
    ASSERT_TRUE(nowhere.addNew());
    messages.shown.clear();
    EXPECT_FALSE(nowhere.confirm());
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(test::readFile(dir.filePath("saved.ini")), before);
}

TEST_F(MacroStoreTest, DeleteMovesEventsAndLoopCountsTogetherAtOnce) {
    writeRecord(kThree + "[Four]\nItemCount=1\nItem0=C   Up\n");
    store.load();
    ASSERT_TRUE(store.encodeAllSlots());
    for (int k = 0; k < 4; ++k) setMacroLoopCount(record.macroSlot(k), uint16_t(10 + k));
    store.select(0);
    // deleteSelected shifts slot contents at once, events and loop counts together. Two's bytes
    // move to slot 0 with count 11, and Four moves to slot 2 with count 13.
    ASSERT_TRUE(store.deleteSelected());
    // No Confirm: an Apply now must send each macro with its own loop count.
    EXPECT_EQ(slotBytes(0, 0, 8), (std::vector<uint8_t>{0, 11, 0x2D, 0x05, 0x17, 0x03, 0, 0}));
    EXPECT_EQ(slotBytes(1, 0, 128), std::vector<uint8_t>(128, 0)) << "Three has no items";
    EXPECT_EQ(slotBytes(2, 0, 6), (std::vector<uint8_t>{0, 13, 0x80, 0x06, 0, 0}));
}

// readEntries reads only Item<n> keys below ItemCount that the file actually has. Each run of
// missing indices becomes one empty entry, and a run at the end gives nothing. In the gap case,
// count 9 means indices 0 to 8, so Item9 is left out, while indices 1 to 3 and 6 to 7 each give
// one "". A count of 0 or below yields nothing and zeroes the slot, loop bytes included, whereas a
// positive count with no items keeps the loop bytes 1, 2.
TEST_F(MacroStoreTest, ItemCountsAreBoundedByWhatTheFileHolds) {
    struct Case {
        const char* what;
        QByteArray section;
        QStringList entries;
        std::vector<uint8_t> slotStart;  // the first 6 bytes after encoding
    };
    const Case cases[] = {
        {"a huge count and one far item",
         "[M]\nItemCount=2147483647\nItem2000000000=A   Dn\n",
         {"", "A   Dn"},
         {0x01, 0x02, 0x00, 0x04, 0, 0}},
        {"a count without items keeps the loop count",
         "[M]\nItemCount=5\n",
         {},
         {1, 2, 0, 0, 0, 0}},
        {"count 0 empties the slot", "[M]\nItemCount=0\nItem0=A   Dn\n", {}, {0, 0, 0, 0, 0, 0}},
        {"gaps read as one empty entry each",
         "[M]\nItemCount=9\nItem0=A   Dn\nItem4=50 ms\nItem5=A   Up\nItem8=20 ms\nItem9=B   Dn\n",
         {"A   Dn", "", "50 ms", "A   Up", "", "20 ms"},
         {0x01, 0x02, 0x00, 0x04, 0x80, 0x04}},  // a gap after an event: no delay
        {"only keys written as Item<n> count, the first of a number wins",
         "[M]\nItemCount=3\nitem1=A   Up\nItem01=X   Dn\nItem1=dup\nItem-2=Y   Dn\n",
         {"", "A   Up"},
         {0x01, 0x02, 0x80, 0x04, 0, 0}},
        {"a negative count is none", "[M]\nItemCount=-4\nItem0=A   Dn\n", {}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        writeRecord(c.section);
        fillSlots(0x77);
        // Set after filling, so bytes 0 and 1 read 1, 2 wherever encoding keeps the count.
        setMacroLoopCount(record.macroSlot(0), 0x0102);
        EXPECT_EQ(MacroStore::readEntries(ini().load(), "M"), c.entries) << c.what;
        store.encodeAllSlots();
        EXPECT_EQ(slotBytes(0, 0, 6), c.slotStart) << c.what;
        // After the first six bytes, encoding leaves zeros up to byte 127 in every case.
        EXPECT_EQ(slotBytes(0, 6, 122), std::vector<uint8_t>(122, 0)) << c.what;
    }
}

TEST_F(MacroStoreTest, AHundredThousandSectionsListAndEncodeTheFirstTwelve) {
    QByteArray big;
    // Sections M0 to M19 and every k ending in 999 have two items, and the rest have ItemCount 0.
    // M11 uses the letter 'L' (11 mod 26) and the delay "110 ms". Confirming M11 rewrites only its
    // own section, so M99999's Item1 is still "990 ms" (99999 mod 100 is 99).
    for (int k = 0; k < 100000; ++k)
        big += k < 20 || k % 1000 == 999
                   ? "[M" + QByteArray::number(k) + "]\nItemCount=2\nItem0=" + char('A' + k % 26) +
                         "   Dn\nItem1=" + QByteArray::number(k % 100) + "0 ms\n"
                   : "[M" + QByteArray::number(k) + "]\nItemCount=0\n";
    ASSERT_LT(big.size(), kMaxIniFileBytes);
    writeRecord(big);
    store.load();
    ASSERT_EQ(store.macroNames().size(), 12);
    EXPECT_EQ(store.macroNames().back(), "M11");
    ASSERT_TRUE(store.encodeAllSlots());
    EXPECT_EQ(slotBytes(11, 2, 2), (std::vector<uint8_t>{11, 'L' - 'A' + 4}));
    EXPECT_EQ(ini().sectionNames().size(), 100000);
    store.select(11);
    store.setEntries({"Z   Up"});
    ASSERT_TRUE(store.confirm());
    EXPECT_EQ(ini().load().value("M11", "Item0"), "Z   Up");
    EXPECT_EQ(ini().load().value("M99999", "Item1"), "990 ms");
}

TEST_F(MacroStoreTest, AnUnreadableRecordIniIsNamedAndNeverReplaced) {
    // A FIFO at record.ini: load reports it as unreadable, names the FIFO in its message and lists
    // nothing.
    ASSERT_EQ(::mkfifo(path().toLocal8Bit().constData(), 0600), 0);
    store.load();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].first.find("record.ini could not be read"), std::string::npos);
    EXPECT_NE(messages.shown[0].first.find("FIFO"), std::string::npos) << messages.shown[0].first;
    EXPECT_TRUE(store.macroNames().isEmpty());
    store.setNameText("M");
    ASSERT_TRUE(store.addNew());
    // confirm refuses to write, and stat then shows that the FIFO is still in place rather than
    // replaced by a regular file.
    EXPECT_FALSE(store.confirm());
    EXPECT_TRUE(QFileInfo(path()).exists());
    struct stat st {};
    ASSERT_EQ(::stat(path().toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace rx
