// A readable account of the saved profile: config.bin, str.ini and record.ini.
#pragma once

#include <string>

#include "profile/data_paths.h"

namespace rx {

class Messages;

// sensorType chooses the DPI texts; language the caption section of str.ini (English).
std::string describeProfile(const DataPaths& paths, int sensorType, Messages& messages);

}  // namespace rx
