/*
 * Turns a pick on the key settings page into writes on a ProfileRecord for one button slot, and
 * reports which modes changed so the captions can follow. Dialog choices store their parameters in
 * the edited mode, then their function type through storeType, which copies the type into the
 * other mode as well when the slot held Shift. Shift itself is placed in both modes at once, and
 * only when the edited mode holds none yet.
 */
#include "profile/key_choice.h"

#include "profile/key_codes.h"

namespace rx {

namespace {

// Shift as the byte the record stores, so it can be compared directly with functionType results.
constexpr uint8_t kShift = static_cast<uint8_t>(FunctionType::Shift);
// The page shows slots 0-6 but the Shift search covers the eight slots the mouse is told about.
constexpr int kShiftSearchSlots = 8;

Mode otherMode(Mode m) {
    return m == Mode::A ? Mode::B : Mode::A;
}

// A function type replacing Shift replaces it in both modes, as Shift is held in both.
ChoiceResult storeType(ProfileRecord& r, Mode edited, int slot, uint8_t type) {
    // The old type is read before it is overwritten. For example, if slot 2 holds Shift in both
    // modes and LeftClick is chosen in A, both modes end with LeftClick and the result is
    // BothModes. Without Shift, only the edited mode changes.
    if (r.functionType(edited, slot) == kShift) {
        r.setFunctionType(edited, slot, type);
        r.setFunctionType(otherMode(edited), slot, type);
        return ChoiceResult::BothModes;
    }
    r.setFunctionType(edited, slot, type);
    return ChoiceResult::EditedMode;
}

}  // namespace

ChoiceResult ChooseFunction(ProfileRecord& r, Mode edited, int slot, uint8_t type) {
    (void)r.functionType(edited, slot);  // throws on a bad slot before anything changes
    switch (static_cast<FunctionType>(type)) {
        case FunctionType::Shift:
            // Only the edited mode is searched, and the chosen slot is included in the search. So
            // choosing Shift on a slot that already has it, or on any slot while slots 0-7 hold
            // one, stores nothing.
            for (int s = 0; s < kShiftSearchSlots; ++s) {
                if (r.functionType(edited, s) == kShift) return ChoiceResult::Unchanged;
            }
            r.setFunctionType(Mode::A, slot, kShift);
            r.setFunctionType(Mode::B, slot, kShift);
            return ChoiceResult::BothModes;
        case FunctionType::LeftClick:
        case FunctionType::RightClick:
        case FunctionType::MidClick:
        case FunctionType::Forward:
        case FunctionType::Backward:
        case FunctionType::TripleClick:
        case FunctionType::RgbOnOff:
        case FunctionType::KeyOff:
            return storeType(r, edited, slot, type);
        // DPI Switch, the dialog types and any unlisted value end here and leave the record
        // untouched.
        default:
            return ChoiceResult::Unchanged;
    }
}

ChoiceResult ChooseDpiSwitch(ProfileRecord& r, Mode edited, int slot, DpiSwitchKind kind) {
    const auto k = static_cast<uint8_t>(kind);
    // Kinds outside 1-3, 0 included, return before any write. An accepted kind is written to the
    // edited mode only, without storeType.
    if (k < 1 || k > 3) return ChoiceResult::Unchanged;
    r.setFunctionType(edited, slot, static_cast<uint8_t>(FunctionType::DpiSwitch));
    r.setDpiSwitchKind(edited, slot, k);
    return ChoiceResult::EditedMode;
}

ChoiceResult ChooseWindows(ProfileRecord& r, Mode edited, int slot,
                           const std::optional<WindowsChoice>& result) {
    // Cancel returns before any write, so the slot keeps its old function and parameters.
    if (!result) return ChoiceResult::Unchanged;
    // An index outside 0-10 stores 0 in both usage bytes, because WindowsUsageLow and
    // WindowsUsageHigh return 0 for it.
    r.setWindowsIndex(edited, slot, static_cast<uint8_t>(result->listIndex));
    r.setWindowsUsageLow(edited, slot, WindowsUsageLow(result->listIndex));
    r.setWindowsUsageHigh(edited, slot, WindowsUsageHigh(result->listIndex));
    return storeType(r, edited, slot, static_cast<uint8_t>(FunctionType::Windows));
}

ChoiceResult ChooseMultimedia(ProfileRecord& r, Mode edited, int slot,
                              const std::optional<MediaChoice>& result) {
    if (!result) return ChoiceResult::Unchanged;
    r.setMediaIndex(edited, slot, static_cast<uint8_t>(result->listIndex));
    r.setMediaUsage(edited, slot, MediaUsage(result->listIndex));
    return storeType(r, edited, slot, static_cast<uint8_t>(FunctionType::Multimedia));
}

ChoiceResult ChooseFireKey(ProfileRecord& r, Mode edited, int slot,
                           const std::optional<FireKeyChoice>& result) {
    if (!result) return ChoiceResult::Unchanged;
    r.setFireIndex(edited, slot, static_cast<uint8_t>(result->listIndex));
    r.setFireCode(edited, slot, FireKeyCode(result->listIndex));
    r.setFireSpeed(edited, slot, result->speed);
    r.setFireTimes(edited, slot, result->times);
    return storeType(r, edited, slot, static_cast<uint8_t>(FunctionType::FireKey));
}

ChoiceResult ChooseSingleKey(ProfileRecord& r, Mode edited, int slot,
                             const std::optional<SingleKeyChoice>& result) {
    if (!result) return ChoiceResult::Unchanged;
    // Names must match exactly, case included; an unknown name stores usage 0.
    r.setSingleKeyUsage(edited, slot, KeyUsageFromName(result->keyName));
    return storeType(r, edited, slot, static_cast<uint8_t>(FunctionType::SingleKey));
}

ChoiceResult ChooseComboKey(ProfileRecord& r, Mode edited, int slot,
                            const std::optional<ComboKeyChoice>& result) {
    if (!result) return ChoiceResult::Unchanged;
    // An empty modifier name matches no table entry and stores 0, no modifier.
    r.setComboModifier(edited, slot, ModifierBitFromName(result->modifierName));
    r.setComboKey1(edited, slot, KeyUsageFromName(result->firstKeyName));
    r.setComboKey2(edited, slot, KeyUsageFromName(result->secondKeyName));
    return storeType(r, edited, slot, static_cast<uint8_t>(FunctionType::ComboKey));
}

ChoiceResult ChooseMacroKey(ProfileRecord& r, Mode edited, int slot,
                            const std::optional<MacroKeyChoice>& result) {
    if (!result) return ChoiceResult::Unchanged;
    r.setMacroNumber(edited, slot, result->macroIndex);
    // The record keeps the dialog's repeat mode less one; that is what the mouse expects.
    r.setMacroRepeat(edited, slot, static_cast<uint8_t>(result->repeatMode - 1));
    return storeType(r, edited, slot, static_cast<uint8_t>(FunctionType::MacroKey));
}

void SetDefaultAssignments(ProfileRecord& r) {
    for (Mode m : {Mode::A, Mode::B}) {
        // Written straight through setFunctionType, so both modes get the same types whatever they
        // held, Shift included.
        for (int s = 0; s < 9; ++s) r.setFunctionType(m, s, kDefaultFunctionTypes[s]);
        // Slot 6 defaults to DPI Switch, so its kind is set to Loop in each mode.
        r.setDpiSwitchKind(m, kDefaultDpiSlot, static_cast<uint8_t>(DpiSwitchKind::Loop));
    }
}

}  // namespace rx
