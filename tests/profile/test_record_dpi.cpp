/*
 * Tests the per-sensor DPI tables, the eight-byte DPI block built from a ProfileRecord, and the
 * rules for stage flags and level cells. Each known sensor type maps a level index to a device
 * code and a display text. buildDpiBlock reads each stage's level and enabled flag from the record
 * and looks up that sensor's code. ToggleStageEnabled and SelectDpiLevel change the record only
 * when their rule allows it. Each of them reports whether the change was made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/dpi_tables.h"

namespace rx {
namespace {

// The expected table for one sensor type, where codes[i] and texts[i] both describe level index i.
struct SensorTable {
    int type;
    std::vector<uint8_t> codes;
    std::vector<std::string> texts;
};

// Covers the four known sensor types, 0 to 3: type 0 has twelve levels and the others have eight.
// The codes are not contiguous, so a lookup cannot compute a code from its index.
const SensorTable kTables[] = {
    {0,
     {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x25, 0x26, 0x27, 0x28},
     {"250", "500", "750", "1000", "1250", "1500", "1750", "2000", "2500", "3000", "3500", "4000"}},
    {1,
     {0x01, 0x02, 0x03, 0x04, 0x05, 0x23, 0x24, 0x25},
     {"600", "800", "1000", "1200", "1600", "2000", "2400", "3200"}},
    {2,
     {0x02, 0x04, 0x06, 0x08, 0x0A, 0x26, 0x28, 0x2A},
     {"250", "500", "750", "1000", "1250", "1500", "2000", "2500"}},
    {3,
     {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
     {"400", "800", "1200", "1600", "2000", "2400", "2800", "3200"}},
};

TEST(DpiTables, CodesAndTextsPerSensorType) {
    for (const SensorTable& t : kTables) {
        const int n = static_cast<int>(t.codes.size());
        // The level count must equal the table length, because the loops below and SelectDpiLevel
        // rely on it.
        EXPECT_EQ(DpiLevelCount(t.type), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(DpiLevelCode(t.type, i), t.codes[size_t(i)]) << t.type << "/" << i;
            EXPECT_EQ(DpiLevelText(t.type, i), t.texts[size_t(i)]) << t.type << "/" << i;
        }
        // Just past the table, and far past it.
        for (int i : {n, n + 1, 255, -1}) {
            // An index outside the table, including -1 and 255, gives code 0 and an empty text. It
            // never wraps around and never reads a neighbouring entry.
            EXPECT_EQ(DpiLevelCode(t.type, i), 0) << t.type << "/" << i;
            EXPECT_TRUE(DpiLevelText(t.type, i).empty()) << t.type << "/" << i;
        }
    }
}

TEST(DpiTables, UnknownSensorTypeIsEmpty) {
    // Any type outside 0 to 3 has no levels at all, so even index 0 gives nothing.
    for (int type : {-1, 4, 5, 255}) {
        EXPECT_EQ(DpiLevelCount(type), 0);
        EXPECT_EQ(DpiLevelCode(type, 0), 0);
        EXPECT_TRUE(DpiLevelText(type, 0).empty());
    }
    // Index 9 lies past sensor 1's eight levels, so it gives code 0 and an empty text.
    EXPECT_EQ(DpiLevelCode(1, 9), 0);
    EXPECT_TRUE(DpiLevelText(1, 9).empty());
}

// One block case, where levels[s] is an index into the sensor's table for stage s and enabled[s]
// is that stage's flag.
struct BlockCase {
    const char* name;
    int sensor;
    uint8_t levels[4];
    bool enabled[4];
    DpiBlock expected;
};

class DpiBlockTest : public ::testing::TestWithParam<BlockCase> {};

// The first four bytes are the table codes of the stage levels, and a disabled stage has 0x80 ORed
// in. Four 0x80 bytes follow for the stages that have no settings. For example, sensor 3 at level
// 2 gives code 0x03, and a disabled stage makes it 0x83.
TEST_P(DpiBlockTest, StageCodesWithDisabledBitThenFour0x80) {
    const BlockCase& c = GetParam();
    ProfileRecord r;
    for (int s = 0; s < 4; ++s) {
        r.setDpiLevel(s, c.levels[s]);
        r.setStageEnabled(s, c.enabled[s]);
    }
    EXPECT_EQ(buildDpiBlock(r, c.sensor), c.expected);
}

// A level past the table gives code 0, so that stage's byte is 0x00 if enabled and 0x80 if
// disabled. An unknown sensor gives code 0 for every stage in the same way.
INSTANTIATE_TEST_SUITE_P(
    Record, DpiBlockTest,
    ::testing::Values(BlockCase{"allEnabled",
                                0,
                                {0, 3, 8, 11},
                                {true, true, true, true},
                                {0x01, 0x04, 0x25, 0x28, 0x80, 0x80, 0x80, 0x80}},
                      BlockCase{"disabledLevelCode3",
                                3,
                                {2, 2, 2, 2},
                                {true, false, true, true},
                                {0x03, 0x83, 0x03, 0x03, 0x80, 0x80, 0x80, 0x80}},
                      BlockCase{"stage2DisabledSensor0",
                                0,
                                {0, 3, 0, 0},
                                {true, false, true, true},
                                {0x01, 0x84, 0x01, 0x01, 0x80, 0x80, 0x80, 0x80}},
                      BlockCase{"levelBeyondTable",
                                1,
                                {9, 9, 0, 0},
                                {true, false, true, true},
                                {0x00, 0x80, 0x01, 0x01, 0x80, 0x80, 0x80, 0x80}},
                      BlockCase{"unknownSensor",
                                7,
                                {1, 1, 1, 1},
                                {true, true, false, false},
                                {0x00, 0x00, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes the raw flag byte of stage 0 directly. The value 2 still counts as enabled, so the 0x80
// bit stays off.
TEST(DpiBlockFlags, AnyNonZeroFlagCountsAsEnabled) {
    ProfileRecord r;
    r.setDpiLevel(0, 2);
    r.data()[ProfileRecord::kStageEnabled] = 2;
    EXPECT_EQ(buildDpiBlock(r, 3)[0], 0x03);
}

// Clearing is refused when the flag is the only one set among all eight, and the call then returns
// false without changing the flag. Once stage 0 is enabled again, stage 3 can be cleared.
TEST(StageToggle, LastEnabledFlagStays) {
    ProfileRecord r;
    for (int s = 0; s < 4; ++s) r.setStageEnabled(s, true);
    EXPECT_TRUE(ToggleStageEnabled(r, 0));
    EXPECT_TRUE(ToggleStageEnabled(r, 1));
    EXPECT_TRUE(ToggleStageEnabled(r, 2));
    EXPECT_FALSE(ToggleStageEnabled(r, 3));  // the only enabled flag of the eight
    EXPECT_TRUE(r.stageEnabled(3));
    EXPECT_TRUE(ToggleStageEnabled(r, 0));  // enabling is always allowed
    EXPECT_TRUE(r.stageEnabled(0));
    EXPECT_TRUE(ToggleStageEnabled(r, 3));
    EXPECT_FALSE(r.stageEnabled(3));
}

// A flag set on stage index 6 keeps stage 0 clearable, even though no tick shows stage 6. Stage
// index 4 can never be toggled, so its call fails and its flag stays clear.
TEST(StageToggle, FlagsFiveToEightKeepTheLastStageFree) {
    ProfileRecord r;
    r.setStageEnabled(0, true);
    r.setStageEnabled(6, true);  // never shown, but it counts
    EXPECT_TRUE(ToggleStageEnabled(r, 0));
    EXPECT_FALSE(r.stageEnabled(0));
    EXPECT_FALSE(ToggleStageEnabled(r, 4));  // only stages 1-4 have a tick
    EXPECT_FALSE(r.stageEnabled(4));
}

// A cell is accepted only if it is below the sensor's level count, and an unknown sensor such as 9
// still gets eight cells. Sensor 3 refuses cell 9, and -1 is always refused. A refused call leaves
// the stage at its earlier level 5.
TEST(LevelCells, UpperCellsOnlyOnTwelveLevelSensor) {
    struct Case {
        int sensor, cell;
        bool accepted;
    };
    for (Case c : {Case{0, 11, true}, Case{0, 12, false}, Case{1, 7, true}, Case{1, 8, false},
                   Case{3, 9, false}, Case{9, 7, true}, Case{9, 8, false}, Case{0, -1, false}}) {
        ProfileRecord r;
        r.setDpiLevel(2, 5);
        EXPECT_EQ(SelectDpiLevel(r, 2, c.cell, c.sensor), c.accepted) << c.sensor << "/" << c.cell;
        EXPECT_EQ(r.dpiLevel(2), c.accepted ? c.cell : 5) << c.sensor << "/" << c.cell;
    }
}

}  // namespace
}  // namespace rx
