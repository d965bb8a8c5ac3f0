// config.bin: one first-run byte followed by the profile record, in the data folder.
#pragma once

#include <QByteArray>
#include <QString>

#include "profile/profile_record.h"
#include "profile/profile_save.h"

namespace rx {

class Messages;
class DataTransaction;

inline constexpr qsizetype kConfigFileSize = 1 + static_cast<qsizetype>(ProfileRecord::kSize);
inline constexpr char kConfigFileName[] = "config.bin";

// dataDir + "/config.bin".
QString configFilePath(const QString& dataDir);

// Largest config.bin we read; anything but exactly kConfigFileSize bytes is unusable anyway.
inline constexpr qint64 kMaxConfigReadBytes = 64 * 1024;

enum class LoadStatus {
    Loaded,    // flag and record taken from the file
    Missing,   // no config.bin; "Config file is not exist." was shown
    Replaced,  // an unusable config.bin was kept aside and a factory one written in its place
    Ignored,   // an unusable config.bin could not be replaced; the factory profile is used but
               // nothing was written
};

// Start-up load: on success sets state.firstRunFlag and state.record. In every case the saved
// copy is then taken from the record, so Cancel returns to what was loaded.
//
// A missing config.bin leaves the record as it was. A config.bin that is there but unusable
// (wrong size, unreadable, not a regular file) is reported once, with caption "Warning", and
// the factory profile is loaded with first-run flag 1: the button names in str.ini belong to
// the user and are reset only on a fresh installation, not because config.bin broke.
// - A regular file (or a link to one, which moves as a link) is renamed to config.bin.bad in
//   the same folder; an existing config.bin.bad is never overwritten, the next free name of
//   config.bin.bad.1 to config.bin.bad.99 is taken instead. Then the factory config.bin is
//   written at once, so SaveConfig finds a file to replace as usual (Replaced). Should either
//   step fail (read-only folder, all names taken), the file stays where it was (Ignored) and
//   the next save overwrites it.
// - Anything else (FIFO, device, folder, a link to one) is left as it is and never written to;
//   saving fails until it is removed (Ignored).
LoadStatus LoadConfig(const QString& dataDir, ProfileState& state, Messages& messages);

// Saves flag 1 and the record over an existing config.bin, with the names of str.ini (see
// stageProfile), as one change of the folder: into tx when given (the caller's change, which
// is committed here), else a change of its own. A missing config.bin is reported ("Config file
// is not exist.") and not created. On failure nothing was changed and "Error Code is: %d \n"
// with the reason after it is shown. state.firstRunFlag keeps its loaded value.
bool SaveConfig(const QString& dataDir, const ProfileState& state, Messages& messages,
                const SavedCaptions& names = {}, DataTransaction* tx = nullptr);

// Puts flag 1 and the record into tx as the config.bin of tx's folder, to be written with
// the transaction's other files. False (error "Config file is not exist.") when there is no
// config.bin: saving never creates it.
bool stageConfig(DataTransaction& tx, const ProfileRecord& record, QString* error = nullptr);

// The 2022 file bytes of a record with the given first-run flag.
QByteArray configFileBytes(const ProfileRecord& record, uint8_t firstRunFlag);

}  // namespace rx
