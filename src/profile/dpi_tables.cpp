/*
 * Maps a sensor type and level index to a device code and display text through four constant
 * tables, and turns a ProfileRecord's DPI stages into the 8-byte block the mouse receives. table()
 * picks the array for a sensor type and gives an empty span for unknown types. level()
 * bounds-checks the index, so the public lookups fall back to code 0 or empty text. buildDpiBlock
 * reads each stage's stored level through DpiLevelCode, while ToggleStageEnabled and
 * SelectDpiLevel handle clicks that change the record's flags and levels.
 */
#include "profile/dpi_tables.h"

#include <span>

namespace rx {

namespace {

// One row of a sensor's table: the byte the device receives for a level and the text shown for it.
struct DpiLevel {
    uint8_t code;
    std::string_view text;
};

constexpr DpiLevel kSensor0[] = {{0x01, "250"},  {0x02, "500"},  {0x03, "750"},  {0x04, "1000"},
                                 {0x05, "1250"}, {0x06, "1500"}, {0x07, "1750"}, {0x08, "2000"},
                                 {0x25, "2500"}, {0x26, "3000"}, {0x27, "3500"}, {0x28, "4000"}};
constexpr DpiLevel kSensor1[] = {{0x01, "600"},  {0x02, "800"},  {0x03, "1000"}, {0x04, "1200"},
                                 {0x05, "1600"}, {0x23, "2000"}, {0x24, "2400"}, {0x25, "3200"}};
constexpr DpiLevel kSensor2[] = {{0x02, "250"},  {0x04, "500"},  {0x06, "750"},  {0x08, "1000"},
                                 {0x0A, "1250"}, {0x26, "1500"}, {0x28, "2000"}, {0x2A, "2500"}};
constexpr DpiLevel kSensor3[] = {{0x01, "400"},  {0x02, "800"},  {0x03, "1200"}, {0x04, "1600"},
                                 {0x05, "2000"}, {0x06, "2400"}, {0x07, "2800"}, {0x08, "3200"}};

// Returns a span over a static array, so callers get its size too; for an unknown sensor type the
// empty span makes every index fail the bound check in level().
std::span<const DpiLevel> table(int sensorType) {
    switch (sensorType) {
        case 0:
            return kSensor0;
        case 1:
            return kSensor1;
        case 2:
            return kSensor2;
        case 3:
            return kSensor3;
        default:
            return {};
    }
}

const DpiLevel* level(int sensorType, int levelIndex) {
    const auto t = table(sensorType);
    // The negative check comes before the cast, since a cast of a negative int to size_t would
    // wrap; a null result is what makes DpiLevelCode give 0 and DpiLevelText give empty text.
    if (levelIndex < 0 || static_cast<size_t>(levelIndex) >= t.size()) return nullptr;
    return &t[static_cast<size_t>(levelIndex)];
}

}  // namespace

int DpiLevelCount(int sensorType) {
    return static_cast<int>(table(sensorType).size());
}

uint8_t DpiLevelCode(int sensorType, int levelIndex) {
    const DpiLevel* l = level(sensorType, levelIndex);
    return l ? l->code : 0;
}

std::string_view DpiLevelText(int sensorType, int levelIndex) {
    const DpiLevel* l = level(sensorType, levelIndex);
    return l ? l->text : std::string_view{};
}

DpiBlock buildDpiBlock(const ProfileRecord& record, int sensorType) {
    DpiBlock block{};
    for (int stage = 0; stage < ProfileRecord::kDpiStages; ++stage) {
        // Bit 7 is cleared and then used as the disabled mark. For example, code 0x25 stays 0x25
        // for an enabled stage and becomes 0xA5 for a disabled one; an index past the table gives
        // 0, or 0x80 when disabled.
        uint8_t code = DpiLevelCode(sensorType, record.dpiLevel(stage)) & 0x7F;
        if (!record.stageEnabled(stage)) code |= 0x80;
        block[static_cast<size_t>(stage)] = code;
    }
    // Stages 5-8 do not exist on this mouse; the block still carries them.
    for (size_t i = 4; i < block.size(); ++i) block[i] = 0x80;
    return block;
}

bool ToggleStageEnabled(ProfileRecord& record, int stage) {
    if (stage < 0 || stage >= ProfileRecord::kDpiStages) return false;
    // Enabling always succeeds; only disabling has to find another enabled flag first.
    if (!record.stageEnabled(stage)) {
        record.setStageEnabled(stage, true);
        return true;
    }
    for (int f = 0; f < ProfileRecord::kStageFlags; ++f) {
        // All kStageFlags flags are searched, not just the stages, and only a byte equal to 1
        // counts as enabled.
        if (f != stage && record.stageEnabledByte(f) == 1) {
            record.setStageEnabled(stage, false);
            return true;
        }
    }
    return false;  // keep at least one stage enabled
}

bool SelectDpiLevel(ProfileRecord& record, int stage, int levelIndex, int sensorType) {
    if (stage < 0 || stage >= ProfileRecord::kDpiStages) return false;
    // The page draws twelve cells for type 0 and eight that react for every other type.
    const int cells = sensorType == 0 ? 12 : 8;
    // The bound depends only on whether the type is 0, not on DpiLevelCount.
    if (levelIndex < 0 || levelIndex >= cells) return false;
    record.setDpiLevel(stage, static_cast<uint8_t>(levelIndex));
    return true;
}

}  // namespace rx
