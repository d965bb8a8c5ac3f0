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

}  // namespace rx::test
