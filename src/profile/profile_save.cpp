/*
 * Saves a profile through a DataTransaction: config.bin is staged first, then the str.ini captions
 * for the edited language and for the others, and everything is committed together. saveProfile
 * opens its own transaction unless one is passed in.
 */
#include "profile/profile_save.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "profile/button_captions.h"
#include "profile/config_file.h"
#include "profile/data_transaction.h"
#include "profile/ini_file.h"

namespace rx {

QStringList macroSectionNames(const DataTransaction& tx, const QString& recordIniPath,
                              Language language) {
    // A record.ini already staged in this transaction is read instead of the file on disk, so
    // macro names staged earlier are seen.
    if (const auto staged = tx.staged(recordIniPath))
        return IniDocument::fromBytes(*staged, legacyEncodingFor(language)).sectionNames();
    IniDocument doc;
    // An unreadable record.ini yields no section names rather than an error.
    if (!IniFile(recordIniPath, legacyEncodingFor(language)).load(&doc, nullptr)) return {};
    return doc.sectionNames();
}

bool stageProfile(DataTransaction& tx, const ProfileRecord& record, const SavedCaptions& names,
                  QString* error) {
    if (!stageConfig(tx, record, error)) return false;
    // Without captions, only config.bin is staged.
    if (!names.captions) return true;
    const QString recordIni = QDir(tx.folder()).filePath(QStringLiteral("record.ini"));
    const QStringList macros = macroSectionNames(tx, recordIni, names.language);
    // A name never given (a section never written) would show as an empty box: it is named
    // after the button's function instead.
    ButtonCaptions current = *names.captions;
    const ButtonCaptions derived =
        derivedCaptions(record, UiTexts(names.language), macros, current);
    for (int slot = 0; slot < kCaptionSlots; ++slot) {
        for (Mode m : {Mode::A, Mode::B}) {
            QString& caption = captionsOf(current, m)[size_t(slot)];
            if (caption.isEmpty())
                caption = (m == Mode::A ? derived.modeA : derived.modeB)[size_t(slot)];
        }
    }
    // On a staging failure this returns false, and saveProfile then returns without committing.
    if (!StrIni(names.strIniPath, names.language).stageCaptions(tx, current, error)) return false;
    for (const LanguageCaptions& other :
         otherLanguageCaptions(record, current, names.language, macros)) {
        if (!StrIni(names.strIniPath, other.language).stageCaptions(tx, other.captions, error))
            return false;
    }
    return true;
}

bool saveProfile(const QString& dataDir, const ProfileRecord& record, const SavedCaptions& names,
                 QString* error, DataTransaction* tx) {
    std::optional<DataTransaction> own;
    // own lives until the function returns, so tx stays valid; a transaction passed in is
    // committed here too.
    if (!tx) tx = &own.emplace(dataDir);
    // A transaction that failed to lock reports its own error, and nothing is staged.
    if (!tx->locked()) {
        if (error) *error = tx->error();
        return false;
    }
    if (!stageProfile(*tx, record, names, error)) return false;
    if (tx->commit()) return true;
    if (error) *error = tx->error();
    return false;
}

}  // namespace rx
