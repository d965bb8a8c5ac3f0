#include "profile/button_captions.h"

#include <QStringList>

#include "profile/function_list.h"
#include "profile/key_codes.h"

namespace rx {

QString functionEntryText(const UiTexts& texts, int type) {
    const int entry = functionTypeTextEntry(type);
    return entry ? texts.qtext(entry) : QString();
}

QString dpiSwitchCaption(int kind) {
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

QString pickedCaption(const UiTexts& texts, FunctionType type, const QString& picked) {
    if (type == FunctionType::Windows) return picked;
    return functionEntryText(texts, static_cast<int>(type)) + QLatin1Char('-') + picked;
}

QString comboCaption(const UiTexts& texts, const ComboKeyChoice& choice) {
    QStringList parts;
    if (ModifierBitFromName(choice.modifierName) != 0) parts << choice.modifierName;
    if (KeyUsageFromName(choice.firstKeyName) != 0) parts << choice.firstKeyName;
    if (KeyUsageFromName(choice.secondKeyName) != 0) parts << choice.secondKeyName;
    return functionEntryText(texts, static_cast<int>(FunctionType::ComboKey)) + QLatin1Char('-') +
           parts.join(QLatin1Char('+'));
}

QString defaultCaption(const UiTexts& texts, int slot) {
    if (slot < 0 || slot >= kDefaultSlots) return {};
    if (slot == kDefaultDpiSlot) return dpiSwitchCaption(static_cast<int>(DpiSwitchKind::Loop));
    return functionEntryText(texts, kDefaultFunctionTypes[slot]);
}

void storeCaption(ButtonCaptions& captions, Mode edited, int slot, ChoiceResult result,
                  const QString& caption) {
    if (result == ChoiceResult::Unchanged || slot < 0 || slot >= kCaptionSlots) return;
    captionsOf(captions, edited)[slot] = caption;
    if (result == ChoiceResult::BothModes)
        captionsOf(captions, edited == Mode::A ? Mode::B : Mode::A)[slot] = caption;
}

}  // namespace rx
