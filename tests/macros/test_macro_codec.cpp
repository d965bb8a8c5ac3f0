/*
 * Checks the macro encoder, which turns recorded key and button entries and delays into bytes,
 * along with the slot helpers around it. Each event becomes a two-byte group, or a four-byte group
 * when its delay is too long for one byte. encodeMacroSlot writes these groups into one fixed-size
 * slot after its two-byte big-endian loop count. MacroSlotTest guards the neighbouring slots
 * against stray writes.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "macros/macro_codec.h"

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;

// A short group is delay/10, plus 0x80 for a release, then the key code: a 50 ms press of A gives
// 0x05, 0x04. Delays up to 1270 ms fit as 127. Longer ones take four bytes (ms mod 100, key,
// ms/100, 0x03), so 2345 gives 0x2D, 0x04, 0x17, 0x03. 99999 is held at 25599.
TEST(MacroCodec, EventGroups) {
    struct Case {
        const char* what;
        QStringList entries;
        Bytes expected;
    };
    const Case cases[] = {
        {"press, 50 ms, release", {"A   Dn", "50 ms", "A   Up"}, {0x05, 0x04, 0x80, 0x04}},
        {"release 50 ms", {"A   Up", "50 ms"}, {0x85, 0x04}},
        {"long delay 2345", {"A   Dn", "2345 ms"}, {0x2D, 0x04, 0x17, 0x03}},
        {"1270 is still short", {"A   Dn", "1270 ms"}, {0x7F, 0x04}},
        {"1271 is long", {"A   Dn", "1271 ms"}, {0x47, 0x04, 0x0C, 0x03}},
        {"10000 press", {"A   Dn", "10000 ms"}, {0x00, 0x04, 0x64, 0x03}},
        {"10000 release", {"B   Up", "10000 ms"}, {0x80, 0x05, 0x64, 0x03}},
        {"event after event has no delay", {"A   Dn", "B   Dn", "5 ms"}, {0x00, 0x04, 0x00, 0x05}},
        {"a digit key is not a delay", {"A   Dn", "5   Dn"}, {0x00, 0x04, 0x00, 0x22}},
        {"other items skipped",
         {"hello", "A   Dn", "30 ms", "", "20 ms", "A   Up"},
         {0x03, 0x04, 0x80, 0x04}},
        {"mouse buttons",
         {"L-Button   Dn", "R-Button   Up", "M-Button   Dn"},
         {0x00, 240, 0x80, 241, 0x00, 242}},
        {"unknown name gives code 0", {"Hyper   Dn", "10 ms"}, {0x01, 0x00}},
        {"table names", {"Num Enter   Dn", "Right Windows   Up"}, {0x00, 0x58, 0x80, 0xE7}},
        {"delay not a number", {"A   Dn", "abc"}, {0x00, 0x04}},
        {"negative delay is 0", {"A   Dn", "-500 ms"}, {0x00, 0x04}},
        {"huge delay held to the longest", {"A   Dn", "99999 ms"}, {99, 0x04, 255, 0x03}},
        {"only delays", {"50 ms", "60 ms"}, {}},
    };
    // Only the first delay after an event counts. A delay with no event before it, or one that is
    // not a number, adds no bytes, and a negative delay counts as 0.
    for (const Case& c : cases) EXPECT_EQ(encodeMacroEvents(c.entries), c.expected) << c.what;
}

// The marker between name and direction is exactly three blanks, and the name is everything before
// it, blanks included.
TEST(MacroCodec, KindsAndNames) {
    EXPECT_EQ(macroEntryKind("A   Dn"), MacroEntryKind::Press);
    EXPECT_EQ(macroEntryKind("A   Up"), MacroEntryKind::Release);
    EXPECT_EQ(macroEntryKind("A  Dn"), MacroEntryKind::Other);  // two blanks are not the marker
    EXPECT_EQ(macroEntryKind("50 ms"), MacroEntryKind::Other);
    EXPECT_EQ(macroEventName("Page Up   Up"), "Page Up");
    EXPECT_EQ(macroEventName("L-Button   Dn"), "L-Button");
}

class MacroSlotTest : public ::testing::Test {
  protected:
    // Three slots side by side: the encoder gets the middle one, the outer ones must not change.
    std::array<uint8_t, 3 * kMacroSlotBytes> area{};
    // Views the middle third of area, so any write outside it shows up in outerUntouched.
    MacroSlot middle() { return MacroSlot(area.data() + kMacroSlotBytes, kMacroSlotBytes); }
    void fill(uint8_t v) { area.fill(v); }
    bool outerUntouched(uint8_t v) const {
        for (size_t i = 0; i < area.size(); ++i)
            if ((i < kMacroSlotBytes || i >= 2 * kMacroSlotBytes) && area[i] != v) return false;
        return true;
    }
};

// Bytes 0 and 1 hold the loop count and survive; events start at byte 2, and everything after them
// is zeroed.
TEST_F(MacroSlotTest, EncodingKeepsLoopCountAndClearsTheRest) {
    fill(0xEE);
    ASSERT_TRUE(encodeMacroSlot({"A   Dn", "50 ms", "A   Up"}, middle()));
    const MacroSlot slot = middle();
    EXPECT_EQ(slot[0], 0xEE);
    EXPECT_EQ(slot[1], 0xEE);
    EXPECT_EQ((Bytes{slot[2], slot[3], slot[4], slot[5]}), (Bytes{0x05, 0x04, 0x80, 0x04}));
    for (size_t i = 6; i < kMacroSlotBytes; ++i) ASSERT_EQ(slot[i], 0) << i;
    EXPECT_TRUE(outerUntouched(0xEE));
}

TEST_F(MacroSlotTest, NoEntriesZeroesTheWholeSlotLoopCountIncluded) {
    fill(0xEE);
    ASSERT_TRUE(encodeMacroSlot({}, middle()));
    for (uint8_t b : middle()) ASSERT_EQ(b, 0);
    EXPECT_TRUE(outerUntouched(0xEE));
}

TEST_F(MacroSlotTest, EventsThatDoNotFitLeaveTheSlotAlone) {
    struct Case {
        int shortGroups;
        int longGroups;
        bool fits;
    };
    // Short groups take two bytes and long ones four, and the cases sit on both sides of 126 event
    // bytes: 63 short groups (126 bytes) fit, 64 (128 bytes) do not, and 1 short plus 31 long (126
    // bytes) fit.
    const Case cases[] = {{63, 0, true},  {64, 0, false}, {61, 1, true},
                          {62, 1, false}, {1, 31, true},  {2, 31, false}};
    for (const Case& c : cases) {
        QStringList entries;
        for (int i = 0; i < c.shortGroups; ++i)
            entries << "A   Dn"
                    << "10 ms";
        for (int i = 0; i < c.longGroups; ++i)
            entries << "B   Up"
                    << "5000 ms";
        fill(0x11);
        size_t bytes = 0;
        EXPECT_EQ(encodeMacroSlot(entries, middle(), {}, &bytes), c.fits) << c.shortGroups;
        // The byte count is reported even when the groups do not fit.
        EXPECT_EQ(bytes, size_t(2 * c.shortGroups + 4 * c.longGroups));
        EXPECT_TRUE(outerUntouched(0x11));
        if (!c.fits)
            for (uint8_t b : middle()) ASSERT_EQ(b, 0x11);
        else
            EXPECT_EQ(middle()[kMacroSlotBytes - 1], bytes == 126 ? (c.longGroups ? 3 : 0x04) : 0);
    }
}

TEST(MacroCodec, LoopCountIsBigEndian) {
    std::array<uint8_t, kMacroSlotBytes> slot{};
    // 300 is 0x012C, stored high byte first.
    setMacroLoopCount(slot, 300);
    EXPECT_EQ(slot[0], 0x01);
    EXPECT_EQ(slot[1], 0x2C);
    EXPECT_EQ(macroLoopCount(slot), 300);
    setMacroLoopCount(slot, 65535);
    EXPECT_EQ(macroLoopCount(slot), 65535);

    struct Case {
        const char* text;
        uint16_t value;
    };
    // Text that is not a whole number from 1 to 65535 parses as 1.
    const Case cases[] = {{"300", 300}, {"1", 1}, {"65535", 65535}, {"65536", 1},
                          {"70000", 1}, {"0", 1}, {"", 1},          {"-4", 1}};
    for (const Case& c : cases) EXPECT_EQ(parseLoopTimes(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace rx
