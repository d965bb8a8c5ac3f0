/*
 * Checks the key-name lookups against a table of expected names keyed by Linux input codes, which
 * scan() turns into the scan codes the lookups take. Both the scan-code and input-code lookups
 * must agree with the table. A sweep of codes 0 to 0x3FF then proves the table is complete and
 * that no name repeats except for the two backslash keys. Unnamed and out-of-range codes must give
 * an empty name. The Qt-key lookup and the key-event lookup are checked last; the key-event lookup
 * prefers the scan code and falls back to the Qt key and modifiers.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <map>
#include <string>
#include <vector>

#include "platform/key_names.h"

namespace rx {
namespace {

// Adds kXkbKeycodeOffset to a Linux input code, so scan(KEY_A) is the scan code
// KeyNameFromScanCode expects for A.
quint32 scan(int inputCode) {
    return quint32(inputCode) + kXkbKeycodeOffset;
}

// Pairs a Linux input code with its expected name; the name is compared after QString::fromLatin1,
// so it must be Latin-1.
struct KeyCase {
    int inputCode;
    const char* name;
};

// Every key of the key name table, and the keys around them that Windows names too.
const KeyCase kKeys[] = {
    {KEY_A, "A"},
    {KEY_B, "B"},
    {KEY_C, "C"},
    {KEY_D, "D"},
    {KEY_E, "E"},
    {KEY_F, "F"},
    {KEY_G, "G"},
    {KEY_H, "H"},
    {KEY_I, "I"},
    {KEY_J, "J"},
    {KEY_K, "K"},
    {KEY_L, "L"},
    {KEY_M, "M"},
    {KEY_N, "N"},
    {KEY_O, "O"},
    {KEY_P, "P"},
    {KEY_Q, "Q"},
    {KEY_R, "R"},
    {KEY_S, "S"},
    {KEY_T, "T"},
    {KEY_U, "U"},
    {KEY_V, "V"},
    {KEY_W, "W"},
    {KEY_X, "X"},
    {KEY_Y, "Y"},
    {KEY_Z, "Z"},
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
    {KEY_ENTER, "Enter"},
    {KEY_ESC, "Esc"},
    {KEY_BACKSPACE, "Backspace"},
    {KEY_TAB, "Tab"},
    {KEY_SPACE, "Space"},
    {KEY_MINUS, "-"},
    {KEY_EQUAL, "="},
    {KEY_LEFTBRACE, "["},
    {KEY_RIGHTBRACE, "]"},
    {KEY_SEMICOLON, ";"},
    {KEY_APOSTROPHE, "'"},
    {KEY_GRAVE, "`"},
    {KEY_COMMA, ","},
    {KEY_DOT, "."},
    {KEY_SLASH, "/"},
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
    {KEY_F11, "F11"},
    {KEY_F12, "F12"},
    {KEY_SYSRQ, "Prnt Scrn"},
    {KEY_SCROLLLOCK, "Scroll Lock"},
    {KEY_PAUSE, "Pause"},
    {KEY_INSERT, "Insert"},
    {KEY_HOME, "Home"},
    {KEY_PAGEUP, "Page Up"},
    {KEY_DELETE, "Delete"},
    {KEY_END, "End"},
    {KEY_PAGEDOWN, "Page Down"},
    {KEY_RIGHT, "Right"},
    {KEY_LEFT, "Left"},
    {KEY_DOWN, "Down"},
    {KEY_UP, "Up"},
    {KEY_NUMLOCK, "Num Lock"},
    {KEY_KPSLASH, "Num /"},
    {KEY_KPASTERISK, "Num *"},
    {KEY_KPMINUS, "Num -"},
    {KEY_KPPLUS, "Num +"},
    {KEY_KPENTER, "Num Enter"},
    {KEY_KP1, "Num 1"},
    {KEY_KP2, "Num 2"},
    {KEY_KP3, "Num 3"},
    {KEY_KP4, "Num 4"},
    {KEY_KP5, "Num 5"},
    {KEY_KP6, "Num 6"},
    {KEY_KP7, "Num 7"},
    {KEY_KP8, "Num 8"},
    {KEY_KP9, "Num 9"},
    {KEY_KP0, "Num 0"},
    {KEY_KPDOT, "Num Del"},
    {KEY_LEFTCTRL, "Ctrl"},
    {KEY_LEFTSHIFT, "Shift"},
    {KEY_LEFTALT, "Alt"},
    {KEY_LEFTMETA, "Left Windows"},
    {KEY_RIGHTCTRL, "Right Ctrl"},
    {KEY_RIGHTSHIFT, "Right Shift"},
    {KEY_RIGHTALT, "Right Alt"},
    {KEY_RIGHTMETA, "Right Windows"},
    // Not in the table: recorded and shown by their name, encoded as 0.
    {KEY_BACKSLASH, "\\"},
    {KEY_102ND, "\\"},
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

// Each entry is looked up both ways, by scan code and by raw input code, and both lookups must
// give the table's name.
TEST(KeyNames, EachKeyHasItsUsEnglishWindowsName) {
    for (const KeyCase& c : kKeys) {
        EXPECT_EQ(KeyNameFromScanCode(scan(c.inputCode)), QString::fromLatin1(c.name))
            << "input code " << c.inputCode;
        EXPECT_EQ(KeyNameFromInputCode(c.inputCode), QString::fromLatin1(c.name));
    }
}

// Codes are visited in ascending order, so the backslash list must read KEY_BACKSLASH (43) then
// KEY_102ND (86). Since those two table entries share one name, the map holds one name fewer than
// the table has entries, which the final count adds back.
TEST(KeyNames, NoTwoKeysShareANameButTheTwoBackslashKeys) {
    std::map<std::string, std::vector<quint32>> keysOfName;
    for (quint32 code = 0; code < 0x400; ++code) {
        const QString name = KeyNameFromScanCode(code);
        if (!name.isEmpty()) keysOfName[name.toStdString()].push_back(code);
    }
    for (const auto& [name, codes] : keysOfName) {
        if (name == "\\")
            EXPECT_EQ(codes, (std::vector<quint32>{scan(KEY_BACKSLASH), scan(KEY_102ND)}));
        else
            EXPECT_EQ(codes.size(), 1u) << name;
    }
    // Every key of the table above, and none besides.
    EXPECT_EQ(keysOfName.size() + 1, std::size(kKeys));
}

// 0, 1 and 7 sit below the offset; the rest are keys with no name, the first code past F24, and
// values far out of range.
TEST(KeyNames, KeysWithoutANameGiveAnEmptyName) {
    for (quint32 code :
         {0u, 1u, 7u, scan(KEY_RESERVED), scan(KEY_MUTE), scan(KEY_VOLUMEUP), scan(KEY_PLAYPAUSE),
          scan(KEY_KPEQUAL), scan(KEY_ZENKAKUHANKAKU), scan(KEY_F24 + 1), 0x10000u, 0xFFFFFFFFu})
        EXPECT_TRUE(KeyNameFromScanCode(code).isEmpty()) << code;
}

// The keypad flag picks the Num names. An empty name is expected when the Qt key can't say which
// physical key was pressed: generic modifiers that could be left or right, shifted or
// layout-dependent characters, media keys, unknown keys and 0.
TEST(KeyNames, QtKeyNamesTheKeysItTellsApart) {
    struct Case {
        int key;
        bool keypad;
        const char* name;  // empty: the key code does not say which key it was
    };
    // With Num Lock off, keypad 7 arrives as Key_Home and keypad . as Key_Delete, so these keys
    // with the keypad flag still name the keypad key.
    const Case cases[] = {
        {Qt::Key_A, false, "A"},
        {Qt::Key_Z, false, "Z"},
        {Qt::Key_0, false, "0"},
        {Qt::Key_9, false, "9"},
        {Qt::Key_0, true, "Num 0"},
        {Qt::Key_7, true, "Num 7"},
        {Qt::Key_Home, true, "Num 7"},  // the keypad with Num Lock off
        {Qt::Key_Home, false, "Home"},
        {Qt::Key_Delete, true, "Num Del"},
        {Qt::Key_Period, true, "Num Del"},
        {Qt::Key_Period, false, "."},
        {Qt::Key_Slash, true, "Num /"},
        {Qt::Key_Asterisk, true, "Num *"},
        {Qt::Key_Minus, true, "Num -"},
        {Qt::Key_Minus, false, "-"},
        {Qt::Key_Plus, true, "Num +"},
        {Qt::Key_Enter, true, "Num Enter"},
        {Qt::Key_Return, false, "Enter"},
        {Qt::Key_Escape, false, "Esc"},
        {Qt::Key_Backtab, false, "Tab"},  // Shift+Tab
        {Qt::Key_F1, false, "F1"},
        {Qt::Key_F12, false, "F12"},
        {Qt::Key_F24, false, "F24"},
        {Qt::Key_Print, false, "Prnt Scrn"},
        {Qt::Key_Pause, false, "Pause"},
        {Qt::Key_PageDown, false, "Page Down"},
        {Qt::Key_Super_L, false, "Left Windows"},
        {Qt::Key_Super_R, false, "Right Windows"},
        {Qt::Key_QuoteLeft, false, "`"},
        {Qt::Key_Control, false, ""},  // left or right
        {Qt::Key_Shift, false, ""},
        {Qt::Key_Alt, false, ""},
        {Qt::Key_Meta, false, ""},
        {Qt::Key_Exclam, false, ""},  // a shifted character: its key depends on the layout
        {Qt::Key_Adiaeresis, false, ""},
        {Qt::Key_VolumeUp, false, ""},
        {Qt::Key_unknown, false, ""},
        {0, false, ""},
    };
    // On failure the key is printed in hex, followed by " keypad" when the flag is set.
    for (const Case& c : cases)
        EXPECT_EQ(KeyNameFromQtKey(c.key, c.keypad), QString::fromLatin1(c.name))
            << std::hex << c.key << (c.keypad ? " keypad" : "");
}

// A nonzero scan code names the physical key whatever the layout produced, so on a German layout
// Key_Z from KEY_Y gives "Y". With a scan code of 0, the Qt key and the KeypadModifier decide
// instead. Ctrl+Pause gives "Break" on both paths, and Alt+Print sent as Key_SysReq gives "Sys
// Req".
TEST(KeyNames, KeyEventIsNamedByThePhysicalKey) {
    struct Case {
        const char* what;
        quint32 scanCode;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    };
    // An empty modifier set, used for the cases with no modifier held.
    const Qt::KeyboardModifiers none;
    const Case cases[] = {
        {"German layout: the key printed Z", scan(KEY_Y), Qt::Key_Z, none, "Y"},
        {"German layout: the key printed Y", scan(KEY_Z), Qt::Key_Y, none, "Z"},
        {"French layout: the key printed A", scan(KEY_Q), Qt::Key_A, none, "Q"},
        {"French layout: & on the 1 key", scan(KEY_1), Qt::Key_Ampersand, none, "1"},
        {"German layout: the key printed Ö", scan(KEY_SEMICOLON), Qt::Key_Odiaeresis, none, ";"},
        {"Shift held", scan(KEY_A), Qt::Key_A, Qt::ShiftModifier, "A"},
        {"keypad with Num Lock off", scan(KEY_KP1), Qt::Key_End, Qt::KeypadModifier, "Num 1"},
        {"Right Ctrl, Ctrl down", scan(KEY_RIGHTCTRL), Qt::Key_Control, Qt::ControlModifier,
         "Right Ctrl"},
        {"Pause", scan(KEY_PAUSE), Qt::Key_Pause, none, "Pause"},
        {"Ctrl+Pause", scan(KEY_PAUSE), Qt::Key_Pause, Qt::ControlModifier, "Break"},
        {"Alt+Print", scan(KEY_SYSRQ), Qt::Key_SysReq, Qt::AltModifier, "Sys Req"},
        {"Ctrl+Print", scan(KEY_SYSRQ), Qt::Key_Print, Qt::ControlModifier, "Prnt Scrn"},
        {"no scan code", 0, Qt::Key_Z, none, "Z"},
        {"no scan code, keypad", 0, Qt::Key_5, Qt::KeypadModifier, "Num 5"},
        {"no scan code, left or right", 0, Qt::Key_Control, none, ""},
        {"no scan code, Ctrl+Pause", 0, Qt::Key_Pause, Qt::ControlModifier, "Break"},
        // A scan code always wins, also when it names nothing.
        {"media key", scan(KEY_VOLUMEUP), Qt::Key_VolumeUp, none, ""},
    };
    // On failure, each case's what text is printed to say which situation failed.
    for (const Case& c : cases)
        EXPECT_EQ(KeyNameForKeyEvent(c.scanCode, c.key, c.modifiers), QString::fromLatin1(c.name))
            << c.what;
}

}  // namespace
}  // namespace rx
