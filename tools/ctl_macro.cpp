/*
 * Answers the macro subcommand by refusing it with a message, whatever the arguments.
 */
#include "ctl_macro.h"

#include "ctl_folder.h"

namespace rx::ctl {

int runMacro(DeviceLink&, const DataPaths&, Messages&, bool, const std::vector<std::string>&) {
    return refused("macro is not there yet");
}

}  // namespace rx::ctl
