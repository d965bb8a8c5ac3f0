/*
 * Builds the Windows-function popup on CListPickDialog, handing it the skin key, the background
 * failure message, the entry texts in the given language and the popup's control ids, and then
 * gives the popup an accessible name.
 */
#include "ui/dialogs/windows_dialog.h"

#include "profile/key_codes.h"
#include "skin/skin_files.h"

namespace rx {

CWindowsDialog::CWindowsDialog(const SkinState& skin, Messages& messages, Language language,
                               QWidget* parent)
    : CListPickDialog(skin, messages, language, QString::fromLatin1(skin_file::kWindowsKey),
                      QStringLiteral("Windows Dialog Load background image failed!!!"),
                      entryTexts(language), kPickedId, kListArea, kListId, parent) {
    setAccessibleName(texts().qtext(ui_text::kWindows));
}

QStringList CWindowsDialog::entryTexts(Language language) {
    QStringList texts;
    // Gives one text per entry in WindowsEntryTexts order, so a list row equals the entry's index.
    for (const LanguageTexts& entry : WindowsEntryTexts()) texts << languageText(language, entry);
    return texts;
}

}  // namespace rx
