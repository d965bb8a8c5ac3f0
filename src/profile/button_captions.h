// The captions a button box shows, built from what was chosen the way the key settings page
// builds them, so that every front end names a function alike.
#pragma once

#include <QString>

#include "profile/key_choice.h"
#include "profile/str_ini.h"
#include "profile/ui_texts.h"

namespace rx {

// Name of a function list entry (0-15) in the UI language; empty outside the list.
QString functionEntryText(const UiTexts& texts, int type);

// "DPI +", "DPI -" or "DPI Loop", the same in every language; empty for another kind.
QString dpiSwitchCaption(int kind);
inline constexpr int kDpiActionCount = 3;

// An entry whose dialog picked something: the entry's name, "-" and the picked text; a
// Windows function shows the picked text alone.
QString pickedCaption(const UiTexts& texts, FunctionType type, const QString& picked);

// "Combo Key-" followed by the modifier and the two keys that have a code, joined with "+".
QString comboCaption(const UiTexts& texts, const ComboKeyChoice& choice);

// The caption Default gives slot 0-8; empty beyond.
QString defaultCaption(const UiTexts& texts, int slot);
inline constexpr int kDefaultSlots = 9;

// Stores a caption where a choice put the function: the edited mode, or both modes.
void storeCaption(ButtonCaptions& captions, Mode edited, int slot, ChoiceResult result,
                  const QString& caption);

// The captions of one mode.
inline std::array<QString, kCaptionSlots>& captionsOf(ButtonCaptions& c, Mode mode) {
    return mode == Mode::B ? c.modeB : c.modeA;
}

}  // namespace rx
