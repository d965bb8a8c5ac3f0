// What OK and Apply save, shared by the configurator and rx240ctl: config.bin and the button
// names of str.ini, as one change of the data folder.
#pragma once

#include <QString>
#include <QStringList>

#include "profile/language.h"
#include "profile/profile_record.h"
#include "profile/str_ini.h"

namespace rx {

class DataTransaction;

// The button names to save with a profile: those of language, as the page built them. The
// other languages' sections are kept in step with the buttons' functions, so that starting in
// another language later shows what the buttons do.
struct SavedCaptions {
    QString strIniPath;
    Language language = Language::English;
    const ButtonCaptions* captions = nullptr;  // nullptr: str.ini is left alone
};

// record.ini's sections in file order (a macro's index names its section), as staged in tx or
// on disk; empty when it cannot be read.
QStringList macroSectionNames(const DataTransaction& tx, const QString& recordIniPath,
                              Language language);

// Stages config.bin (flag 1 and the record) and the names into tx. False with error when
// config.bin is missing (saving never creates it) or the names cannot be stored.
bool stageProfile(DataTransaction& tx, const ProfileRecord& record, const SavedCaptions& names,
                  QString* error);

// stageProfile and commit: into tx when given (the caller's change, committed with it), else
// a change of dataDir's own. On failure error says why, and nothing was changed (see
// DataTransaction::commit).
bool saveProfile(const QString& dataDir, const ProfileRecord& record, const SavedCaptions& names,
                 QString* error, DataTransaction* tx = nullptr);

}  // namespace rx
