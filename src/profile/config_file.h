// config.bin: one first-run byte followed by the profile record, in the data folder.
#pragma once

#include <QByteArray>
#include <QString>

#include "profile/profile_record.h"

namespace rx {

class Messages;

inline constexpr qsizetype kConfigFileSize = 1 + static_cast<qsizetype>(ProfileRecord::kSize);
inline constexpr char kConfigFileName[] = "config.bin";

// dataDir + "/config.bin".
QString configFilePath(const QString& dataDir);

enum class LoadStatus {
    Loaded,   // flag and record taken from the file
    Missing,  // no config.bin; "Config file is not exist." was shown
    Ignored,  // unreadable or not exactly 2022 bytes; nothing shown
};

// Start-up load: on success sets state.firstRunFlag and state.record. In every case the saved
// copy is then taken from the record, so Cancel returns to what was loaded. A file that is
// missing, unreadable or of the wrong size leaves the record as it was.
LoadStatus LoadConfig(const QString& dataDir, ProfileState& state, Messages& messages);

// Writes flag 1 and the record over an existing config.bin in one atomic replacement. A
// missing file is reported and not created. On a failed write the old file stays whole and
// the error code is shown. state.firstRunFlag keeps its loaded value.
bool SaveConfig(const QString& dataDir, const ProfileState& state, Messages& messages);

// The 2022 file bytes of a record with the given first-run flag.
QByteArray configFileBytes(const ProfileRecord& record, uint8_t firstRunFlag);

}  // namespace rx
