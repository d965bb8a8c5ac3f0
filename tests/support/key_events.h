// Keys as the window system delivers them: with the physical key's native scan code (the Linux
// input event code plus 8), to the window, which hands them to its focus widget.
#pragma once

#include <linux/input-event-codes.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSpontaneKeyEvent>
#include <QWidget>
#include <QWindow>

#include "platform/key_names.h"

namespace rx::test {

// A physical key: the Linux input event code, the Qt key the layout makes of it and the text it
// types.
struct Key {
    int inputCode;
    int qtKey;
    const char* text = "";
};

inline void sendKey(QWidget* widget, QEvent::Type type, const Key& key,
                    Qt::KeyboardModifiers mods = {}) {
    QWindow* window = widget->window()->windowHandle();
    if (!window) return;
    QKeyEvent event(type, key.qtKey, mods, quint32(key.inputCode) + kXkbKeycodeOffset, 0, 0,
                    QString::fromLatin1(key.text));
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::sendEvent(window, &event);
}

inline void tap(QWidget* widget, const Key& key, Qt::KeyboardModifiers mods = {}) {
    sendKey(widget, QEvent::KeyPress, key, mods);
    sendKey(widget, QEvent::KeyRelease, key, mods);
}

// The keys the tests work windows with.
namespace keys {
inline const Key kTab{KEY_TAB, Qt::Key_Tab, "\t"};
inline const Key kBacktab{KEY_TAB, Qt::Key_Backtab};
inline const Key kSpace{KEY_SPACE, Qt::Key_Space, " "};
inline const Key kEnter{KEY_ENTER, Qt::Key_Return, "\r"};
inline const Key kEsc{KEY_ESC, Qt::Key_Escape, "\x1b"};
inline const Key kUp{KEY_UP, Qt::Key_Up};
inline const Key kDown{KEY_DOWN, Qt::Key_Down};
inline const Key kLeft{KEY_LEFT, Qt::Key_Left};
inline const Key kRight{KEY_RIGHT, Qt::Key_Right};
inline const Key kA{KEY_A, Qt::Key_A, "a"};
inline const Key kB{KEY_B, Qt::Key_B, "b"};
inline const Key kLeftCtrl{KEY_LEFTCTRL, Qt::Key_Control};
inline const Key kLeftShift{KEY_LEFTSHIFT, Qt::Key_Shift};
}  // namespace keys

}  // namespace rx::test
