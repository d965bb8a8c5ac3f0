// A data folder's profile as one ProfileFile and back: what export and profile save read, what
// import and profile switch write. What goes wrong is said on standard error, "rx240ctl: "
// first, ending with nothingDone.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "cli/profile_json.h"
#include "profile/data_paths.h"

namespace rx {
class DataTransaction;
class Messages;
}  // namespace rx

namespace rx::ctl {

// The folder's record, the names of the three languages and the macros. sensorType goes into
// the file as whose DPI table the stages are of.
std::optional<ProfileFile> readFolderProfile(const DataPaths& paths, int sensorType,
                                             Messages& messages, const char* nothingDone);

// Whether the profile's macros can be stored in record.ini and read back; error says why not.
bool macrosStorable(const ProfileFile& profile, std::string& error);

// The profile's config.bin, str.ini names and record.ini macros, staged into tx (whose lock is
// held); false with error when one of them cannot be.
bool stageFolderProfile(DataTransaction& tx, const DataPaths& paths, const ProfileFile& profile,
                        std::string& error);

}  // namespace rx::ctl
