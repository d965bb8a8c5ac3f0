// Key names as the program has always shown and stored them: the names Windows gives the keys
// of a US English keyboard ("A", "Enter", "Right Ctrl", "Num 1", "Prnt Scrn"). A key is named
// by where it sits on the keyboard, not by what the user's layout prints on it, so the key
// name table finds the same key on any layout.
#pragma once

#include <QtCore/qnamespace.h>

#include <QString>
#include <QtGlobal>

namespace rx {

// xkb numbers the keys (X11 and Wayland) as the Linux input event code plus 8.
inline constexpr quint32 kXkbKeycodeOffset = 8;

// Name of the key with this Linux input event code (KEY_A = 30 ...); empty when Windows gives
// the key no name.
QString KeyNameFromInputCode(int inputCode);

// Name of the key with this xkb keycode (QKeyEvent::nativeScanCode on X11 and Wayland).
QString KeyNameFromScanCode(quint32 nativeScanCode);

// For platforms that give no scan code: the name of a Qt::Key value, only where the key code
// alone says which key it was (not for Ctrl, Shift or Alt, which exist twice). keypad: the key
// is on the numeric keypad (Qt::KeypadModifier).
QString KeyNameFromQtKey(int qtKey, bool keypad);

// The name of one key event from its fields: the scan code when there is one, else the Qt key.
// With Ctrl held, Pause is "Break"; with Alt held, Prnt Scrn is "Sys Req" (as Windows names them).
QString KeyNameForKeyEvent(quint32 nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace rx
