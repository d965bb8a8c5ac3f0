/*
 * Turns key events into the stored key names by searching three constant tables, each one
 * linearly. A scan code is an xkb keycode: it is shifted down to a Linux input code and looked up
 * in kInputCodeNames. Without a scan code, the Qt key value is used instead. Letters, digits and F
 * keys are computed from it; every other key is looked up in the keypad table or the main table.
 * KeyNameForKeyEvent chooses between these two paths and then renames Pause and Prnt Scrn when
 * certain modifiers are held. An empty QString means the key has no name.
 */
#include "platform/key_names.h"

#include <linux/input-event-codes.h>

namespace rx {

namespace {

// One table row: a key code and its ASCII name.
struct CodeName {
    int code;
    const char* name;
};

// What Windows calls each key of a US English keyboard. Character keys are named by their
// unshifted US character, letters in capitals.
constexpr CodeName kInputCodeNames[] = {
    {KEY_ESC, "Esc"},
    {KEY_1, "1"},
    {KEY_2, "2"},
    {KEY_3, "3"},
    {KEY_4, "4"},
    {KEY_5, "5"},
    {KEY_6, "6"},
    {KEY_7, "7"},
    {KEY_8, "8"},
    {KEY_9, "9"},
    {KEY_0, "0"},
    {KEY_MINUS, "-"},
    {KEY_EQUAL, "="},
    {KEY_BACKSPACE, "Backspace"},
    {KEY_TAB, "Tab"},
    {KEY_Q, "Q"},
    {KEY_W, "W"},
    {KEY_E, "E"},
    {KEY_R, "R"},
    {KEY_T, "T"},
    {KEY_Y, "Y"},
    {KEY_U, "U"},
    {KEY_I, "I"},
    {KEY_O, "O"},
    {KEY_P, "P"},
    {KEY_LEFTBRACE, "["},
    {KEY_RIGHTBRACE, "]"},
    {KEY_ENTER, "Enter"},
    {KEY_LEFTCTRL, "Ctrl"},
    {KEY_A, "A"},
    {KEY_S, "S"},
    {KEY_D, "D"},
    {KEY_F, "F"},
    {KEY_G, "G"},
    {KEY_H, "H"},
    {KEY_J, "J"},
    {KEY_K, "K"},
    {KEY_L, "L"},
    {KEY_SEMICOLON, ";"},
    {KEY_APOSTROPHE, "'"},
    {KEY_GRAVE, "`"},
    {KEY_LEFTSHIFT, "Shift"},
    // Also the key left of Enter on ISO keyboards, which Linux does not tell apart.
    {KEY_BACKSLASH, "\\"},
    {KEY_Z, "Z"},
    {KEY_X, "X"},
    {KEY_C, "C"},
    {KEY_V, "V"},
    {KEY_B, "B"},
    {KEY_N, "N"},
    {KEY_M, "M"},
    {KEY_COMMA, ","},
    {KEY_DOT, "."},
    {KEY_SLASH, "/"},
    {KEY_RIGHTSHIFT, "Right Shift"},
    {KEY_KPASTERISK, "Num *"},
    {KEY_LEFTALT, "Alt"},
    {KEY_SPACE, "Space"},
    {KEY_CAPSLOCK, "Caps Lock"},
    {KEY_F1, "F1"},
    {KEY_F2, "F2"},
    {KEY_F3, "F3"},
    {KEY_F4, "F4"},
    {KEY_F5, "F5"},
    {KEY_F6, "F6"},
    {KEY_F7, "F7"},
    {KEY_F8, "F8"},
    {KEY_F9, "F9"},
    {KEY_F10, "F10"},
    {KEY_NUMLOCK, "Num Lock"},
    {KEY_SCROLLLOCK, "Scroll Lock"},
    {KEY_KP7, "Num 7"},
    {KEY_KP8, "Num 8"},
    {KEY_KP9, "Num 9"},
    {KEY_KPMINUS, "Num -"},
    {KEY_KP4, "Num 4"},
    {KEY_KP5, "Num 5"},
    {KEY_KP6, "Num 6"},
    {KEY_KPPLUS, "Num +"},
    {KEY_KP1, "Num 1"},
    {KEY_KP2, "Num 2"},
    {KEY_KP3, "Num 3"},
    {KEY_KP0, "Num 0"},
    {KEY_KPDOT, "Num Del"},
    {KEY_102ND, "\\"},  // the extra key of ISO keyboards
    {KEY_F11, "F11"},
    {KEY_F12, "F12"},
    {KEY_KPENTER, "Num Enter"},
    {KEY_RIGHTCTRL, "Right Ctrl"},
    {KEY_KPSLASH, "Num /"},
    {KEY_SYSRQ, "Prnt Scrn"},
    {KEY_RIGHTALT, "Right Alt"},
    {KEY_HOME, "Home"},
    {KEY_UP, "Up"},
    {KEY_PAGEUP, "Page Up"},
    {KEY_LEFT, "Left"},
    {KEY_RIGHT, "Right"},
    {KEY_END, "End"},
    {KEY_DOWN, "Down"},
    {KEY_PAGEDOWN, "Page Down"},
    {KEY_INSERT, "Insert"},
    {KEY_DELETE, "Delete"},
    {KEY_PAUSE, "Pause"},
    {KEY_LEFTMETA, "Left Windows"},
    {KEY_RIGHTMETA, "Right Windows"},
    {KEY_COMPOSE, "Application"},
    {KEY_HELP, "Help"},
    {KEY_F13, "F13"},
    {KEY_F14, "F14"},
    {KEY_F15, "F15"},
    {KEY_F16, "F16"},
    {KEY_F17, "F17"},
    {KEY_F18, "F18"},
    {KEY_F19, "F19"},
    {KEY_F20, "F20"},
    {KEY_F21, "F21"},
    {KEY_F22, "F22"},
    {KEY_F23, "F23"},
    {KEY_F24, "F24"},
};

// Keys whose Qt key code says which key it was, off the keypad (letters, digits and F keys are
// worked out from their code).
constexpr CodeName kQtKeyNames[] = {
    {Qt::Key_Escape, "Esc"},
    {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backtab, "Tab"},
    {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_Return, "Enter"},
    {Qt::Key_Enter, "Num Enter"},
    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Delete, "Delete"},
    {Qt::Key_Pause, "Pause"},
    {Qt::Key_Print, "Prnt Scrn"},
    {Qt::Key_SysReq, "Sys Req"},
    {Qt::Key_Home, "Home"},
    {Qt::Key_End, "End"},
    {Qt::Key_Left, "Left"},
    {Qt::Key_Up, "Up"},
    {Qt::Key_Right, "Right"},
    {Qt::Key_Down, "Down"},
    {Qt::Key_PageUp, "Page Up"},
    {Qt::Key_PageDown, "Page Down"},
    {Qt::Key_CapsLock, "Caps Lock"},
    {Qt::Key_NumLock, "Num Lock"},
    {Qt::Key_ScrollLock, "Scroll Lock"},
    {Qt::Key_Super_L, "Left Windows"},
    {Qt::Key_Super_R, "Right Windows"},
    {Qt::Key_AltGr, "Right Alt"},
    {Qt::Key_Menu, "Application"},
    {Qt::Key_Help, "Help"},
    {Qt::Key_Space, "Space"},
    {Qt::Key_Apostrophe, "'"},
    {Qt::Key_Comma, ","},
    {Qt::Key_Minus, "-"},
    {Qt::Key_Period, "."},
    {Qt::Key_Slash, "/"},
    {Qt::Key_Semicolon, ";"},
    {Qt::Key_Equal, "="},
    {Qt::Key_BracketLeft, "["},
    {Qt::Key_Backslash, "\\"},
    {Qt::Key_BracketRight, "]"},
    {Qt::Key_QuoteLeft, "`"},
};

// The same on the keypad, also with Num Lock off (digits worked out from their code).
constexpr CodeName kQtKeypadNames[] = {
    {Qt::Key_Slash, "Num /"},    {Qt::Key_Asterisk, "Num *"},   {Qt::Key_Minus, "Num -"},
    {Qt::Key_Plus, "Num +"},     {Qt::Key_Enter, "Num Enter"},  {Qt::Key_Return, "Num Enter"},
    {Qt::Key_Period, "Num Del"}, {Qt::Key_Comma, "Num Del"},    {Qt::Key_Delete, "Num Del"},
    {Qt::Key_Insert, "Num 0"},   {Qt::Key_End, "Num 1"},        {Qt::Key_Down, "Num 2"},
    {Qt::Key_PageDown, "Num 3"}, {Qt::Key_Left, "Num 4"},       {Qt::Key_Clear, "Num 5"},
    {Qt::Key_Right, "Num 6"},    {Qt::Key_Home, "Num 7"},       {Qt::Key_Up, "Num 8"},
    {Qt::Key_PageUp, "Num 9"},   {Qt::Key_NumLock, "Num Lock"},
};

// The first matching row wins, so the keypad table can give Key_Enter and Key_Return the same
// name. No match gives an empty QString.
template <size_t N>
QString find(const CodeName (&table)[N], int code) {
    for (const CodeName& row : table)
        if (row.code == code) return QString::fromLatin1(row.name);
    return {};
}

}  // namespace

QString KeyNameFromInputCode(int inputCode) {
    return find(kInputCodeNames, inputCode);
}

QString KeyNameFromScanCode(quint32 nativeScanCode) {
    // Codes below 8 would wrap around when the unsigned value is shifted down, and capping at
    // 0xFFFF keeps the int conversion exact. For example, 38 becomes input code 30 (KEY_A), named
    // "A".
    if (nativeScanCode < kXkbKeycodeOffset || nativeScanCode > 0xFFFF) return {};
    return KeyNameFromInputCode(int(nativeScanCode - kXkbKeycodeOffset));
}

QString KeyNameFromQtKey(int qtKey, bool keypad) {
    if (keypad) {
        // With Num Lock on, keypad digits arrive as Key_0 to Key_9: Key_7 gives "Num 7". With Num
        // Lock off, the table maps the navigation keys instead.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return QStringLiteral("Num %1").arg(qtKey - Qt::Key_0);
        return find(kQtKeypadNames, qtKey);
    }
    // Qt's values for A to Z and 0 to 9 are their uppercase ASCII codes, so QChar(qtKey) gives "A"
    // or "5".
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return QString(QChar(qtKey));
    // The F keys are consecutive values, so Key_F1 + 4 gives "F5".
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return QStringLiteral("F%1").arg(qtKey - Qt::Key_F1 + 1);
    return find(kQtKeyNames, qtKey);
}

QString KeyNameForKeyEvent(quint32 nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers) {
    // A scan code of 0 means the platform supplied none, so the Qt key is used instead.
    QString name = nativeScanCode != 0
                       ? KeyNameFromScanCode(nativeScanCode)
                       : KeyNameFromQtKey(qtKey, modifiers.testFlag(Qt::KeypadModifier));
    // The keyboard sends these two keys as other keys while Ctrl or Alt is held.
    if (name == QLatin1String("Pause") && modifiers.testFlag(Qt::ControlModifier))
        return QStringLiteral("Break");
    // These renames apply on both paths, since both the scan-code table and the Qt table produce
    // "Pause" and "Prnt Scrn".
    if (name == QLatin1String("Prnt Scrn") && modifiers.testFlag(Qt::AltModifier))
        return QStringLiteral("Sys Req");
    // The name may be empty when neither path knows the key.
    return name;
}

}  // namespace rx
