/*
 * Encodes a macro's entries into the event bytes of a macro slot, starting at byte 2, and reads
 * and writes the slot's big-endian loop count in bytes 0-1. A press or release entry is a key
 * event; any other entry counts as a delay. Each event becomes a two-byte group when the delay
 * after it is short, and a four-byte group otherwise.
 */
#include "macros/macro_codec.h"

#include <algorithm>

#include "profile/ini_file.h"
#include "profile/key_codes.h"

namespace rx {

MacroEntryKind macroEntryKind(const QString& entry) {
    // The press marker is checked first, so an entry holding both markers counts as a press.
    if (entry.contains(kPressMarker)) return MacroEntryKind::Press;
    if (entry.contains(kReleaseMarker)) return MacroEntryKind::Release;
    return MacroEntryKind::Other;
}

QString macroEventName(const QString& entry) {
    QString name = entry;
    name.remove(macroEntryKind(entry) == MacroEntryKind::Press ? kPressMarker : kReleaseMarker);
    return name;
}

int macroDelayMs(const QString& entry) {
    QString text = entry;
    text.remove(QStringLiteral(" ms"));
    // Example: "35 ms" gives 35. Values are clamped to 0 through kMacroDelayMaxMs, so a negative
    // number gives 0.
    return std::clamp(leadingInt(text), 0, kMacroDelayMaxMs);
}

uint8_t macroKeyCode(const QString& name, const KeyCodeLookup& lookup) {
    // The three mouse buttons have fixed codes that bypass the lookup. An empty lookup falls back
    // to KeyUsageFromName.
    if (name == u"L-Button") return 240;
    if (name == u"R-Button") return 241;
    if (name == u"M-Button") return 242;
    return lookup ? lookup(name) : KeyUsageFromName(name);
}

std::vector<uint8_t> encodeMacroEvents(const QStringList& entries, const KeyCodeLookup& lookup) {
    std::vector<uint8_t> out;
    for (qsizetype j = 0; j < entries.size(); ++j) {
        const MacroEntryKind kind = macroEntryKind(entries[j]);
        if (kind == MacroEntryKind::Other) continue;
        // A following event is no delay, even when its name starts with a digit ("5   Dn").
        int delay = 0;
        // Only the entry right after an event is its delay. A second delay in a row is skipped
        // with the other non-events.
        if (j + 1 < entries.size() && macroEntryKind(entries[j + 1]) == MacroEntryKind::Other)
            delay = macroDelayMs(entries[j + 1]);
        const uint8_t direction = kind == MacroEntryKind::Release ? 0x80 : 0x00;
        const uint8_t code = macroKeyCode(macroEventName(entries[j]), lookup);
        if (delay <= kShortGroupMaxDelayMs) {
            // The delay is stored in tens of milliseconds, so 45 ms becomes 4. The release bit
            // 0x80 is ORed in.
            out.push_back(uint8_t(direction | (delay / 10)));
            out.push_back(code);
        } else {
            // Example: a release followed by 1234 ms gives 0x80|34, the key code, 12, then 3.
            out.push_back(uint8_t(direction | (delay % 100)));
            out.push_back(code);
            out.push_back(uint8_t(delay / 100));
            out.push_back(3);
        }
    }
    return out;
}

bool encodeMacroSlot(const QStringList& entries, MacroSlot slot, const KeyCodeLookup& lookup,
                     size_t* eventBytes) {
    // An empty list zeroes the whole slot, loop count included.
    if (entries.isEmpty()) {
        if (eventBytes) *eventBytes = 0;
        std::fill(slot.begin(), slot.end(), uint8_t(0));
        return true;
    }
    const std::vector<uint8_t> groups = encodeMacroEvents(entries, lookup);
    if (eventBytes) *eventBytes = groups.size();
    // eventBytes is set even when the groups are too long, so the caller can report the size. The
    // slot is left as it was.
    if (groups.size() > kMacroEventBytes) return false;
    // Bytes 0-1 keep the loop count; the rest is zeroed, so no bytes of an earlier, longer macro
    // remain.
    std::fill(slot.begin() + 2, slot.end(), uint8_t(0));
    std::copy(groups.begin(), groups.end(), slot.begin() + 2);
    return true;
}

uint16_t macroLoopCount(ConstMacroSlot slot) {
    // Example: bytes 0x01 0x2C give 300.
    return uint16_t((slot[0] << 8) | slot[1]);
}

void setMacroLoopCount(MacroSlot slot, uint16_t count) {
    slot[0] = uint8_t(count >> 8);
    slot[1] = uint8_t(count & 0xFF);
}

uint16_t parseLoopTimes(const QString& text) {
    const int value = leadingInt(text);
    // Values below 1 or above 65535 give 1.
    return (value < 1 || value > 65535) ? 1 : uint16_t(value);
}

}  // namespace rx
