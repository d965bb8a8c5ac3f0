/*
 * Builds the multimedia popup on the shared list-pick dialog. It passes the skin picture, the
 * load-failure text, the translated entries and the list layout and ids, then names the window for
 * assistive technology.
 */
#include "ui/dialogs/media_dialog.h"

#include "profile/key_codes.h"
#include "skin/skin_files.h"

namespace rx {

CMediaDialog::CMediaDialog(const SkinState& skin, Messages& messages, Language language,
                           QWidget* parent)
    : CListPickDialog(skin, messages, language, QString::fromLatin1(skin_file::kMediaKey),
                      QStringLiteral("Media Dialog Load background image failed!!!"),
                      entryTexts(language), kPickedId, kListArea, kListId, parent) {
    setAccessibleName(texts().qtext(ui_text::kMultimedia));
}

QStringList CMediaDialog::entryTexts(Language language) {
    QStringList texts;
    // One text per entry, in the order MediaEntryTexts() gives, in the chosen language.
    for (const LanguageTexts& entry : MediaEntryTexts()) texts << languageText(language, entry);
    return texts;
}

}  // namespace rx
