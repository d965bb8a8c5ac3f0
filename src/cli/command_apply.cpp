#include <iostream>
#include <optional>

#include "cli/command.h"
#include "cli/folder_steps.h"
#include "device/device_link.h"
#include "profile/config_file.h"
#include "profile/folder_lock.h"
#include "profile/str_ini.h"

namespace rx::ctl {

namespace {

Exit runApply(Context& context) {
    const DataPaths& paths = context.paths;
    const Route route = routeOf(paths, context.options.force);
    if (route.refused) return Exit::Failed;
    if (route.via) {
        // The configurator sends what the folder holds, all of it, and its window follows.
        const ConfiguratorClient::Answer answer = route.via->call(QStringLiteral("Reload"), {true});
        if (!answer.ok) return refusedThrough(answer, "nothing was sent to the mouse");
        std::cout << "applied the profile of " << paths.folder().toStdString() << std::endl;
        return Exit::Done;
    }
    // The folder is held while waiting for the mouse; never the other way round, as Apply
    // saves only after it has let go of the mouse.
    const FolderLock folderLock(paths.folder());
    if (!lockFolder(folderLock)) return Exit::Failed;
    constexpr const char* kNothingSent = "nothing was sent to the mouse";
    ProfileState state;
    if (!configUsable(LoadConfig(paths.folder(), state, context.messages), paths, kNothingSent))
        return Exit::Failed;
    const Language language = userLanguage();
    const StrIni strIni(paths.strIni(), language);
    const std::optional<ButtonCaptions> captions =
        captionsToSave(strIni, language, state, kNothingSent);
    if (!captions) return Exit::Failed;
    if (const Exit status = connect(*context.link); status != Exit::Done) return status;
    return reportSent(sendProfile(*context.link, paths, state, strIni, *captions, context.messages),
                      paths);
}

}  // namespace

extern const Command applyCommand{
    "apply",
    "  apply            write the saved profile to the mouse, then save config.bin and the\n"
    "                   button names of str.ini\n",
    Takes::Force, nullptr, runApply};

}  // namespace rx::ctl
