// A data folder's profile as one ProfileFile and back: what export and saving a named profile
// read, what import and switching to a named profile write.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "profile/config_file.h"
#include "profile/data_paths.h"
#include "profiles/profile_json.h"

namespace rx {

class DataTransaction;
class Messages;

// The folder's record, the names of the three languages and the macros. sensorType goes into
// the file as whose DPI table the stages are of. What loading config.bin says goes to messages.
struct FolderProfile {
    std::optional<ProfileFile> profile;  // set when everything could be read
    LoadStatus config = LoadStatus::Missing;
    // Why not, when config.bin was Loaded but str.ini or record.ini could not be read (one
    // line naming the file).
    QString error;
};
FolderProfile readFolderProfile(const DataPaths& paths, int sensorType, Messages& messages);

// The same as the folder will be once tx is committed (what it stages, the rest as on disk);
// nullopt with error (one line naming the file) when one of them cannot be read.
std::optional<ProfileFile> stagedFolderProfile(const DataTransaction& tx, const DataPaths& paths,
                                               int sensorType, QString& error);

// Whether the profile's macros can be stored in record.ini and read back; error says why not.
bool macrosStorable(const ProfileFile& profile, std::string& error);

// The profile's config.bin, str.ini names and record.ini macros, staged into tx (whose lock is
// held); false with error when one of them cannot be.
bool stageFolderProfile(DataTransaction& tx, const DataPaths& paths, const ProfileFile& profile,
                        std::string& error);

// The profile made the folder's as one change of it (what import does); false with error (one
// line) when nothing was changed.
bool saveFolderProfile(const DataPaths& paths, const ProfileFile& profile, std::string& error);

}  // namespace rx
