// What the key settings page does to the record when the user picks a button function, so
// that the page itself only calls these and paints.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "profile/profile_record.h"
#include "profile/validators.h"  // IsOnlyLeftClick, the guard the page applies before a choice

namespace rx {

// Which of the slot's two modes changed; the page updates the captions to match.
enum class ChoiceResult {
    Unchanged,   // nothing stored
    EditedMode,  // only the edited mode
    BothModes,   // the same function type went to both modes (Shift involved)
};

// Results the popups hand back on OK. A std::nullopt stands for Cancel.
struct WindowsChoice {
    int listIndex = 0;  // 0-10
};
struct MediaChoice {
    int listIndex = 0;  // 0-6
};
struct FireKeyChoice {
    int listIndex = 0;  // 0-60
    uint8_t speed = 32;
    uint8_t times = 1;
};
struct SingleKeyChoice {
    QString keyName;
};
struct ComboKeyChoice {
    QString modifierName;  // empty when none was chosen
    QString firstKeyName;
    QString secondKeyName;
};
struct MacroKeyChoice {
    uint8_t macroIndex = 0;  // 0-based
    uint8_t repeatMode = 1;  // 1-3, as the dialog shows it
};

// An entry stored without a dialog: 0-5, 7, 15, and 14 ("Shift"). "DPI Switch" (6) and the
// dialog entries (8-13) are refused here, as is anything above 15.
ChoiceResult ChooseFunction(ProfileRecord& record, Mode edited, int slot, uint8_t type);

// A pick from the DPI action list: function type 6 and the kind, in the edited mode only.
ChoiceResult ChooseDpiSwitch(ProfileRecord& record, Mode edited, int slot, DpiSwitchKind kind);

// Dialog results: stored, with their function type, only when the dialog ended with OK.
ChoiceResult ChooseWindows(ProfileRecord& record, Mode edited, int slot,
                           const std::optional<WindowsChoice>& result);
ChoiceResult ChooseMultimedia(ProfileRecord& record, Mode edited, int slot,
                              const std::optional<MediaChoice>& result);
ChoiceResult ChooseFireKey(ProfileRecord& record, Mode edited, int slot,
                           const std::optional<FireKeyChoice>& result);
ChoiceResult ChooseSingleKey(ProfileRecord& record, Mode edited, int slot,
                             const std::optional<SingleKeyChoice>& result);
ChoiceResult ChooseComboKey(ProfileRecord& record, Mode edited, int slot,
                            const std::optional<ComboKeyChoice>& result);
ChoiceResult ChooseMacroKey(ProfileRecord& record, Mode edited, int slot,
                            const std::optional<MacroKeyChoice>& result);

// The Default button: slots 0-8 of both modes and the DPI Loop kind of slot 6.
void SetDefaultAssignments(ProfileRecord& record);

// Function types of slots 0-8 after Default.
inline constexpr uint8_t kDefaultFunctionTypes[9] = {0, 1, 2, 3, 4, 7, 6, 15, 15};
inline constexpr int kDefaultDpiSlot = 6;

}  // namespace rx
