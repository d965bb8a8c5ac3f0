// A readable account of the saved profile: config.bin, str.ini and record.ini.
#pragma once

#include <string>
#include <vector>

#include "profile/config_file.h"
#include "profile/data_paths.h"
#include "profile/language.h"

namespace rx {

class Messages;

struct ProfileReport {
    std::string text;  // whole lines, each ending in '\n'
    // How config.bin was loaded; the profile is described only when it was Loaded.
    LoadStatus config = LoadStatus::Missing;
    // str.ini or record.ini that could not be read, one line each naming the file.
    std::vector<std::string> unreadable;
};

// sensorType chooses the DPI texts; language the caption section of str.ini and the names of
// functions and lighting modes.
ProfileReport describeProfile(const DataPaths& paths, int sensorType, Language language,
                              Messages& messages);

}  // namespace rx
