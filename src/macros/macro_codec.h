// The device form of a macro: a 128-byte slot with a big-endian loop count and event groups
// built from the event list's texts ("A   Dn", "50 ms", "A   Up").
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "profile/macro_limits.h"

namespace rx {

using MacroSlot = std::span<uint8_t, kMacroSlotBytes>;
using ConstMacroSlot = std::span<const uint8_t, kMacroSlotBytes>;

// Key code of a key name; the mouse buttons are handled before it is asked.
using KeyCodeLookup = std::function<uint8_t(const QString& name)>;

enum class MacroEntryKind { Press, Release, Other };

// A text containing "   Dn" is a press, else one containing "   Up" a release; anything else
// (delays included) is Other.
MacroEntryKind macroEntryKind(const QString& entry);
// The key or button name of an event entry: the text without its direction marker.
QString macroEventName(const QString& entry);
// Milliseconds of a delay entry: its leading number, 0 without one, held to 0..25599 so a long
// delay never wraps into a short one.
int macroDelayMs(const QString& entry);
// 240-242 for "L-Button", "R-Button", "M-Button", else lookup (KeyUsageFromName by default).
uint8_t macroKeyCode(const QString& name, const KeyCodeLookup& lookup = {});

// Event groups of an event list, in order; may come out longer than a slot holds. The delay of
// an event is the entry right after it, unless that is another event (then 0).
std::vector<uint8_t> encodeMacroEvents(const QStringList& entries,
                                       const KeyCodeLookup& lookup = {});

// Fills a slot from an event list. An empty list zeroes the whole slot, loop count included;
// otherwise bytes 2..127 are rebuilt and the loop count stays. When the groups do not fit the
// slot is left untouched and false comes back; eventBytes (if given) gets their size.
bool encodeMacroSlot(const QStringList& entries, MacroSlot slot, const KeyCodeLookup& lookup = {},
                     size_t* eventBytes = nullptr);

uint16_t macroLoopCount(ConstMacroSlot slot);
void setMacroLoopCount(MacroSlot slot, uint16_t count);
// The loop times box: a number from 1 to 65535, anything else counts as 1.
uint16_t parseLoopTimes(const QString& text);

}  // namespace rx
