// `rx240ctl export` and `import`: the whole profile as one text file (JSON) that can be kept,
// versioned, shared and edited by hand.
#pragma once

#include <string>
#include <vector>

#include "profile/data_paths.h"

namespace rx {
class DeviceLink;
class Messages;
}  // namespace rx

namespace rx::ctl {

int runExport(DeviceLink& link, const DataPaths& paths, Messages& messages,
              const std::vector<std::string>& args);
int runImport(DeviceLink& link, const DataPaths& paths, Messages& messages, bool force,
              const std::vector<std::string>& args);

}  // namespace rx::ctl
