/*
 * Implements ProfileRecord's accessors over its 2021-byte array: each one checks its index, turns
 * it into a fixed offset, then reads or writes one byte or a short run. The button fields share
 * buttonOffset, and the macro spans view the array directly, so writes through them change the
 * record. buildLedBlock0 packs the enabled loop colours into a 24-byte block.
 */
#include "profile/profile_record.h"

#include <stdexcept>
#include <string>

namespace rx {

namespace {

// count is an exclusive bound, so valid indexes run from 0 to count-1; anything else throws
// std::out_of_range naming the field and the index.
void checkIndex(int index, int count, const char* what) {
    if (index < 0 || index >= count) {
        throw std::out_of_range(std::string("ProfileRecord: ") + what + " index " +
                                std::to_string(index) + " out of range");
    }
}

}  // namespace

// Example: Mode B, row MacroNumber (14), slot 3 gives 192 + 12*14 + 3 = 363. Row 15, slot 11 gives
// 383, the last byte before the macro area at 384.
size_t ProfileRecord::buttonOffset(Mode mode, ButtonRow row, int slot) {
    checkIndex(slot, kSlots, "slot");
    const int r = static_cast<int>(row);
    // The row is checked too, because an integer cast to ButtonRow can fall outside 0-15.
    checkIndex(r, kRows, "row");
    const size_t table = mode == Mode::B ? kModeBTable : kModeATable;
    return table + static_cast<size_t>(kSlots * r + slot);
}

uint8_t ProfileRecord::button(Mode mode, ButtonRow row, int slot) const {
    return bytes_[buttonOffset(mode, row, slot)];
}

void ProfileRecord::setButton(Mode mode, ButtonRow row, int slot, uint8_t value) {
    bytes_[buttonOffset(mode, row, slot)] = value;
}

// Generates one getter and setter per ButtonRow; each pair goes through button and setButton, so
// all of them get the same range checks.
#define RX_BUTTON_FIELD(getter, setter, rowName)                 \
    uint8_t ProfileRecord::getter(Mode mode, int slot) const {   \
        return button(mode, ButtonRow::rowName, slot);           \
    }                                                            \
    void ProfileRecord::setter(Mode mode, int slot, uint8_t v) { \
        setButton(mode, ButtonRow::rowName, slot, v);            \
    }

RX_BUTTON_FIELD(functionType, setFunctionType, FunctionType)
RX_BUTTON_FIELD(mediaIndex, setMediaIndex, MediaIndex)
RX_BUTTON_FIELD(mediaUsage, setMediaUsage, MediaUsage)
RX_BUTTON_FIELD(windowsIndex, setWindowsIndex, WindowsIndex)
RX_BUTTON_FIELD(windowsUsageLow, setWindowsUsageLow, WindowsUsageLow)
RX_BUTTON_FIELD(windowsUsageHigh, setWindowsUsageHigh, WindowsUsageHigh)
RX_BUTTON_FIELD(fireIndex, setFireIndex, FireIndex)
RX_BUTTON_FIELD(fireCode, setFireCode, FireCode)
RX_BUTTON_FIELD(fireSpeed, setFireSpeed, FireSpeed)
RX_BUTTON_FIELD(fireTimes, setFireTimes, FireTimes)
RX_BUTTON_FIELD(singleKeyUsage, setSingleKeyUsage, SingleKeyUsage)
RX_BUTTON_FIELD(comboModifier, setComboModifier, ComboModifier)
RX_BUTTON_FIELD(comboKey1, setComboKey1, ComboKey1)
RX_BUTTON_FIELD(comboKey2, setComboKey2, ComboKey2)
RX_BUTTON_FIELD(macroNumber, setMacroNumber, MacroNumber)
RX_BUTTON_FIELD(macroRepeat, setMacroRepeat, MacroRepeat)

#undef RX_BUTTON_FIELD

std::span<uint8_t, ProfileRecord::kMacroSlotSize> ProfileRecord::macroSlot(int index) {
    // Slot 11 starts at 384 + 11*128 = 1792 and ends at 1919, which is before the report rate at
    // 1925.
    checkIndex(index, kMacroSlots, "macro slot");
    return std::span<uint8_t, kMacroSlotSize>(
        bytes_.data() + kMacroArea + static_cast<size_t>(index) * kMacroSlotSize, kMacroSlotSize);
}

std::span<const uint8_t, ProfileRecord::kMacroSlotSize> ProfileRecord::macroSlot(int index) const {
    checkIndex(index, kMacroSlots, "macro slot");
    return std::span<const uint8_t, kMacroSlotSize>(
        bytes_.data() + kMacroArea + static_cast<size_t>(index) * kMacroSlotSize, kMacroSlotSize);
}

// There is no index to check here; the span covers bytes 384-1919 whole.
std::span<uint8_t, ProfileRecord::kMacroAreaSize> ProfileRecord::macroArea() {
    return std::span<uint8_t, kMacroAreaSize>(bytes_.data() + kMacroArea, kMacroAreaSize);
}

std::span<const uint8_t, ProfileRecord::kMacroAreaSize> ProfileRecord::macroArea() const {
    return std::span<const uint8_t, kMacroAreaSize>(bytes_.data() + kMacroArea, kMacroAreaSize);
}

uint8_t ProfileRecord::dpiLevel(int stage) const {
    checkIndex(stage, kDpiStages, "DPI stage");
    return bytes_[kDpiLevels + static_cast<size_t>(stage)];
}

void ProfileRecord::setDpiLevel(int stage, uint8_t levelIndex) {
    checkIndex(stage, kDpiStages, "DPI stage");
    bytes_[kDpiLevels + static_cast<size_t>(stage)] = levelIndex;
}

uint8_t ProfileRecord::stageEnabledByte(int flag) const {
    checkIndex(flag, kStageFlags, "stage flag");
    return bytes_[kStageEnabled + static_cast<size_t>(flag)];
}

// Any non-zero byte counts as enabled, while setStageEnabled only ever writes 0 or 1.
bool ProfileRecord::stageEnabled(int flag) const {
    return stageEnabledByte(flag) != 0;
}

void ProfileRecord::setStageEnabled(int flag, bool enabled) {
    checkIndex(flag, kStageFlags, "stage flag");
    bytes_[kStageEnabled + static_cast<size_t>(flag)] = enabled ? 1 : 0;
}

uint8_t ProfileRecord::effectParam(int effect) const {
    // Effect numbers are 1-based: effect 1 is at 1948 and effect 3 at 1950. Effect 0 or 4 throws,
    // and the message shows effect - 1.
    checkIndex(effect - 1, 3, "effect");
    return bytes_[kEffectParams + static_cast<size_t>(effect - 1)];
}

void ProfileRecord::setEffectParam(int effect, uint8_t index) {
    checkIndex(effect - 1, 3, "effect");
    bytes_[kEffectParams + static_cast<size_t>(effect - 1)] = index;
}

uint8_t ProfileRecord::loopColourEnabledByte(int colour) const {
    checkIndex(colour, kLoopColourCount, "loop colour");
    return bytes_[kLoopColourEnabled + static_cast<size_t>(colour)];
}

bool ProfileRecord::loopColourEnabled(int colour) const {
    // Unlike stageEnabled, only a byte of exactly 1 counts, so a byte of 2 reads as disabled.
    return loopColourEnabledByte(colour) == 1;
}

void ProfileRecord::setLoopColourEnabled(int colour, bool enabled) {
    checkIndex(colour, kLoopColourCount, "loop colour");
    bytes_[kLoopColourEnabled + static_cast<size_t>(colour)] = enabled ? 1 : 0;
}

std::array<uint8_t, 3> ProfileRecord::loopColour(int colour) const {
    checkIndex(colour, kLoopColourCount, "loop colour");
    // Colour c starts at 1993 + 3c; colour 7 covers bytes 2014-2016, just before the LED options
    // at 2017.
    const size_t at = kLoopColoursAt + 3 * static_cast<size_t>(colour);
    return {bytes_[at], bytes_[at + 1], bytes_[at + 2]};
}

void ProfileRecord::setLoopColour(int colour, uint8_t red, uint8_t green, uint8_t blue) {
    checkIndex(colour, kLoopColourCount, "loop colour");
    const size_t at = kLoopColoursAt + 3 * static_cast<size_t>(colour);
    bytes_[at] = red;
    bytes_[at + 1] = green;
    bytes_[at + 2] = blue;
}

uint8_t ProfileRecord::ledOption(int index) const {
    checkIndex(index, static_cast<int>(kLedOptionCount), "LED option");
    return bytes_[kLedOptions + static_cast<size_t>(index)];
}

void ProfileRecord::setLedOption(int index, uint8_t bits) {
    checkIndex(index, static_cast<int>(kLedOptionCount), "LED option");
    bytes_[kLedOptions + static_cast<size_t>(index)] = bits;
}

std::span<const uint8_t, ProfileRecord::kLedOptionCount> ProfileRecord::ledOptions() const {
    return std::span<const uint8_t, kLedOptionCount>(bytes_.data() + kLedOptions, kLedOptionCount);
}

uint8_t ProfileRecord::dpiSwitchKind(Mode mode, int slot) const {
    checkIndex(slot, kSlots, "slot");
    // Mode A kinds lie at bytes 1961-1972 and Mode B kinds at 1973-1984, one byte per slot.
    const size_t base = mode == Mode::B ? kDpiSwitchKindB : kDpiSwitchKindA;
    return bytes_[base + static_cast<size_t>(slot)];
}

void ProfileRecord::setDpiSwitchKind(Mode mode, int slot, uint8_t kind) {
    checkIndex(slot, kSlots, "slot");
    const size_t base = mode == Mode::B ? kDpiSwitchKindB : kDpiSwitchKindA;
    bytes_[base + static_cast<size_t>(slot)] = kind;
}

std::array<uint8_t, 24> buildLedBlock0(const ProfileRecord& record) {
    std::array<uint8_t, 24> block{};
    size_t at = 0;
    for (int c = 0; c < ProfileRecord::kLoopColourCount; ++c) {
        // Disabled colours are skipped rather than left as gaps. If only colours 0 and 2 are
        // enabled, colour 2 lands at bytes 3-5 and bytes 6-23 stay zero. Eight enabled colours
        // fill all 24 bytes.
        if (!record.loopColourEnabled(c)) continue;
        const auto rgb = record.loopColour(c);
        for (uint8_t b : rgb) block[at++] = b;
    }
    return block;
}

}  // namespace rx
