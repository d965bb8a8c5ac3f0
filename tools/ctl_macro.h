// `rx240ctl macro`: the macros of record.ini from the command line, kept in step with the
// macro slots of config.bin as the advanced page keeps them.
#pragma once

#include <string>
#include <vector>

#include "profile/data_paths.h"

namespace rx {
class DeviceLink;
class Messages;
}  // namespace rx

namespace rx::ctl {

// args: the words after "macro" (list|show NAME|new NAME|delete NAME|loop NAME N|
// import NAME FILE, and --apply). Returns the exit status.
int runMacro(DeviceLink& link, const DataPaths& paths, Messages& messages, bool force,
             const std::vector<std::string>& args);

}  // namespace rx::ctl
