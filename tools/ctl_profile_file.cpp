#include "ctl_profile_file.h"

#include "ctl_folder.h"

namespace rx::ctl {

int runExport(DeviceLink&, const DataPaths&, Messages&, const std::vector<std::string>&) {
    return refused("export is not there yet");
}
int runImport(DeviceLink&, const DataPaths&, Messages&, bool, const std::vector<std::string>&) {
    return refused("import is not there yet");
}

}  // namespace rx::ctl
