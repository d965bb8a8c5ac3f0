// The 16-entry function list of a button and where its names stand in the UI text table.
#pragma once

namespace rx {

inline constexpr int kFunctionTypeCount = 16;

// Text table entry of a function type's name; 0 for a type outside the list. The list skips
// entry 14 ("Report Rate Switch") and shows "Shift" (entry 15) next to last.
constexpr int functionTypeTextEntry(int type) {
    if (type < 0 || type >= kFunctionTypeCount) return 0;
    if (type <= 6) return 7 + type;   // Left Click .. DPI Switch
    if (type <= 13) return 9 + type;  // RGB On/Off .. Macro Key
    return type == 14 ? 15 : 23;      // Shift, Key Off
}

}  // namespace rx
