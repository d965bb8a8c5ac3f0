// Sees every key that reaches a window of the program, before any widget does, and reports it
// by its key name. It watches only while it exists, and only this program's windows: keys
// typed into another application are never seen.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QFont;
class QKeyEvent;

namespace rx {

struct CapturedKey {
    QString name;         // the key's name (platform/key_names.h); empty when the key has none
    bool pressed = true;  // false: released
    bool autoRepeat = false;
    quint64 timestamp = 0;  // the event's time in ms, as the window system gave it
    int qtKey = 0;
    Qt::KeyboardModifiers modifiers;
};

// The name of the key of a key event.
QString keyNameOf(const QKeyEvent& event);

// Enter (either one) or Esc, whatever key the layout puts them on: the keys that end a dialog.
bool isEnterOrEscape(const CapturedKey& key);
// Tab, Space or an arrow: the keys that move through a popup's controls and work them.
bool movesFocus(const CapturedKey& key);
// The left or right Windows key.
bool isWindowsKey(const CapturedKey& key);

// The font a key name is shown in: font itself, or smaller where the name is wider than width
// ("Right Windows" in a narrow box), so that the whole name shows.
QFont keyNameFont(const QFont& font, const QString& name, int width);

// Ctrl+Tab and Ctrl+Shift+Tab are how the keyboard gets out of a box that takes every key
// (Tab alone is a key to take); the box shows again what it showed before Ctrl went down.
class KeyBoxExit {
  public:
    // Sees each key before the box takes it, with the name the box shows; when the key leaves
    // the box, the name to show in it again.
    std::optional<QString> leaves(const CapturedKey& key, const QString& shown);

  private:
    // What showed when the first modifier of a chord went down.
    std::optional<QString> nameBefore_;
};

class KeyCapture : public QObject {
    Q_OBJECT

  public:
    // Called for each press and release, in order; true swallows the key, so that no widget
    // gets it.
    using Handler = std::function<bool(const CapturedKey&)>;

    // Watches from here until destroyed.
    explicit KeyCapture(Handler handler, QObject* parent = nullptr);
    ~KeyCapture() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Handler handler_;
};

}  // namespace rx
