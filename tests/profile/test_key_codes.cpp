/*
 * Checks the key-code tables and the encoders built on them. Name lookups are exact string matches
 * in both directions over a 106-row table whose order the runs in expectedRuns spell out. Separate
 * index lists cover fire keys, media and Windows usages, each giving 0 or an empty name out of
 * range. BuildButtonFunctionCode reads a slot's rows according to its function type and yields a
 * four-byte code. BuildKeyMatrix lays the codes for slots 0 to 7 into sixteen four-byte entries,
 * with slots 3 and 4 trading places and the last two entries fixed.
 */
#include <gtest/gtest.h>

#include <QString>
#include <set>
#include <string>

#include "profile/key_codes.h"

namespace rx {
namespace {

// Each of the eight names gives one distinct bit, 0x01 through 0x80. Matching is exact, so lower
// case, a name without its side, or a trailing space gives 0, and the char pointer and QString
// overloads must agree.
TEST(ModifierBits, NamesGiveOneBitEachOtherTextsZero) {
    const std::pair<const char*, uint8_t> cases[] = {
        {"Left Ctrl", 0x01}, {"Left Shift", 0x02}, {"Left Alt", 0x04},
        {"Left Win", 0x08},  {"Right Ctrl", 0x10}, {"Right Shift", 0x20},
        {"Right Alt", 0x40}, {"Right Win", 0x80},  {"", 0},
        {"left ctrl", 0},    {"Ctrl", 0},          {"Left Ctrl ", 0},
    };
    for (auto [name, bit] : cases) {
        EXPECT_EQ(ModifierBitFromName(name), bit) << name;
        EXPECT_EQ(ModifierBitFromName(QString::fromUtf8(name)), bit) << name;
    }
    EXPECT_EQ(ModifierBitFromName(static_cast<const char*>(nullptr)), 0);
}

// Runs of names with consecutive usages, written independently of the table's layout.
struct UsageRun {
    std::vector<std::string> names;
    // Usage of names[0]; names[i] has first + i, so in the digit run "0", at index 9, is 0x1E + 9
    // = 0x27.
    uint8_t first;
};

// The runs are listed in the table's row order, and their sizes add to 26+10+9+1+7+12+13+6+11+8+3
// = 106, the row count asserted below.
std::vector<UsageRun> expectedRuns() {
    std::vector<UsageRun> runs;
    UsageRun letters{{}, 0x04};
    for (char c = 'A'; c <= 'Z'; ++c) letters.names.emplace_back(1, c);
    runs.push_back(letters);
    runs.push_back({{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}, 0x1E});
    runs.push_back({{"Enter", "Esc", "Backspace", "Tab", "Space", "-", "=", "[", "]"}, 0x28});
    // This one-name run at 0x32 follows "]" at 0x30, so 0x31 has no row, which
    // UsagesWithoutARowHaveNoName relies on.
    runs.push_back({{"Eurpo(Note 2)"}, 0x32});
    runs.push_back({{";", "'", "`", ",", ".", "/", "Caps Lock"}, 0x33});
    UsageRun fkeys{{}, 0x3A};
    // Built with append: GCC 12 misreads "F" + std::to_string(i) as an overlapping copy.
    for (int i = 1; i <= 12; ++i) fkeys.names.push_back(std::string("F").append(std::to_string(i)));
    runs.push_back(fkeys);
    runs.push_back({{"Prnt Scrn", "Scroll Lock", "Pause", "Insert", "Home", "Page Up", "Delete",
                     "End", "Page Down", "Right", "Left", "Down", "Up"},
                    0x46});
    runs.push_back({{"Num Lock", "Num /", "Num *", "Num -", "Num +", "Num Enter"}, 0x53});
    // Keypad digits start with "Num 1" at 0x59; "Num 0" is 0x62 and "Num Del" 0x63, leaving 0x64
    // unnamed.
    UsageRun pad{{}, 0x59};
    for (int i = 1; i <= 9; ++i) pad.names.push_back("Num " + std::to_string(i));
    pad.names.push_back("Num 0");
    pad.names.push_back("Num Del");
    runs.push_back(pad);
    // As table names the modifiers run 0xE0 to 0xE7 and are spelled differently from the
    // ModifierBitFromName names. "Ctrl" is a key here but gives 0 as a modifier bit, and "Left
    // Win" is not a key name.
    runs.push_back({{"Ctrl", "Shift", "Alt", "Left Windows", "Right Ctrl", "Right Shift",
                     "Right Alt", "Right Windows"},
                    0xE0});
    runs.push_back({{"L-Button", "R-Button", "M-Button"}, 0xF0});
    return runs;
}

// Each name must match its table row at the running index and round-trip through both
// KeyUsageFromName overloads and KeyNameFromUsage. Because row keeps counting across runs, the
// table order must equal the runs laid end to end.
TEST(KeyNames, AllRowsMapToTheirUsageInTableOrder) {
    const auto table = KeyNameTable();
    ASSERT_EQ(table.size(), 106u);
    size_t row = 0;
    for (const UsageRun& run : expectedRuns()) {
        for (size_t i = 0; i < run.names.size(); ++i, ++row) {
            const std::string& name = run.names[i];
            const auto usage = static_cast<uint8_t>(run.first + i);
            EXPECT_EQ(KeyUsageFromName(name), usage) << name;
            EXPECT_EQ(KeyUsageFromName(QString::fromStdString(name)), usage) << name;
            ASSERT_LT(row, table.size());
            EXPECT_EQ(table[row].name, name) << "row " << row;
            EXPECT_EQ(KeyNameFromUsage(usage), name);
        }
    }
    EXPECT_EQ(row, 106u);
}

// Lookup is exact and case-sensitive: "a", "enter" and "ESC" miss, padding spaces miss, "Eurpo" is
// only a prefix of a real name, and "Left Win" and "F13" are not rows.
TEST(KeyNames, UnknownOrDifferentlyWrittenNamesGiveZero) {
    for (const char* name : {"", "a", "enter", "ESC", "F13", "Num 10", "Left Win", "B4-Button",
                             " A", "A ", "Eurpo", "Strg"}) {
        EXPECT_EQ(KeyUsageFromName(name), 0) << name;
    }
    // A key name in another language is not in the table.
    EXPECT_EQ(KeyUsageFromName(QString::fromUtf8("空格")), 0);
    EXPECT_EQ(KeyUsageFromName(static_cast<const char*>(nullptr)), 0);
}

// The probed usages fall in the gaps between runs or past the last one. The uniqueness check
// matters because a repeated name could map to only one usage.
TEST(KeyNames, UsagesWithoutARowHaveNoName) {
    for (int usage : {0x00, 0x31, 0x64, 0xE8, 0xF3, 0xFF}) {
        EXPECT_TRUE(KeyNameFromUsage(static_cast<uint8_t>(usage)).empty()) << usage;
    }
    std::set<std::string_view> names;
    for (const auto& row : KeyNameTable()) names.insert(row.name);
    EXPECT_EQ(names.size(), 106u) << "duplicate key names";
}

// Index ranges are 0-25 letters from 0x04, 26-35 digits from 0x1E, 36-41 modifiers, 42-53 F1-F12
// from 0x3A, and 54-60 from 0xF0, so index 60 is 0xF6. Anything outside 0-60 gives code 0 and an
// empty name.
TEST(FireKeyList, IndexToCode) {
    // Index ranges and the code of their first entry; codes run on within a range.
    struct Range {
        int first, last;
        uint8_t code;
    };
    for (Range r :
         {Range{0, 25, 0x04}, Range{26, 35, 0x1E}, Range{42, 53, 0x3A}, Range{54, 60, 0xF0}}) {
        for (int i = r.first; i <= r.last; ++i) {
            EXPECT_EQ(FireKeyCode(i), r.code + (i - r.first)) << i;
        }
    }
    // The modifier list skips 0xE3, so index 39, named "R-CTRL", is 0xE4.
    const uint8_t modifiers[] = {0xE0, 0xE1, 0xE2, 0xE4, 0xE5, 0xE6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(FireKeyCode(36 + i), modifiers[i]) << 36 + i;
    EXPECT_EQ(FireKeyName(0), "A");
    EXPECT_EQ(FireKeyName(39), "R-CTRL");
    EXPECT_EQ(FireKeyName(60), "R-Tilt Wheel");
    for (int i : {-1, 61, 255, 1000}) {
        EXPECT_EQ(FireKeyCode(i), 0) << i;
        EXPECT_TRUE(FireKeyName(i).empty()) << i;
    }
}

// The seven media usages fit one byte each. The eleven Windows usages are 16-bit and read as
// separate low and high bytes, so index 3, 0x0194, gives low 0x94 and high 0x01.
TEST(ConsumerLists, MediaAndWindowsUsagesAndBounds) {
    const uint8_t media[] = {0xB5, 0xB6, 0xB7, 0xCD, 0xE2, 0xE9, 0xEA};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(MediaUsage(i), media[i]) << i;
    const uint16_t windows[] = {0x0183, 0x018A, 0x0192, 0x0194, 0x0221, 0x0223,
                                0x0224, 0x0225, 0x0226, 0x0227, 0x022A};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(WindowsUsageLow(i), windows[i] & 0xFF) << i;
        EXPECT_EQ(WindowsUsageHigh(i), windows[i] >> 8) << i;
    }
    for (int i : {-1, 7, 100}) EXPECT_EQ(MediaUsage(i), 0) << i;
    for (int i : {-1, 11, 100}) {
        EXPECT_EQ(WindowsUsageLow(i), 0) << i;
        EXPECT_EQ(WindowsUsageHigh(i), 0) << i;
    }
}

// Fills every row of a slot with a distinct value so a code that reads the wrong row shows.
void fillRows(ProfileRecord& r, Mode m, int slot) {
    // Row 0, the function type, is left for each case to set. Row r gets 0x10 + r, so row 10 holds
    // 0x1A.
    for (int row = 1; row < ProfileRecord::kRows; ++row) {
        r.setButton(m, static_cast<ButtonRow>(row), slot, static_cast<uint8_t>(0x10 + row));
    }
    r.setDpiSwitchKind(m, slot, 2);
}

struct CodeCase {
    uint8_t type;
    ButtonCode code;
};

// Types 0 to 4 give 0x01 with 0xF0 onward, except that 3 and 4 give 0xF4 and 0xF3. Type 5 is a
// fixed code. Type 8 copies rows 4 and 5, type 9 row 2, type 10 rows 7 to 9, type 11 row 10 and
// type 12 rows 11 to 13. Type 13 puts row 15 (0x1F) in byte 1 and row 14 plus one (0x1E + 1) in
// byte 2. Types 15, 16 and 0xFF give zeros.
TEST(ButtonCodes, EachFunctionTypeReadsItsRows) {
    // With row r holding 0x10 + r and DPI kind 2.
    const CodeCase cases[] = {
        {0, {0x01, 0x00, 0xF0, 0x00}},  {1, {0x01, 0x00, 0xF1, 0x00}},
        {2, {0x01, 0x00, 0xF2, 0x00}},  {3, {0x01, 0x00, 0xF4, 0x00}},
        {4, {0x01, 0x00, 0xF3, 0x00}},  {5, {0x0A, 0xF0, 0x20, 0x03}},
        {6, {0x07, 0x00, 0x02, 0x00}},  {7, {0x08, 0x00, 0x03, 0x00}},
        {8, {0x03, 0x00, 0x14, 0x15}},  {9, {0x03, 0x00, 0x12, 0x00}},
        {10, {0x0A, 0x17, 0x18, 0x19}}, {11, {0x00, 0x00, 0x1A, 0x00}},
        {12, {0x00, 0x1B, 0x1C, 0x1D}}, {13, {0x09, 0x1F, 0x1F, 0x00}},
        {14, {0x08, 0x00, 0x02, 0x00}}, {15, {0x00, 0x00, 0x00, 0x00}},
        {16, {0x00, 0x00, 0x00, 0x00}}, {0xFF, {0x00, 0x00, 0x00, 0x00}},
    };
    for (Mode m : {Mode::A, Mode::B}) {
        for (const CodeCase& c : cases) {
            ProfileRecord r;
            fillRows(r, m, 2);
            r.setFunctionType(m, 2, c.type);
            EXPECT_EQ(BuildButtonFunctionCode(r, m, 2), c.code)
                << "type " << int(c.type) << " mode " << int(m);
        }
    }
}

// The same slot carries different usages in A and B, so each build must read only its own mode.
TEST(ButtonCodes, ModesAreIndependent) {
    ProfileRecord r;
    r.setFunctionType(Mode::A, 0, 11);
    r.setSingleKeyUsage(Mode::A, 0, 0x04);
    r.setFunctionType(Mode::B, 0, 11);
    r.setSingleKeyUsage(Mode::B, 0, 0x05);
    EXPECT_EQ(BuildButtonFunctionCode(r, Mode::A, 0), (ButtonCode{0, 0, 0x04, 0}));
    EXPECT_EQ(BuildButtonFunctionCode(r, Mode::B, 0), (ButtonCode{0, 0, 0x05, 0}));
}

// Windows bytes go low then high. Macro number 0 becomes byte 0x01, with the repeat row in byte 1.
// A combo with only its first key leaves the modifier and second key 0. A name missing from the
// table stores usage 0, giving an all-zero code.
TEST(ButtonCodes, ArgumentEdgeCases) {
    struct Case {
        const char* what;
        void (*setup)(ProfileRecord&);
        ButtonCode code;
    };
    const Case cases[] = {
        {"windows index 3",
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::A, 0, 8);
             r.setWindowsUsageLow(Mode::A, 0, WindowsUsageLow(3));
             r.setWindowsUsageHigh(Mode::A, 0, WindowsUsageHigh(3));
         },
         {0x03, 0x00, 0x94, 0x01}},
        {"windows index 4",
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::A, 0, 8);
             r.setWindowsUsageLow(Mode::A, 0, WindowsUsageLow(4));
             r.setWindowsUsageHigh(Mode::A, 0, WindowsUsageHigh(4));
         },
         {0x03, 0x00, 0x21, 0x02}},
        {"first macro",
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::A, 0, 13);
             r.setMacroNumber(Mode::A, 0, 0);
             r.setMacroRepeat(Mode::A, 0, 2);
         },
         {0x09, 0x02, 0x01, 0x00}},
        {"twelfth macro",
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::A, 0, 13);
             r.setMacroNumber(Mode::A, 0, 11);
         },
         {0x09, 0x00, 0x0C, 0x00}},
        {"combo without modifier or second key",
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::A, 0, 12);
             r.setComboKey1(Mode::A, 0, 0x04);
         },
         {0x00, 0x00, 0x04, 0x00}},
        {"single key not found",
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::A, 0, 11);
             r.setSingleKeyUsage(Mode::A, 0, KeyUsageFromName("Leertaste"));
         },
         {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        ProfileRecord r;
        c.setup(r);
        EXPECT_EQ(BuildButtonFunctionCode(r, Mode::A, 0), c.code) << c.what;
    }
}

// Entry e occupies matrix bytes 4e to 4e + 3, so entry 15 is bytes 60 to 63.
ButtonCode entry(const KeyMatrix& m, int e) {
    return {m[4 * e], m[4 * e + 1], m[4 * e + 2], m[4 * e + 3]};
}

// Slot 3 lands in entry 4 and slot 4 in entry 3, so entry 3 carries 0x44. Entries 14 and 15 hold
// fixed codes whatever the slots contain.
TEST(KeyMatrixLayout, SlotsLandInTheirEntriesWithThreeAndFourExchanged) {
    // Slot s holds a single key with usage 0x40 + s, so each entry names its source slot.
    for (Mode m : {Mode::A, Mode::B}) {
        ProfileRecord r;
        for (int s = 0; s < 12; ++s) {
            r.setFunctionType(m, s, 11);
            r.setSingleKeyUsage(m, s, static_cast<uint8_t>(0x40 + s));
        }
        const KeyMatrix k = BuildKeyMatrix(r, m);
        const int sourceOfEntry[8] = {0, 1, 2, 4, 3, 5, 6, 7};
        for (int e = 0; e < 8; ++e) {
            EXPECT_EQ(entry(k, e), (ButtonCode{0, 0, uint8_t(0x40 + sourceOfEntry[e]), 0}))
                << "entry " << e;
        }
        // Slots 8-11 are not sent.
        for (int e = 8; e < 14; ++e) EXPECT_EQ(entry(k, e), (ButtonCode{0, 0, 0, 0})) << e;
        EXPECT_EQ(entry(k, 14), (ButtonCode{0x01, 0x00, 0xF7, 0x00}));
        EXPECT_EQ(entry(k, 15), (ButtonCode{0x01, 0x00, 0xF8, 0x00}));
    }
}

// Both swaps stack: Forward, type 3, encodes 0xF4 and moves from slot 3 to entry 4, while Backward
// on slot 4 encodes 0xF3 into entry 3.
TEST(KeyMatrixLayout, ForwardOnSlotThreeIsEntryFour) {
    ProfileRecord r;
    r.setFunctionType(Mode::A, 3, 3);  // Forward
    r.setFunctionType(Mode::A, 4, 4);  // Backward
    const KeyMatrix k = BuildKeyMatrix(r, Mode::A);
    EXPECT_EQ(entry(k, 4), (ButtonCode{0x01, 0x00, 0xF4, 0x00}));
    EXPECT_EQ(entry(k, 3), (ButtonCode{0x01, 0x00, 0xF3, 0x00}));
    // Mode B untouched: all zero function types are left clicks there.
    const KeyMatrix b = BuildKeyMatrix(r, Mode::B);
    EXPECT_EQ(entry(b, 4), (ButtonCode{0x01, 0x00, 0xF0, 0x00}));
}

// Slots outside 0 to 7 have no entry and throw std::out_of_range rather than returning an index.
TEST(KeyMatrixLayout, MatrixEntryForSlotRejectsUnsentSlots) {
    EXPECT_EQ(MatrixEntryForSlot(3), 4);
    EXPECT_EQ(MatrixEntryForSlot(4), 3);
    EXPECT_THROW(MatrixEntryForSlot(8), std::out_of_range);
    EXPECT_THROW(MatrixEntryForSlot(-1), std::out_of_range);
}

}  // namespace
}  // namespace rx
