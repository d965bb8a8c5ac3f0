/*
 * Holds the name and usage tables behind the key dialogs and turns a ProfileRecord's button slots
 * into the byte matrix sent to the mouse. Name lookups are linear, exact, case-sensitive searches
 * that give 0 or an empty view when nothing matches. Index lookups take the dialog's list index,
 * and static_asserts keep the text and usage tables the same length. BuildButtonFunctionCode makes
 * a four-byte code from a slot's function type and its stored parameters. BuildKeyMatrix places
 * those codes in matrix order and adds two fixed entries.
 */
#include "profile/key_codes.h"

#include <algorithm>
#include <stdexcept>

namespace rx {

namespace {

// Each name stands for one bit, so a combo key built from a single name carries exactly one
// modifier bit.
struct ModifierName {
    std::string_view name;
    uint8_t bit;
};

constexpr ModifierName kModifiers[] = {
    {"Left Ctrl", 0x01},  {"Left Shift", 0x02},  {"Left Alt", 0x04},  {"Left Win", 0x08},
    {"Right Ctrl", 0x10}, {"Right Shift", 0x20}, {"Right Alt", 0x40}, {"Right Win", 0x80},
};

// Both lookup directions take the first match, and the static_assert below stops the build if the
// count is not 106.
constexpr KeyNameUsage kKeyNames[] = {
    {"A", 0x04},
    {"B", 0x05},
    {"C", 0x06},
    {"D", 0x07},
    {"E", 0x08},
    {"F", 0x09},
    {"G", 0x0A},
    {"H", 0x0B},
    {"I", 0x0C},
    {"J", 0x0D},
    {"K", 0x0E},
    {"L", 0x0F},
    {"M", 0x10},
    {"N", 0x11},
    {"O", 0x12},
    {"P", 0x13},
    {"Q", 0x14},
    {"R", 0x15},
    {"S", 0x16},
    {"T", 0x17},
    {"U", 0x18},
    {"V", 0x19},
    {"W", 0x1A},
    {"X", 0x1B},
    {"Y", 0x1C},
    {"Z", 0x1D},
    {"1", 0x1E},
    {"2", 0x1F},
    {"3", 0x20},
    {"4", 0x21},
    {"5", 0x22},
    {"6", 0x23},
    {"7", 0x24},
    {"8", 0x25},
    {"9", 0x26},
    {"0", 0x27},
    {"Enter", 0x28},
    {"Esc", 0x29},
    {"Backspace", 0x2A},
    {"Tab", 0x2B},
    {"Space", 0x2C},
    {"-", 0x2D},
    {"=", 0x2E},
    {"[", 0x2F},
    {"]", 0x30},
    // The system's own spelling of the key name; it must match exactly.
    {"Eurpo(Note 2)", 0x32},
    {";", 0x33},
    {"'", 0x34},
    {"`", 0x35},
    {",", 0x36},
    {".", 0x37},
    {"/", 0x38},
    {"Caps Lock", 0x39},
    {"F1", 0x3A},
    {"F2", 0x3B},
    {"F3", 0x3C},
    {"F4", 0x3D},
    {"F5", 0x3E},
    {"F6", 0x3F},
    {"F7", 0x40},
    {"F8", 0x41},
    {"F9", 0x42},
    {"F10", 0x43},
    {"F11", 0x44},
    {"F12", 0x45},
    {"Prnt Scrn", 0x46},
    {"Scroll Lock", 0x47},
    {"Pause", 0x48},
    {"Insert", 0x49},
    {"Home", 0x4A},
    {"Page Up", 0x4B},
    {"Delete", 0x4C},
    {"End", 0x4D},
    {"Page Down", 0x4E},
    {"Right", 0x4F},
    {"Left", 0x50},
    {"Down", 0x51},
    {"Up", 0x52},
    {"Num Lock", 0x53},
    {"Num /", 0x54},
    {"Num *", 0x55},
    {"Num -", 0x56},
    {"Num +", 0x57},
    {"Num Enter", 0x58},
    {"Num 1", 0x59},
    {"Num 2", 0x5A},
    {"Num 3", 0x5B},
    {"Num 4", 0x5C},
    {"Num 5", 0x5D},
    {"Num 6", 0x5E},
    {"Num 7", 0x5F},
    {"Num 8", 0x60},
    {"Num 9", 0x61},
    {"Num 0", 0x62},
    {"Num Del", 0x63},
    {"Ctrl", 0xE0},
    {"Shift", 0xE1},
    {"Alt", 0xE2},
    {"Left Windows", 0xE3},
    {"Right Ctrl", 0xE4},
    {"Right Shift", 0xE5},
    {"Right Alt", 0xE6},
    {"Right Windows", 0xE7},
    {"L-Button", 0xF0},
    {"R-Button", 0xF1},
    {"M-Button", 0xF2},
};
static_assert(std::size(kKeyNames) == 106);

// Position is the fire dialog's list index. A-Z fill 0-25 and the digits 26-35, so FireKeyCode(36)
// returns 0xE0 for "L-CTRL".
constexpr KeyNameUsage kFireKeys[] = {
    {"A", 0x04},
    {"B", 0x05},
    {"C", 0x06},
    {"D", 0x07},
    {"E", 0x08},
    {"F", 0x09},
    {"G", 0x0A},
    {"H", 0x0B},
    {"I", 0x0C},
    {"J", 0x0D},
    {"K", 0x0E},
    {"L", 0x0F},
    {"M", 0x10},
    {"N", 0x11},
    {"O", 0x12},
    {"P", 0x13},
    {"Q", 0x14},
    {"R", 0x15},
    {"S", 0x16},
    {"T", 0x17},
    {"U", 0x18},
    {"V", 0x19},
    {"W", 0x1A},
    {"X", 0x1B},
    {"Y", 0x1C},
    {"Z", 0x1D},
    {"1", 0x1E},
    {"2", 0x1F},
    {"3", 0x20},
    {"4", 0x21},
    {"5", 0x22},
    {"6", 0x23},
    {"7", 0x24},
    {"8", 0x25},
    {"9", 0x26},
    {"0", 0x27},
    {"L-CTRL", 0xE0},
    {"L-SHIFT", 0xE1},
    {"L-ALT", 0xE2},
    {"R-CTRL", 0xE4},
    {"R-SHIFT", 0xE5},
    {"R-ALT", 0xE6},
    {"F1", 0x3A},
    {"F2", 0x3B},
    {"F3", 0x3C},
    {"F4", 0x3D},
    {"F5", 0x3E},
    {"F6", 0x3F},
    {"F7", 0x40},
    {"F8", 0x41},
    {"F9", 0x42},
    {"F10", 0x43},
    {"F11", 0x44},
    {"F12", 0x45},
    {"L-Button", 0xF0},
    {"R-Button", 0xF1},
    {"M-Button", 0xF2},
    {"B4-Button", 0xF3},
    {"B5-Button", 0xF4},
    {"L-Tilt Wheel", 0xF5},
    {"R-Tilt Wheel", 0xF6},
};
static_assert(std::size(kFireKeys) == kFireKeyListSize);

// Same order as kMediaEntries: MediaUsage(i) belongs to the i-th text, so index 3 gives 0xCD.
constexpr uint8_t kMediaUsages[] = {0xB5, 0xB6, 0xB7, 0xCD, 0xE2, 0xE9, 0xEA};
static_assert(std::size(kMediaUsages) == kMediaListSize);

// Two-byte usages, split for sending. Index 4, 0x0221, gives low 0x21 and high 0x02 through
// WindowsUsageLow and WindowsUsageHigh.
constexpr uint16_t kWindowsUsages[] = {0x0183, 0x018A, 0x0192, 0x0194, 0x0221, 0x0223,
                                       0x0224, 0x0225, 0x0226, 0x0227, 0x022A};
static_assert(std::size(kWindowsUsages) == kWindowsListSize);

// Record slots 3 (Forward by default) and 4 (Backward) sit the other way round in the matrix.
constexpr int kSlotToEntry[ProfileRecord::kUsedSlots] = {0, 1, 2, 4, 3, 5, 6, 7};

// One text per UI language for each entry; the position here is the list index the dialog returns.
constexpr LanguageTexts kMediaEntries[] = {
    {"Next", "下一首", "下一首"}, {"Previous", "上一首", "上一首"},
    {"Stop", "停止", "停止"},     {"Play/Pause", "播放/暂停", "播放/暫停"},
    {"Mute", "静音", "靜音"},     {"Vol+", "音量+", "音量+"},
    {"Vol-", "音量-", "音量-"},
};
static_assert(std::size(kMediaEntries) == kMediaListSize);

constexpr LanguageTexts kWindowsEntries[] = {
    {"Multimedia Player", "打开多媒体播放器", "打開多媒體播放器"},
    {"Mail", "邮件", "郵件"},
    {"Calculator", "计算器", "計算器"},
    {"My Computer", "我的电脑", "我的電腦"},
    {"Browser-Search", "浏览器-搜索", "瀏覽器-搜索"},
    {"Browser-Home", "浏览器-主页", "瀏覽器-主頁"},
    {"Browser-Back", "浏览器-后退", "瀏覽器-後退"},
    {"Browser-Forward", "浏览器-前进", "瀏覽器-前進"},
    {"Browser-Stop", "浏览器-停止", "瀏覽器-停止"},
    {"Browser-Refresh", "浏览器-刷新", "瀏覽器-刷新"},
    {"Browser-My Favorites", "浏览器-收藏夹", "瀏覽器-我的最愛"},
};
static_assert(std::size(kWindowsEntries) == kWindowsListSize);

}  // namespace

uint8_t ModifierBitFromName(std::string_view name) {
    for (const auto& m : kModifiers) {
        if (m.name == name) return m.bit;
    }
    return 0;
}

// Converted to UTF-8 so it is compared byte for byte with the table names.
uint8_t ModifierBitFromName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    return ModifierBitFromName(std::string_view(utf8.constData(), size_t(utf8.size())));
}

// Only single bits have names, so a combined mask such as 0x03, or 0, gives an empty view.
std::string_view ModifierNameFromBit(uint8_t bit) {
    for (const auto& m : kModifiers) {
        if (m.bit == bit) return m.name;
    }
    return {};
}

uint8_t KeyUsageFromName(std::string_view name) {
    for (const auto& k : kKeyNames) {
        if (k.name == name) return k.usage;
    }
    return 0;
}

uint8_t KeyUsageFromName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    return KeyUsageFromName(std::string_view(utf8.constData(), size_t(utf8.size())));
}

std::span<const KeyNameUsage> KeyNameTable() {
    return kKeyNames;
}

std::string_view KeyNameFromUsage(uint8_t usage) {
    // KeyUsageFromName returns 0 for an unknown name, so 0 never maps back to a name.
    if (usage == 0) return {};
    for (const auto& k : kKeyNames) {
        if (k.usage == usage) return k.name;
    }
    return {};
}

// Out-of-range indices give 0 instead of reading past the table; FireKeyName gives an empty view
// in the same case.
uint8_t FireKeyCode(int index) {
    if (index < 0 || index >= kFireKeyListSize) return 0;
    return kFireKeys[index].usage;
}

std::string_view FireKeyName(int index) {
    if (index < 0 || index >= kFireKeyListSize) return {};
    return kFireKeys[index].name;
}

std::span<const LanguageTexts> MediaEntryTexts() {
    return kMediaEntries;
}

std::span<const LanguageTexts> WindowsEntryTexts() {
    return kWindowsEntries;
}

uint8_t MediaUsage(int index) {
    if (index < 0 || index >= kMediaListSize) return 0;
    return kMediaUsages[index];
}

uint8_t WindowsUsageLow(int index) {
    if (index < 0 || index >= kWindowsListSize) return 0;
    return static_cast<uint8_t>(kWindowsUsages[index] & 0xFF);
}

uint8_t WindowsUsageHigh(int index) {
    if (index < 0 || index >= kWindowsListSize) return 0;
    return static_cast<uint8_t>(kWindowsUsages[index] >> 8);
}

// Returns a code kind followed by three values. Types 0-7 and 14 need no stored parameters; types
// 8-13 read the fields the matching Choose function stored for this mode and slot.
ButtonCode BuildButtonFunctionCode(const ProfileRecord& r, Mode m, int slot) {
    switch (r.functionType(m, slot)) {
        case 0:
            return {kCodeMouseButton, 0, kMouseLeft, 0};
        case 1:
            return {kCodeMouseButton, 0, kMouseRight, 0};
        case 2:
            return {kCodeMouseButton, 0, kMouseMiddle, 0};
        case 3:  // Forward
            return {kCodeMouseButton, 0, kMouseButton5, 0};
        case 4:  // Backward
            return {kCodeMouseButton, 0, kMouseButton4, 0};
        case 5:  // Triple-click: left button fired three times at speed 32
            return {kCodeFireKey, kMouseLeft, 0x20, 0x03};
        case 6:
            return {kCodeDpiSwitch, 0, r.dpiSwitchKind(m, slot), 0};
        case 7:
            return {kCodeDeviceFunction, 0, kDeviceRgbToggle, 0};
        case 8:
            // The low byte of the Windows usage goes before the high byte.
            return {kCodeConsumer, 0, r.windowsUsageLow(m, slot), r.windowsUsageHigh(m, slot)};
        case 9:
            return {kCodeConsumer, 0, r.mediaUsage(m, slot), 0};
        case 10:
            // Key code, speed and times as the dialog chose them; triple-click above has the same
            // form with fixed values.
            return {kCodeFireKey, r.fireCode(m, slot), r.fireSpeed(m, slot), r.fireTimes(m, slot)};
        case 11:
            return {kCodeKeyboard, 0, r.singleKeyUsage(m, slot), 0};
        case 12:
            return {kCodeKeyboard, r.comboModifier(m, slot), r.comboKey1(m, slot),
                    r.comboKey2(m, slot)};
        case 13:  // the mouse counts macros from 1
            // The repeat byte was stored as the dialog's mode less one, so modes 1-3 go out as
            // 0-2.
            return {kCodeMacro, r.macroRepeat(m, slot),
                    static_cast<uint8_t>(r.macroNumber(m, slot) + 1), 0};
        case 14:
            return {kCodeDeviceFunction, 0, kDeviceShift, 0};
        default:  // Key Off and anything a damaged file may hold
            return {0, 0, 0, 0};
    }
}

// Slots past kUsedSlots have no matrix entry and throw before kSlotToEntry is indexed. Slot 3 maps
// to entry 4 and slot 4 to entry 3.
int MatrixEntryForSlot(int slot) {
    if (slot < 0 || slot >= ProfileRecord::kUsedSlots) {
        throw std::out_of_range("MatrixEntryForSlot: slot not sent to the mouse");
    }
    return kSlotToEntry[slot];
}

KeyMatrix BuildKeyMatrix(const ProfileRecord& record, Mode mode) {
    // Zero-initialized, so any entry that no slot maps to and that is not written below stays all
    // zero.
    KeyMatrix matrix{};
    for (int slot = 0; slot < ProfileRecord::kUsedSlots; ++slot) {
        const ButtonCode code = BuildButtonFunctionCode(record, mode, slot);
        // Each entry is four bytes wide, so slot 3 (entry 4) fills bytes 16-19.
        std::copy(code.begin(), code.end(), matrix.begin() + 4 * MatrixEntryForSlot(slot));
    }
    // Entries 14 and 15 are fixed in both modes.
    const ButtonCode entry14{kCodeMouseButton, 0, 0xF7, 0};
    const ButtonCode entry15{kCodeMouseButton, 0, 0xF8, 0};
    // Written after the slot loop, at bytes 56-59 and 60-63; kSlotToEntry sends no slot there.
    std::copy(entry14.begin(), entry14.end(), matrix.begin() + 4 * 14);
    std::copy(entry15.begin(), entry15.end(), matrix.begin() + 4 * 15);
    return matrix;
}

}  // namespace rx
