// Code tables that turn what the user picked (a key name, a list index) into the bytes the
// mouse stores, and the builders of a button's 4-byte function code and of a key matrix.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "profile/profile_record.h"
#include "profile/ui_texts.h"

namespace rx {

// Code kind (byte 0 of a button function code).
inline constexpr uint8_t kCodeKeyboard = 0x00;
inline constexpr uint8_t kCodeMouseButton = 0x01;
inline constexpr uint8_t kCodeConsumer = 0x03;
inline constexpr uint8_t kCodeDpiSwitch = 0x07;
inline constexpr uint8_t kCodeDeviceFunction = 0x08;
inline constexpr uint8_t kCodeMacro = 0x09;
inline constexpr uint8_t kCodeFireKey = 0x0A;

// Arguments of the device function kind.
inline constexpr uint8_t kDeviceShift = 0x02;
inline constexpr uint8_t kDeviceRgbToggle = 0x03;

// Mouse button codes, shared by the mouse button kind and fire keys.
inline constexpr uint8_t kMouseLeft = 0xF0;
inline constexpr uint8_t kMouseRight = 0xF1;
inline constexpr uint8_t kMouseMiddle = 0xF2;
inline constexpr uint8_t kMouseButton4 = 0xF3;  // Backward
inline constexpr uint8_t kMouseButton5 = 0xF4;  // Forward
inline constexpr uint8_t kMouseTiltLeft = 0xF5;
inline constexpr uint8_t kMouseTiltRight = 0xF6;

// Sizes of the pickers' lists; the last valid index is one less.
inline constexpr int kFireKeyListSize = 61;
inline constexpr int kMediaListSize = 7;
inline constexpr int kWindowsListSize = 11;

// Code kind, then three argument bytes.
using ButtonCode = std::array<uint8_t, 4>;

// 16 button codes of 4 bytes, as written to the mouse.
inline constexpr int kMatrixEntries = 16;
using KeyMatrix = std::array<uint8_t, kMatrixEntries * 4>;

// HID modifier bit of a combo dialog modifier name ("Left Ctrl" ... "Right Win"); 0 otherwise.
uint8_t ModifierBitFromName(std::string_view name);
uint8_t ModifierBitFromName(const QString& name);
inline uint8_t ModifierBitFromName(const char* name) {
    return ModifierBitFromName(std::string_view(name ? name : ""));
}
// The combo dialog's name of one modifier bit; empty for 0 or several bits.
std::string_view ModifierNameFromBit(uint8_t bit);

// HID keyboard usage of an English key name (exact, case-sensitive); 0 when not in the table.
uint8_t KeyUsageFromName(std::string_view name);
uint8_t KeyUsageFromName(const QString& name);
inline uint8_t KeyUsageFromName(const char* name) {
    return KeyUsageFromName(std::string_view(name ? name : ""));
}

// The key name table in its fixed order: 106 rows.
struct KeyNameUsage {
    std::string_view name;
    uint8_t usage;
};
std::span<const KeyNameUsage> KeyNameTable();

// Name of a usage in the key name table; empty when the usage has no row.
std::string_view KeyNameFromUsage(uint8_t usage);

// Fire key list: code of entry index (0-60) and the name the dialog shows; 0 / empty beyond.
uint8_t FireKeyCode(int index);
std::string_view FireKeyName(int index);

// The multimedia (7) and Windows-function (11) list entries in list order, as the popups show
// them; rx240ctl takes their English texts as names.
std::span<const LanguageTexts> MediaEntryTexts();
std::span<const LanguageTexts> WindowsEntryTexts();

// Consumer usage of a multimedia list index (0-6); 0 beyond.
uint8_t MediaUsage(int index);

// Consumer usage of a Windows-function list index (0-10), split in bytes; 0 beyond.
uint8_t WindowsUsageLow(int index);
uint8_t WindowsUsageHigh(int index);

// The code the mouse gets for one slot (0-11) of one mode.
ButtonCode BuildButtonFunctionCode(const ProfileRecord& record, Mode mode, int slot);

// Key matrix of one mode: slots 0-7 (3 and 4 exchanged), entries 14 and 15 fixed.
KeyMatrix BuildKeyMatrix(const ProfileRecord& record, Mode mode);

// Matrix entry that record slot 0-7 lands in.
int MatrixEntryForSlot(int slot);

}  // namespace rx
