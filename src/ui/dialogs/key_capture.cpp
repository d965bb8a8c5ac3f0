#include "ui/dialogs/key_capture.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QWindow>
#include <utility>

#include "platform/key_names.h"

namespace rx {

QString keyNameOf(const QKeyEvent& event) {
    return KeyNameForKeyEvent(event.nativeScanCode(), event.key(), event.modifiers());
}

bool isEnterOrEscape(const CapturedKey& key) {
    return key.qtKey == Qt::Key_Return || key.qtKey == Qt::Key_Enter || key.qtKey == Qt::Key_Escape;
}

bool movesFocus(const CapturedKey& key) {
    switch (key.qtKey) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Space:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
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

namespace {

Qt::KeyboardModifiers modifierOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Control:
            return Qt::ControlModifier;
        case Qt::Key_Shift:
            return Qt::ShiftModifier;
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            return Qt::AltModifier;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return Qt::MetaModifier;
        default:
            return Qt::NoModifier;
    }
}

}  // namespace

std::optional<QString> KeyBoxExit::leaves(const CapturedKey& key, const QString& shown) {
    if (!key.pressed) return std::nullopt;
    const Qt::KeyboardModifiers own = modifierOf(key.qtKey);
    if (own != Qt::NoModifier) {
        // The first modifier of a chord: what showed before it is what Ctrl+Tab gives back.
        if (!(key.modifiers & ~own & ~Qt::KeypadModifier)) nameBefore_ = shown;
        return std::nullopt;
    }
    const bool tab = key.qtKey == Qt::Key_Tab || key.qtKey == Qt::Key_Backtab;
    const bool leaving = tab && (key.modifiers & Qt::ControlModifier) &&
                         !(key.modifiers & (Qt::AltModifier | Qt::MetaModifier));
    // Ctrl still held from leaving the box before: this box's name stays.
    const std::optional<QString> before = std::exchange(nameBefore_, std::nullopt);
    if (!leaving) return std::nullopt;
    return before.value_or(shown);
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
