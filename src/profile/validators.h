// The rules a change must pass before it reaches the record, record.ini or str.ini, the same for
// every front end: the key settings page, the macro page, and rx240ctl's set, macro and import.
// Each check names what is wrong; the callers word it in their own messages.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "profile/profile_record.h"

namespace rx {

// --- Left click: each mode keeps at least one of its twelve slots on "Left Click".

// The page's guard: slot holds its mode's only "Left Click", so its list does not open and its
// function cannot change.
bool IsOnlyLeftClick(const ProfileRecord& record, Mode mode, int slot);
// A mode none of whose twelve slots holds "Left Click"; Mode A first.
std::optional<Mode> ModeWithoutLeftClick(const ProfileRecord& record);
// A mode that had a "Left Click" in before and has none in after (Shift is stored in both modes,
// so a pick in one mode can take the other's).
std::optional<Mode> LeftClickLost(const ProfileRecord& before, const ProfileRecord& after);

// --- Texts kept in record.ini and str.ini.

// C0 controls, DEL, C1 controls, or half of a surrogate pair without its other half.
bool HasControlOrLoneSurrogate(const QString& text);

// --- Macro names.

enum class MacroNameProblem {
    None,
    Blank,        // empty or only blanks
    TooLong,      // more than kMacroNameMaxLength characters
    NotStorable,  // a control character, a lone surrogate, or no ini section name
    TooMany,      // New with twelve macros already
    Exists,       // a macro of that name in any letter case
};

// The name alone: 1 to 31 characters, no control character or lone surrogate, a section name
// record.ini can hold.
MacroNameProblem CheckMacroNameForm(const QString& name);
// What two names are compared by: record.ini's sections ignore letter case. Equal keys are the
// same macro; for hash sets of names.
QString MacroNameKey(const QString& name);
// New: the name's form, then room for one more, then no macro of that name among existing.
MacroNameProblem CheckNewMacroName(const QString& name, const QStringList& existing);

// --- Event lists.

enum class MacroEntryProblem {
    None,
    NotAnEntry,       // neither an event nor a delay
    UnknownKey,       // an event of a name the key table lacks
    DelayOutOfRange,  // a delay above kMacroDelayMaxMs, the longest a slot can carry
    NotAsWritten,     // an entry, but not in the form the event list writes
};

// A line of a macro file: "KEY Dn" or "KEY Up" with any blanks and letter case, "N ms" or "Nms".
// On success entry gets the form the event list shows ("A   Dn", "L-Button   Up", "50 ms"); on
// UnknownKey it gets the key name as the line gives it.
MacroEntryProblem ParseMacroLine(const QString& line, QString& entry);
// An entry exactly as the event list writes it; on NotAsWritten, expected (if given) gets that
// form.
MacroEntryProblem CheckMacroEntry(const QString& entry, QString* expected = nullptr);
// Bytes the event groups of an event list take in a slot: two per event, four when the delay
// after it is above 1270 ms.
size_t MacroEventBytes(const QStringList& entries);
bool MacroEventsFit(const QStringList& entries);

// The fire key popup's speeds.
inline constexpr int kFireSpeedMin = 5;
inline constexpr int kFireSpeedMax = 255;

// --- Loop counts and macro key bindings.

inline constexpr int kLoopCountMin = 1;
inline constexpr int kLoopCountMax = 65535;
// Repeat modes as the record keeps them: the macro key dialog's 1-3 less one.
inline constexpr int kMacroRepeatModes = 3;

bool IsLoopCount(long long count);
// A loop count typed as a word: decimal digits only, 1 to 65535.
std::optional<uint16_t> ParseLoopCount(std::string_view word);

enum class MacroBindingProblem {
    None,
    IndexOutOfRange,   // not a slot 0-11
    NoSuchMacro,       // a slot no macro of record.ini fills
    RepeatOutOfRange,  // not a repeat mode
};

// A slot bound to "Macro Key": macroIndex names one of the first twelve of macroCount macros
// (record.ini's sections in order), repeat is 0-2.
MacroBindingProblem CheckMacroBinding(int macroIndex, int repeat, int macroCount);

// --- Button captions.

enum class CaptionProblem {
    None,
    NotStorable,  // a control character, a line break or a lone surrogate
    TooLong,      // more than a read gives back (1023 characters)
};

CaptionProblem CheckCaption(const QString& caption);

}  // namespace rx
