/*
 * Turns what a profile record says about each button slot into the caption text a button box
 * shows, in the language of a UiTexts. Small builders make the text: the entry name, the DPI kind,
 * a name with a dash and what was picked, a combo of modifier and keys, and Default's captions.
 * derivedCaption reads one slot of one mode from the record and picks a builder by function type,
 * returning nothing where the record cannot be named. derivedCaptions lays those results over a
 * fallback. otherLanguageCaptions first moves the fallback's "name-" prefixes into another
 * language, then derives over it. storeCaption writes a caption chosen in a dialog into one mode
 * or both.
 */
#include "profile/button_captions.h"

#include <QStringList>

#include "profile/function_list.h"
#include "profile/key_codes.h"

namespace rx {

QString functionEntryText(const UiTexts& texts, int type) {
    // A zero entry means the type has no text entry, which gives an empty string rather than a
    // lookup.
    const int entry = functionTypeTextEntry(type);
    return entry ? texts.qtext(entry) : QString();
}

QString dpiSwitchCaption(int kind) {
    // Any kind other than 1, 2 or 3 gives an empty string, which derivedCaption treats as a kind
    // it cannot name.
    switch (kind) {
        case 1:
            return QStringLiteral("DPI +");
        case 2:
            return QStringLiteral("DPI -");
        case 3:
            return QStringLiteral("DPI Loop");
        default:
            return {};
    }
}

namespace {

// What a popup closed with OK and nothing picked leaves after the dash, in place of a name that
// is not there.
QString nothingPicked(Language language) {
    static constexpr LanguageTexts kNothingPicked{"(none)", "（无）", "（無）"};
    return languageText(language, kNothingPicked);
}

}  // namespace

QString pickedCaption(const UiTexts& texts, FunctionType type, const QString& picked) {
    // Windows captions carry no entry-name prefix, so an empty pick gives an empty caption here,
    // not the "(none)" text.
    if (type == FunctionType::Windows) return picked;
    // Example: SingleKey with picked "F5" gives SingleKey's entry name, "-" and "F5"; with nothing
    // picked, the "(none)" text in texts' language follows the dash.
    return functionEntryText(texts, static_cast<int>(type)) + QLatin1Char('-') +
           (picked.isEmpty() ? nothingPicked(texts.language()) : picked);
}

QString comboCaption(const UiTexts& texts, const ComboKeyChoice& choice) {
    QStringList parts;
    // A name is shown only when its table maps it to a nonzero code, so an empty or unknown name
    // is dropped; a modifier and one key give two parts joined by "+", and no valid name at all
    // gives the "(none)" text.
    if (ModifierBitFromName(choice.modifierName) != 0) parts << choice.modifierName;
    if (KeyUsageFromName(choice.firstKeyName) != 0) parts << choice.firstKeyName;
    if (KeyUsageFromName(choice.secondKeyName) != 0) parts << choice.secondKeyName;
    return functionEntryText(texts, static_cast<int>(FunctionType::ComboKey)) + QLatin1Char('-') +
           (parts.isEmpty() ? nothingPicked(texts.language()) : parts.join(QLatin1Char('+')));
}

QString defaultCaption(const UiTexts& texts, int slot) {
    // Slots outside 0-8 have no Default caption.
    if (slot < 0 || slot >= kDefaultSlots) return {};
    // Default's DPI slot always shows DPI Loop, whose text is the same in every language.
    if (slot == kDefaultDpiSlot) return dpiSwitchCaption(static_cast<int>(DpiSwitchKind::Loop));
    return functionEntryText(texts, kDefaultFunctionTypes[slot]);
}

namespace {

QString fromTable(std::string_view name) {
    // The table names are UTF-8 views, not necessarily NUL-terminated, so their size is passed
    // explicitly.
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The name of a table entry, empty for an index beyond the table.
QString entryText(std::span<const LanguageTexts> entries, Language language, int index) {
    if (index < 0 || size_t(index) >= entries.size()) return {};
    return languageText(language, entries[size_t(index)]);
}

std::optional<QString> comboFromRecord(const ProfileRecord& r, const UiTexts& texts, Mode m,
                                       int slot) {
    // A code without a name cannot be shown; zero codes are left out as the page leaves them.
    ComboKeyChoice choice;
    // A zero modifier means none and is skipped; a nonzero one without a name makes the whole
    // caption unknown, so the caller keeps its fallback.
    if (const uint8_t bit = r.comboModifier(m, slot)) {
        choice.modifierName = fromTable(ModifierNameFromBit(bit));
        if (choice.modifierName.isEmpty()) return std::nullopt;
    }
    QString* const names[] = {&choice.firstKeyName, &choice.secondKeyName};
    const uint8_t usages[] = {r.comboKey1(m, slot), r.comboKey2(m, slot)};
    // Each key follows the same rule: zero is left out, a code without a name gives nothing.
    for (size_t i = 0; i < 2; ++i) {
        if (!usages[i]) continue;
        *names[i] = fromTable(KeyNameFromUsage(usages[i]));
        if (names[i]->isEmpty()) return std::nullopt;
    }
    return comboCaption(texts, choice);
}

// The entries whose caption is their name, "-" and what their popup picked.
bool namedWithPick(FunctionType type) {
    switch (type) {
        case FunctionType::Multimedia:
        case FunctionType::FireKey:
        case FunctionType::SingleKey:
        case FunctionType::ComboKey:
        case FunctionType::MacroKey:
            return true;
        default:
            return false;
    }
}

std::optional<QString> picked(const UiTexts& texts, FunctionType type, const QString& text) {
    // An empty pick counts as unnamed, so the fallback stays instead of storing the name with
    // "(none)".
    if (text.isEmpty()) return std::nullopt;
    return pickedCaption(texts, type, text);
}

}  // namespace

std::optional<QString> derivedCaption(const ProfileRecord& r, const UiTexts& texts,
                                      const QStringList& macroNames, Mode m, int slot) {
    const uint8_t raw = r.functionType(m, slot);
    // Types past the list have no name; returning nothing keeps the fallback caption.
    if (raw >= kFunctionTypeCount) return std::nullopt;
    const auto type = static_cast<FunctionType>(raw);
    switch (type) {
        case FunctionType::DpiSwitch: {
            // For example, kind 3 gives "DPI Loop", while kind 0 gives an empty string and
            // therefore nothing.
            const QString kind = dpiSwitchCaption(r.dpiSwitchKind(m, slot));
            return kind.isEmpty() ? std::nullopt : std::optional<QString>(kind);
        }
        case FunctionType::Windows:
            return picked(
                texts, type,
                entryText(WindowsEntryTexts(), texts.language(), r.windowsIndex(m, slot)));
        case FunctionType::Multimedia:
            return picked(texts, type,
                          entryText(MediaEntryTexts(), texts.language(), r.mediaIndex(m, slot)));
        case FunctionType::FireKey:
            return picked(texts, type, fromTable(FireKeyName(r.fireIndex(m, slot))));
        case FunctionType::SingleKey:
            return picked(texts, type, fromTable(KeyNameFromUsage(r.singleKeyUsage(m, slot))));
        case FunctionType::ComboKey:
            return comboFromRecord(r, texts, m, slot);
        case FunctionType::MacroKey: {
            // Only the first twelve sections can be bound, as the macro key popup lists them.
            const int index = r.macroNumber(m, slot);
            // The index must fall within both the bindable sections and the sections actually read
            // from record.ini.
            if (index >= ProfileRecord::kMacroSlots || index >= macroNames.size())
                return std::nullopt;
            return picked(texts, type, macroNames[index]);
        }
        default:
            // The remaining types pick nothing; their caption is the entry name alone.
            return functionEntryText(texts, raw);
    }
}

ButtonCaptions derivedCaptions(const ProfileRecord& record, const UiTexts& texts,
                               const QStringList& macroNames, const ButtonCaptions& fallback) {
    // Starting from the fallback lets slots that cannot be derived keep the caption they had.
    ButtonCaptions out = fallback;
    for (Mode m : {Mode::A, Mode::B}) {
        auto& captions = captionsOf(out, m);
        for (int slot = 0; slot < kCaptionSlots; ++slot) {
            if (auto c = derivedCaption(record, texts, macroNames, m, slot))
                captions[size_t(slot)] = std::move(*c);
        }
    }
    return out;
}

std::array<LanguageCaptions, 2> otherLanguageCaptions(const ProfileRecord& record,
                                                      const ButtonCaptions& saved,
                                                      Language language,
                                                      const QStringList& macroNames) {
    constexpr Language kAll[] = {Language::English, Language::SimplifiedChinese,
                                 Language::TraditionalChinese};
    const UiTexts from(language);
    std::array<LanguageCaptions, 2> out;
    size_t n = 0;
    for (Language other : kAll) {
        if (other == language) continue;
        const UiTexts to(other);
        // What cannot be derived is what the user picked (a key name the table lacks, say):
        // the saved caption keeps it, under the function's name in the other language.
        ButtonCaptions fallback = saved;
        for (Mode m : {Mode::A, Mode::B}) {
            auto& captions = captionsOf(fallback, m);
            for (int slot = 0; slot < kCaptionSlots; ++slot) {
                // A raw type outside the list matches no case of namedWithPick and is skipped.
                const auto type = static_cast<FunctionType>(record.functionType(m, slot));
                if (!namedWithPick(type)) continue;
                const QString prefix =
                    functionEntryText(from, static_cast<int>(type)) + QLatin1Char('-');
                QString& caption = captions[size_t(slot)];
                // A caption that does not start with the current language's prefix (a Windows
                // caption, say) is left as it was saved.
                if (!caption.startsWith(prefix)) continue;
                QString picked = caption.mid(prefix.size());
                // The saved language's "(none)" becomes empty, so the target language's own text
                // is used; for example, English "(none)" turns into "（无）" for Simplified Chinese.
                if (picked == nothingPicked(language)) picked.clear();
                caption = pickedCaption(to, type, picked);
            }
        }
        // derivedCaptions then overwrites every slot the record names, so the translated fallback
        // survives only where it names nothing.
        out[n++] = {other, derivedCaptions(record, to, macroNames, fallback)};
    }
    return out;
}

void storeCaption(ButtonCaptions& captions, Mode edited, int slot, ChoiceResult result,
                  const QString& caption) {
    // Unchanged choices and slots outside 0-11 store nothing.
    if (result == ChoiceResult::Unchanged || slot < 0 || slot >= kCaptionSlots) return;
    captionsOf(captions, edited)[slot] = caption;
    // BothModes also writes the caption into the mode that was not edited.
    if (result == ChoiceResult::BothModes)
        captionsOf(captions, edited == Mode::A ? Mode::B : Mode::A)[slot] = caption;
}

}  // namespace rx
