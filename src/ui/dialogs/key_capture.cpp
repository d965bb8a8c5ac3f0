#include "ui/dialogs/key_capture.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QWindow>

#include "platform/key_names.h"

namespace rx {

QString keyNameOf(const QKeyEvent& event) {
    return KeyNameForKeyEvent(event.nativeScanCode(), event.key(), event.modifiers());
}

bool isEnterOrEscape(const CapturedKey& key) {
    return key.qtKey == Qt::Key_Return || key.qtKey == Qt::Key_Enter || key.qtKey == Qt::Key_Escape;
}

bool isWindowsKey(const CapturedKey& key) {
    return key.qtKey == Qt::Key_Super_L || key.qtKey == Qt::Key_Super_R ||
           key.name == QLatin1String("Left Windows") || key.name == QLatin1String("Right Windows");
}

QFont keyNameFont(const QFont& font, const QString& name, int width) {
    constexpr int kSmallest = 8;
    QFont fitted = font;
    while (fitted.pixelSize() > kSmallest && QFontMetrics(fitted).horizontalAdvance(name) > width)
        fitted.setPixelSize(fitted.pixelSize() - 1);
    return fitted;
}

KeyCapture::KeyCapture(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    QCoreApplication::instance()->installEventFilter(this);
}

KeyCapture::~KeyCapture() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool KeyCapture::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // Every key is a key to capture: no shortcut of the program may take it first.
        event->accept();
        return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    // A key event comes to its window first, then to the focus widget and its parents: taking
    // it at the window sees each key once, and swallowing it there keeps it from all widgets.
    if (!watched->isWindowType() || !handler_) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    CapturedKey captured;
    captured.name = keyNameOf(*key);
    captured.pressed = type == QEvent::KeyPress;
    captured.autoRepeat = key->isAutoRepeat();
    captured.timestamp = key->timestamp();
    captured.qtKey = key->key();
    captured.modifiers = key->modifiers();
    return handler_(captured);
}

}  // namespace rx
