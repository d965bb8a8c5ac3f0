// How keystrokes and picked mouse events become lines of a macro's event list: a press and a
// release per key, "50 ms" between events, auto-repeats dropped, and a list that never leaves
// a key held down.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace rx {

// The delay the recorder writes between two events; it does not measure time.
inline constexpr int kRecordedDelayMs = 50;
QString recordedDelayText();

// A delay line ("50 ms"), as opposed to an event line.
bool isDelayEntry(const QString& entry);

class MacroRecorder {
  public:
    // A new recording into an empty event list.
    void begin();

    // One keystroke. A press adds "name   Dn" (after "50 ms" unless it is the first event); a
    // release adds "50 ms" and "name   Up", but only for a key whose press was recorded, so a
    // key held before the recording began (the Enter that closed a message) leaves nothing.
    // Auto-repeats, a second press of a held key and keys without a name add nothing. True
    // when entries changed.
    // timestamp: the event's time in ms, 0 when unknown. The X server's auto-repeat sends a
    // release and a press of the held key with the same time, and under load the repeat flag
    // misses some: a release taken back by such a press is dropped again with it.
    bool key(const QString& name, bool pressed, bool autoRepeat, QStringList& entries,
             quint64 timestamp = 0);

    // The recording ends. With ctrlBreak, a Ctrl pressed last was pressed to stop and its
    // press goes; every other key still held gets its release, so that replaying the macro
    // leaves no key down. True when entries changed.
    bool finish(QStringList& entries, bool ctrlBreak);

    // Keys pressed and not yet released, in the order they went down.
    const QStringList& held() const { return held_; }

  private:
    QStringList held_;
    bool anyEvent_ = false;
    // The release recorded last, while nothing has come after it.
    struct LastRelease {
        QString name;
        quint64 timestamp = 0;
        qsizetype entriesAfter = 0;  // the list's length right after it
    };
    std::optional<LastRelease> lastRelease_;
};

// The nine entries of the mouse event drop list, the same in every language.
QStringList mouseEventChoices();

// A mouse event picked from the drop list goes into the event list after the selected entry:
// after a delay the event and its delay, after an event a delay and the event; a click becomes
// a press and a release. With nothing selected it goes only into an empty list, and only when a
// macro is selected. The row to select afterwards, or nullopt when nothing was added.
std::optional<int> insertMouseEvent(QStringList& entries, int selected, bool macroSelected,
                                    const QString& choice);

}  // namespace rx
