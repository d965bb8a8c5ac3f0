/*
 * Checks the byte layout of ProfileRecord, which is expected to start all zero. Each setter writes
 * one byte at a fixed offset: button rows at mode base (0 for A, 192 for B) + 12 * row + slot,
 * twelve 128-byte macro slots from 384 to 1919, and single settings from 1925 to 2020. Bad indexes
 * throw std::out_of_range before writing. ProfileState keeps a working record and a saved copy
 * that commit and revert copy whole, and buildLedBlock0 packs the enabled loop colours.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "profile/profile_record.h"

namespace rx {
namespace {

// Every byte except those in [at, at + len) must still be zero.
void expectOnlyTouched(const ProfileRecord& r, size_t at, size_t len) {
    // ASSERT stops at the first stray byte, so one bad write reports once.
    for (size_t i = 0; i < ProfileRecord::kSize; ++i) {
        if (i >= at && i < at + len) continue;
        ASSERT_EQ(r.data()[i], 0) << "stray write at offset " << i;
    }
}

struct FieldCase {
    const char* name;
    std::function<void(ProfileRecord&)> write;  // writes 0xA5 (or a true flag)
    size_t offset;
    // 1 for boolean flags and Mode::B, 0xA5 for byte setters.
    uint8_t expected;
};

class RecordFields : public ::testing::TestWithParam<FieldCase> {};

// Because the record starts zeroed, any write to a neighbouring byte shows as a non-zero byte.
TEST_P(RecordFields, WriteLandsAtItsOffsetOnly) {
    const FieldCase& c = GetParam();
    ProfileRecord r;
    c.write(r);
    EXPECT_EQ(r.data()[c.offset], c.expected);
    expectOnlyTouched(r, c.offset, 1);
}

// Offsets are a base plus an index. DPI level n is at 1927 + n, stage n at 1931 + n, effect param
// n (1 to 3) at 1947 + n, and loop flag n at 1985 + n. DPI kind sits at 1961 + 12 * mode + slot,
// so B 11 is 1984. Colour c channel k is at 1993 + 3c + k, so 7 blue is 2016, and LED option n is
// at 2017 + n.
INSTANTIATE_TEST_SUITE_P(
    Record, RecordFields,
    ::testing::Values(
        FieldCase{"reportRate", [](ProfileRecord& r) { r.setReportRate(0xA5); }, 1925, 0xA5},
        FieldCase{"dpiLevel0", [](ProfileRecord& r) { r.setDpiLevel(0, 0xA5); }, 1927, 0xA5},
        FieldCase{"dpiLevel3", [](ProfileRecord& r) { r.setDpiLevel(3, 0xA5); }, 1930, 0xA5},
        FieldCase{"stage0", [](ProfileRecord& r) { r.setStageEnabled(0, true); }, 1931, 1},
        FieldCase{"stage7", [](ProfileRecord& r) { r.setStageEnabled(7, true); }, 1938, 1},
        FieldCase{"effectMode", [](ProfileRecord& r) { r.setEffectMode(0xA5); }, 1947, 0xA5},
        FieldCase{"effect1", [](ProfileRecord& r) { r.setEffectParam(1, 0xA5); }, 1948, 0xA5},
        FieldCase{"effect3", [](ProfileRecord& r) { r.setEffectParam(3, 0xA5); }, 1950, 0xA5},
        FieldCase{"precision", [](ProfileRecord& r) { r.setEnhancePrecision(true); }, 1955, 1},
        FieldCase{"screen", [](ProfileRecord& r) { r.setScrollOneScreen(true); }, 1956, 1},
        FieldCase{"speed", [](ProfileRecord& r) { r.setPointerSpeed(0xA5); }, 1957, 0xA5},
        FieldCase{"lines", [](ProfileRecord& r) { r.setScrollLines(0xA5); }, 1958, 0xA5},
        FieldCase{"dblclick", [](ProfileRecord& r) { r.setDoubleClick(0xA5); }, 1959, 0xA5},
        FieldCase{"mode", [](ProfileRecord& r) { r.setCurrentMode(Mode::B); }, 1960, 1},
        FieldCase{"kindA0", [](ProfileRecord& r) { r.setDpiSwitchKind(Mode::A, 0, 0xA5); }, 1961,
                  0xA5},
        FieldCase{"kindA11", [](ProfileRecord& r) { r.setDpiSwitchKind(Mode::A, 11, 0xA5); }, 1972,
                  0xA5},
        FieldCase{"kindB0", [](ProfileRecord& r) { r.setDpiSwitchKind(Mode::B, 0, 0xA5); }, 1973,
                  0xA5},
        FieldCase{"kindB11", [](ProfileRecord& r) { r.setDpiSwitchKind(Mode::B, 11, 0xA5); }, 1984,
                  0xA5},
        FieldCase{"loopOn0", [](ProfileRecord& r) { r.setLoopColourEnabled(0, true); }, 1985, 1},
        FieldCase{"loopOn7", [](ProfileRecord& r) { r.setLoopColourEnabled(7, true); }, 1992, 1},
        FieldCase{"colour0R", [](ProfileRecord& r) { r.setLoopColour(0, 0xA5, 0, 0); }, 1993, 0xA5},
        FieldCase{"colour7B", [](ProfileRecord& r) { r.setLoopColour(7, 0, 0, 0xA5); }, 2016, 0xA5},
        FieldCase{"led0", [](ProfileRecord& r) { r.setLedOption(0, 0xA5); }, 2017, 0xA5},
        FieldCase{"led3", [](ProfileRecord& r) { r.setLedOption(3, 0xA5); }, 2020, 0xA5}),
    [](const auto& info) { return std::string(info.param.name); });

using RowSetter = void (ProfileRecord::*)(Mode, int, uint8_t);
using RowGetter = uint8_t (ProfileRecord::*)(Mode, int) const;
struct RowAccessor {
    ButtonRow row;
    RowSetter set;
    RowGetter get;
};

// Each mode has sixteen rows of twelve slots, so mode B row 15 slot 11 is 192 + 180 + 11 = 383,
// the byte just before the macro area. Every write is read back through the named getter and the
// generic button().
TEST(RecordButtons, EveryNamedRowAddressesTableStartPlus12RowPlusSlot) {
    const RowAccessor rows[] = {
        {ButtonRow::FunctionType, &ProfileRecord::setFunctionType, &ProfileRecord::functionType},
        {ButtonRow::MediaIndex, &ProfileRecord::setMediaIndex, &ProfileRecord::mediaIndex},
        {ButtonRow::MediaUsage, &ProfileRecord::setMediaUsage, &ProfileRecord::mediaUsage},
        {ButtonRow::WindowsIndex, &ProfileRecord::setWindowsIndex, &ProfileRecord::windowsIndex},
        {ButtonRow::WindowsUsageLow, &ProfileRecord::setWindowsUsageLow,
         &ProfileRecord::windowsUsageLow},
        {ButtonRow::WindowsUsageHigh, &ProfileRecord::setWindowsUsageHigh,
         &ProfileRecord::windowsUsageHigh},
        {ButtonRow::FireIndex, &ProfileRecord::setFireIndex, &ProfileRecord::fireIndex},
        {ButtonRow::FireCode, &ProfileRecord::setFireCode, &ProfileRecord::fireCode},
        {ButtonRow::FireSpeed, &ProfileRecord::setFireSpeed, &ProfileRecord::fireSpeed},
        {ButtonRow::FireTimes, &ProfileRecord::setFireTimes, &ProfileRecord::fireTimes},
        {ButtonRow::SingleKeyUsage, &ProfileRecord::setSingleKeyUsage,
         &ProfileRecord::singleKeyUsage},
        {ButtonRow::ComboModifier, &ProfileRecord::setComboModifier, &ProfileRecord::comboModifier},
        {ButtonRow::ComboKey1, &ProfileRecord::setComboKey1, &ProfileRecord::comboKey1},
        {ButtonRow::ComboKey2, &ProfileRecord::setComboKey2, &ProfileRecord::comboKey2},
        {ButtonRow::MacroNumber, &ProfileRecord::setMacroNumber, &ProfileRecord::macroNumber},
        {ButtonRow::MacroRepeat, &ProfileRecord::setMacroRepeat, &ProfileRecord::macroRepeat},
    };
    for (const RowAccessor& a : rows) {
        for (Mode mode : {Mode::A, Mode::B}) {
            for (int slot : {0, 5, 11}) {
                const size_t at = (mode == Mode::A ? 0u : 192u) + 12u * static_cast<size_t>(a.row) +
                                  static_cast<size_t>(slot);
                ProfileRecord r;
                (r.*a.set)(mode, slot, 0x5A);
                SCOPED_TRACE(testing::Message() << "row " << static_cast<int>(a.row) << " slot "
                                                << slot << " mode " << static_cast<int>(mode));
                EXPECT_EQ(r.data()[at], 0x5A);
                EXPECT_EQ((r.*a.get)(mode, slot), 0x5A);
                EXPECT_EQ(r.button(mode, a.row, slot), 0x5A);
                expectOnlyTouched(r, at, 1);
            }
        }
    }
}

// Slot i starts at 384 + 128i, so slot 11 ends at 384 + 1536 - 1 = 1919.
TEST(RecordMacroArea, SlotsTileTheAreaAt384) {
    ProfileRecord r;
    EXPECT_EQ(r.macroArea().data(), r.data() + 384);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(r.macroSlot(i).data(), r.data() + 384 + 128 * i) << i;
    }
    // The last byte of the last slot is the last macro byte, just before the reserved bytes.
    r.macroSlot(11)[127] = 0x77;
    EXPECT_EQ(r.data()[1919], 0x77);
    expectOnlyTouched(r, 1919, 1);
}

// Valid ranges are rows 0-15, slots 0-11, DPI levels and LED options 0-3, stages and colours 0-7,
// and effect params 1-3. The final compare with a fresh record shows that no call wrote before
// throwing.
TEST(RecordIndexes, OutOfRangeThrowsAndWritesNothing) {
    ProfileRecord r;
    const std::function<void()> bad[] = {
        [&] { r.macroSlot(12); },
        [&] { r.macroSlot(-1); },
        [&] { r.setFunctionType(Mode::A, 12, 1); },
        [&] { r.setFunctionType(Mode::B, -1, 1); },
        [&] { r.setButton(Mode::A, static_cast<ButtonRow>(16), 0, 1); },
        [&] { r.setDpiLevel(4, 1); },
        [&] { r.setStageEnabled(8, true); },
        [&] { r.setEffectParam(0, 1); },
        [&] { r.setEffectParam(4, 1); },
        [&] { r.setLoopColour(8, 1, 1, 1); },
        [&] { r.setLoopColourEnabled(-1, true); },
        [&] { r.setLedOption(4, 1); },
        [&] { r.setDpiSwitchKind(Mode::B, 12, 1); },
    };
    for (size_t i = 0; i < std::size(bad); ++i) {
        EXPECT_THROW(bad[i](), std::out_of_range) << "case " << i;
    }
    EXPECT_EQ(r, ProfileRecord{});
}

// The two flags decode differently: any non-zero stage byte reads true, but a loop colour byte
// must be exactly 1.
TEST(RecordFlags, StageFlagAnyNonZeroLoopFlagOnlyOne) {
    ProfileRecord r;
    r.data()[ProfileRecord::kStageEnabled + 1] = 2;
    r.data()[ProfileRecord::kLoopColourEnabled + 1] = 2;
    EXPECT_TRUE(r.stageEnabled(1));
    EXPECT_FALSE(r.loopColourEnabled(1));
    EXPECT_FALSE(r.stageEnabled(0));
}

// Any byte other than 1, including 2 and 255, reads as Mode::A.
TEST(RecordMode, OnlyByteOneIsModeB) {
    ProfileRecord r;
    for (auto [byte, mode] : {std::pair{0, Mode::A}, {1, Mode::B}, {2, Mode::A}, {255, Mode::A}}) {
        r.data()[ProfileRecord::kCurrentMode] = static_cast<uint8_t>(byte);
        EXPECT_EQ(r.currentMode(), mode) << byte;
    }
}

// commit copies record into saved and revert copies it back, carrying the macro area and reserved
// byte 1920 along with the named fields.
TEST(ProfileStateCopies, CommitAndRevertCopyWholeRecord) {
    ProfileState s;
    s.record.setReportRate(2);
    s.record.data()[1920] = 0x11;  // reserved byte travels too
    EXPECT_NE(s.record, s.saved);
    s.commit();
    EXPECT_EQ(s.record, s.saved);

    s.record.setReportRate(8);
    s.record.macroSlot(3)[0] = 0x42;
    s.revert();
    EXPECT_EQ(s.record.reportRate(), 2);
    EXPECT_EQ(s.record.macroSlot(3)[0], 0);
    EXPECT_EQ(s.record.data()[1920], 0x11);
}

struct LedCase {
    const char* name;
    std::vector<int> enabled;  // 0-based colour indexes
    std::vector<uint8_t> expectedPrefix;
};

class LedBlock0 : public ::testing::TestWithParam<LedCase> {};

// Enabled colours are packed three bytes each in index order with no gaps, so colour 4 shows as
// 0x41, 0x42, 0x43. Every byte after them must be zero.
TEST_P(LedBlock0, PacksEnabledColoursInOrder) {
    ProfileRecord r;
    // Colour c is (c*16+1, c*16+2, c*16+3), so a wrong pick shows in the bytes.
    for (int c = 0; c < 8; ++c) {
        r.setLoopColour(c, uint8_t(c * 16 + 1), uint8_t(c * 16 + 2), uint8_t(c * 16 + 3));
    }
    for (int c : GetParam().enabled) r.setLoopColourEnabled(c, true);
    const auto block = buildLedBlock0(r);
    const auto& prefix = GetParam().expectedPrefix;
    for (size_t i = 0; i < block.size(); ++i) {
        EXPECT_EQ(block[i], i < prefix.size() ? prefix[i] : 0) << "byte " << i;
    }
}

// With no colour enabled the whole block is zero, and with all eight it starts with 24 colour
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Record, LedBlock0,
    ::testing::Values(
        LedCase{"none", {}, {}},
        LedCase{"colours2and5", {1, 4}, {0x11, 0x12, 0x13, 0x41, 0x42, 0x43}},
        LedCase{"last", {7}, {0x71, 0x72, 0x73}},
        LedCase{"all", {0, 1, 2, 3, 4, 5, 6, 7}, {0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22,
                                                  0x23, 0x31, 0x32, 0x33, 0x41, 0x42, 0x43, 0x51,
                                                  0x52, 0x53, 0x61, 0x62, 0x63, 0x71, 0x72, 0x73}}),
    [](const auto& info) { return std::string(info.param.name); });

// A flag byte of 2 leaves colour 0 out, as loopColourEnabled does, so the block stays all zero.
TEST(LedBlock0Flags, FlagOtherThanOneDoesNotCount) {
    ProfileRecord r;
    r.setLoopColour(0, 9, 9, 9);
    r.data()[ProfileRecord::kLoopColourEnabled] = 2;
    const auto block = buildLedBlock0(r);
    for (uint8_t b : block) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace rx
