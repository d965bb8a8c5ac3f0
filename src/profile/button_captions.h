// The captions a button box shows, built from what was chosen the way the key settings page
// builds them, so that every front end names a function alike.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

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

// The caption the key settings page would have stored, in texts' language, had the function
// of slot 0-11 been chosen there; macroNames are record.ini's sections in file order (macro k
// names the k-th). Each mode is named from its own rows. Nothing when the record does not say
// the name: a macro index without a macro, a key, list index or DPI kind no table names, a
// function type outside the list.
std::optional<QString> derivedCaption(const ProfileRecord& record, const UiTexts& texts,
                                      const QStringList& macroNames, Mode mode, int slot);

// derivedCaption() of all twelve slots of both modes; a slot it cannot name keeps fallback's.
ButtonCaptions derivedCaptions(const ProfileRecord& record, const UiTexts& texts,
                               const QStringList& macroNames, const ButtonCaptions& fallback);

struct LanguageCaptions {
    Language language;
    ButtonCaptions captions;
};

// For a save that writes every language's section: the captions of the two UI languages other
// than `language`, derived from the record. Where the record names nothing, the caption just
// saved stays, with the function's name at its start put into the other language.
std::array<LanguageCaptions, 2> otherLanguageCaptions(const ProfileRecord& record,
                                                      const ButtonCaptions& saved,
                                                      Language language,
                                                      const QStringList& macroNames);

// The captions of one mode.
inline std::array<QString, kCaptionSlots>& captionsOf(ButtonCaptions& c, Mode mode) {
    return mode == Mode::B ? c.modeB : c.modeA;
}

}  // namespace rx
