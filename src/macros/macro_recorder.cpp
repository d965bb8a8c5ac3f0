/*
 * Turns keystrokes and mouse events picked from the drop list into event-list lines. MacroRecorder
 * keeps the keys held during a recording, so that a finished list releases every key it pressed.
 * begin() resets that state before a recording; key() then appends a press or a release with a
 * recorded delay between events; finish() drops a stopping Ctrl and releases what is still held.
 * insertMouseEvent splices a press, a release or a click into the list next to the selected row,
 * keeping delays between events.
 */
#include "macros/macro_recorder.h"

#include <utility>

#include "macros/macro_codec.h"

namespace rx {

namespace {

bool isCtrl(const QString& name) {
    return name == QLatin1String("Ctrl") || name == QLatin1String("Right Ctrl");
}

}  // namespace

QString recordedDelayText() {
    return QStringLiteral("%1 ms").arg(kRecordedDelayMs);
}

bool isDelayEntry(const QString& entry) {
    // Neither a press nor a release, but mentioning "ms": an empty or unrelated text is neither a
    // delay nor an event.
    return macroEntryKind(entry) == MacroEntryKind::Other && entry.contains(QLatin1String("ms"));
}

void MacroRecorder::begin() {
    held_.clear();
    anyEvent_ = false;
    lastRelease_.reset();
}

bool MacroRecorder::key(const QString& name, bool pressed, bool autoRepeat, QStringList& entries,
                        quint64 timestamp) {
    if (name.isEmpty() || autoRepeat) return false;
    // The pending release is taken and cleared on every keystroke that gets this far, so only a
    // press coming right after it can take it back.
    const std::optional<LastRelease> last = std::exchange(lastRelease_, std::nullopt);
    if (pressed) {
        // The release just recorded and this press are one auto-repeat: the key never went up.
        if (last && timestamp != 0 && last->timestamp == timestamp && last->name == name &&
            entries.size() == last->entriesAfter && entries.size() >= 2) {
            entries.remove(entries.size() - 2, 2);
            held_.append(name);
            return true;
        }
        // Without an auto-repeat flag a repeat still shows as a press of a key already down.
        if (held_.contains(name)) return false;
        // A delay goes only between events; the first event of a recording gets none.
        if (anyEvent_) entries.append(recordedDelayText());
        entries.append(name + kPressMarker);
        held_.append(name);
        anyEvent_ = true;
        return true;
    }
    // Releasing a key whose press was not recorded adds nothing.
    if (!held_.removeOne(name)) return false;
    entries.append(recordedDelayText());
    entries.append(name + kReleaseMarker);
    lastRelease_ = LastRelease{name, timestamp, entries.size()};
    return true;
}

bool MacroRecorder::finish(QStringList& entries, bool ctrlBreak) {
    bool changed = false;
    if (ctrlBreak) {
        // The Ctrl of Ctrl+Break: its press is the last line, with nothing pressed after it.
        while (!entries.isEmpty() && macroEntryKind(entries.last()) == MacroEntryKind::Press) {
            const QString name = macroEventName(entries.last());
            if (!isCtrl(name) || !held_.contains(name)) break;
            held_.removeOne(name);
            entries.removeLast();
            if (!entries.isEmpty() && isDelayEntry(entries.last())) entries.removeLast();
            changed = true;
        }
    }
    // Releases go in the order the keys went down.
    for (const QString& name : held_) {
        entries.append(recordedDelayText());
        entries.append(name + kReleaseMarker);
        changed = true;
    }
    held_.clear();
    anyEvent_ = false;
    lastRelease_.reset();
    return changed;
}

QStringList mouseEventChoices() {
    return {QStringLiteral("L-Button Click"), QStringLiteral("R-Button Click"),
            QStringLiteral("M-Button Click"), QStringLiteral("L-Button   Dn"),
            QStringLiteral("L-Button   Up"),  QStringLiteral("R-Button   Dn"),
            QStringLiteral("R-Button   Up"),  QStringLiteral("M-Button   Dn"),
            QStringLiteral("M-Button   Up")};
}

std::optional<int> insertMouseEvent(QStringList& entries, int selected, bool macroSelected,
                                    const QString& choice) {
    if (!mouseEventChoices().contains(choice) || !macroSelected) return std::nullopt;
    const QString delay = recordedDelayText();
    QStringList events;
    if (choice.contains(QLatin1String("Click"))) {
        QString down = choice, up = choice;
        // "L-Button Click" becomes "L-Button" with the press marker, and its copy gets the release
        // marker.
        down.replace(QLatin1String(" Click"), kPressMarker);
        up.replace(QLatin1String(" Click"), kReleaseMarker);
        events = {down, delay, up};
    } else {
        events = {choice};
    }
    // Without a selection only an empty list takes the event: where else it should go is not
    // known.
    if (selected < 0 || selected >= entries.size()) {
        if (!entries.isEmpty()) return std::nullopt;
        selected = -1;
    }

    QStringList inserted;
    int firstEvent = 0;  // where, among the inserted lines, the first event is
    // Example: with ["A   Dn", "50 ms", "A   Up"] and row 1 (a delay) selected, the events and a
    // delay go in at 2 and 2 comes back. With row 0 (an event) selected, a delay and the events go
    // in at 1, and 2 is still returned, the row of the first event.
    if (selected < 0 || isDelayEntry(entries[selected])) {
        inserted = events + QStringList{delay};
    } else {
        inserted = QStringList{delay} + events;
        firstEvent = 1;
    }
    const int at = selected + 1;
    for (int k = 0; k < inserted.size(); ++k) entries.insert(at + k, inserted[k]);
    return at + firstEvent;
}

}  // namespace rx
