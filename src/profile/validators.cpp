/*
 * Holds the checks applied to profile edits and to macro text. The left-click checks make sure
 * each mode keeps at least one Left Click button. The macro-name checks test form, count and
 * case-insensitive uniqueness. ParseMacroLine turns a typed line into the canonical key-event or
 * delay entry. CheckMacroEntry insists on that canonical form, and MacroEventBytes sizes the
 * events against the device's budget. Key names are looked up through a case-folded table built on
 * first use and shared by every call.
 */
#include "profile/validators.h"

#include <QHash>
#include <QRegularExpression>

#include "profile/ini_file.h"
#include "profile/key_codes.h"
#include "profile/macro_limits.h"

namespace rx {

namespace {

constexpr uint8_t kLeft = static_cast<uint8_t>(FunctionType::LeftClick);

// True as soon as any slot of mode m holds Left Click.
bool hasLeftClick(const ProfileRecord& r, Mode m) {
    for (int s = 0; s < ProfileRecord::kSlots; ++s)
        if (r.functionType(m, s) == kLeft) return true;
    return false;
}

// Refuses C0 controls (including tab and newline), DEL and the C1 range 0x80-0x9F.
bool isControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The key table's names by their folded form, so a line's name is found in any letter case.
const QHash<QString, QString>& keyNamesByKey() {
    // The static is built once, on the first call, and then reused. If two names fold to the same
    // key, the later row replaces the earlier one.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        for (const KeyNameUsage& row : KeyNameTable()) {
            const QString name = QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
            h.insert(name.toCaseFolded(), name);
        }
        return h;
    }();
    return names;
}

// Returns the table's own spelling, so a line written in any letter case ends up with the name as
// the table writes it.
std::optional<QString> keyName(const QString& word) {
    const auto& names = keyNamesByKey();
    const auto it = names.constFind(word.toCaseFolded());
    if (it == names.constEnd()) return std::nullopt;
    return *it;
}

// As the encoder tells events from the rest.
bool isEventEntry(const QString& entry) {
    // An entry counts as an event if either marker appears anywhere in it.
    return entry.contains(kPressMarker) || entry.contains(kReleaseMarker);
}

}  // namespace

// True only when slot holds Left Click and no other slot of the mode does, that is, when changing
// this slot would leave the mode without one.
bool IsOnlyLeftClick(const ProfileRecord& r, Mode mode, int slot) {
    if (r.functionType(mode, slot) != kLeft) return false;
    for (int s = 0; s < ProfileRecord::kSlots; ++s)
        if (s != slot && r.functionType(mode, s) == kLeft) return false;
    return true;
}

std::optional<Mode> ModeWithoutLeftClick(const ProfileRecord& r) {
    // Mode A is checked first, so if both modes lack a left click, A is reported.
    for (Mode m : {Mode::A, Mode::B})
        if (!hasLeftClick(r, m)) return m;
    return std::nullopt;
}

std::optional<Mode> LeftClickLost(const ProfileRecord& before, const ProfileRecord& after) {
    // Reports only a loss: a mode that had no left click before the edit is not reported.
    for (Mode m : {Mode::A, Mode::B})
        if (hasLeftClick(before, m) && !hasLeftClick(after, m)) return m;
    return std::nullopt;
}

bool HasControlOrLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isControl(c.unicode())) return true;
        // A valid high/low pair is skipped as one unit. A high surrogate at the end, a high
        // surrogate followed by anything else, or a low surrogate on its own is refused.
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return true;
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

MacroNameProblem CheckMacroNameForm(const QString& name) {
    // A name of blanks only is reported as Blank, even when it is also too long.
    if (name.trimmed().isEmpty()) return MacroNameProblem::Blank;
    // Counted as the page's name box counts: UTF-16 units, the 32-unit buffer less its end.
    if (name.size() > kMacroNameMaxLength) return MacroNameProblem::TooLong;
    if (HasControlOrLoneSurrogate(name) || !IniDocument::canHoldSectionName(name))
        return MacroNameProblem::NotStorable;
    return MacroNameProblem::None;
}

QString MacroNameKey(const QString& name) {
    // Case folding makes "Macro" and "MACRO" the same key, so names differing only in case count
    // as duplicates.
    return name.toCaseFolded();
}

MacroNameProblem CheckNewMacroName(const QString& name, const QStringList& existing) {
    if (const MacroNameProblem p = CheckMacroNameForm(name); p != MacroNameProblem::None) return p;
    // The count check comes before the duplicate check, so a duplicate name offered when the list
    // is full reports TooMany.
    if (existing.size() >= kMacroCount) return MacroNameProblem::TooMany;
    const QString key = MacroNameKey(name);
    for (const QString& other : existing)
        if (MacroNameKey(other) == key) return MacroNameProblem::Exists;
    return MacroNameProblem::None;
}

MacroEntryProblem ParseMacroLine(const QString& line, QString& entry) {
    static const QRegularExpression event(QStringLiteral("^(.*\\S)\\s+(dn|up)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression delay(QStringLiteral("^([0-9]+)\\s*ms$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The greedy key part must end in a non-blank character, followed by blanks and dn or up in
    // any case. For example, "left shift DN" matches with "left shift" as the key. A trailing
    // blank matches neither pattern.
    if (const QRegularExpressionMatch m = event.match(line); m.hasMatch()) {
        const std::optional<QString> key = keyName(m.captured(1));
        if (!key) {
            entry = m.captured(1);
            return MacroEntryProblem::UnknownKey;
        }
        const bool press = m.captured(2).compare(u"dn", Qt::CaseInsensitive) == 0;
        // The canonical entry is the table spelling followed by the press or release marker.
        entry = *key + (press ? kPressMarker : kReleaseMarker);
        return MacroEntryProblem::None;
    }
    if (const QRegularExpressionMatch m = delay.match(line); m.hasMatch()) {
        // Five digits at most, so that no number wraps on its way to the range check.
        bool ok = false;
        // Six or more digits leave ok false and are reported as out of range. Leading zeros are
        // dropped: "0050ms" becomes "50 ms". Zero is accepted.
        const int ms = m.capturedLength(1) <= 5 ? m.captured(1).toInt(&ok) : -1;
        if (!ok || ms > kMacroDelayMaxMs) return MacroEntryProblem::DelayOutOfRange;
        entry = QStringLiteral("%1 ms").arg(ms);
        return MacroEntryProblem::None;
    }
    return MacroEntryProblem::NotAnEntry;
}

MacroEntryProblem CheckMacroEntry(const QString& entry, QString* expected) {
    QString canonical;
    const MacroEntryProblem p = ParseMacroLine(entry, canonical);
    if (p != MacroEntryProblem::None) return p;
    // The entry must already be in canonical form. For example, "250MS" parses but reports
    // NotAsWritten, with expected set to "250 ms".
    if (canonical == entry) return MacroEntryProblem::None;
    if (expected) *expected = canonical;
    return MacroEntryProblem::NotAsWritten;
}

size_t MacroEventBytes(const QStringList& entries) {
    size_t bytes = 0;
    for (qsizetype j = 0; j < entries.size(); ++j) {
        // Delay entries cost nothing themselves; only events are counted.
        if (!isEventEntry(entries[j])) continue;
        // The delay is the entry after the event, unless that is another event.
        const bool longDelay = j + 1 < entries.size() && !isEventEntry(entries[j + 1]) &&
                               leadingInt(entries[j + 1]) > kShortGroupMaxDelayMs;
        // For example, in [a dn, 500 ms, a up], the first event costs 4 bytes if 500 exceeds
        // kShortGroupMaxDelayMs. The last event has no following entry, so it costs 2, for 6 in
        // all.
        bytes += longDelay ? 4 : 2;
    }
    return bytes;
}

bool MacroEventsFit(const QStringList& entries) {
    return MacroEventBytes(entries) <= kMacroEventBytes;
}

bool IsLoopCount(long long count) {
    return count >= kLoopCountMin && count <= kLoopCountMax;
}

std::optional<uint16_t> ParseLoopCount(std::string_view word) {
    // Only plain digits are accepted, so "+5", "-1" and "" are refused. At most five digits keep n
    // at 99999 or below, so it cannot overflow before the range check; "007" gives 7.
    if (word.empty() || word.size() > 5 || word.find_first_not_of("0123456789") != word.npos)
        return std::nullopt;
    int n = 0;
    for (const char c : word) n = n * 10 + (c - '0');
    if (!IsLoopCount(n)) return std::nullopt;
    return uint16_t(n);
}

MacroBindingProblem CheckMacroBinding(int macroIndex, int repeat, int macroCount) {
    // The checks run in this order: the index must lie within the device's macro slots, then name
    // an existing macro, then the repeat mode must be in range.
    if (macroIndex < 0 || macroIndex >= kMacroCount) return MacroBindingProblem::IndexOutOfRange;
    if (macroIndex >= macroCount) return MacroBindingProblem::NoSuchMacro;
    if (repeat < 0 || repeat >= kMacroRepeatModes) return MacroBindingProblem::RepeatOutOfRange;
    return MacroBindingProblem::None;
}

CaptionProblem CheckCaption(const QString& caption) {
    // The content checks come before the length check. The limit matches the truncation in
    // StrIni::captionsIn, which keeps kIniReadBufferChars - 1 units.
    if (HasControlOrLoneSurrogate(caption) || !IniDocument::canHoldValue(caption))
        return CaptionProblem::NotStorable;
    if (caption.size() >= kIniReadBufferChars) return CaptionProblem::TooLong;
    return CaptionProblem::None;
}

}  // namespace rx
