/*
 * Rebuilds the macro slots of config.bin from record.ini for `macros --encode`. runEncodeMacros
 * finds the route (a configurator on the folder or the folder itself), locks the folder, loads
 * config.bin into a ProfileState, then loads record.ini and the button captions. MacroStore then
 * encodes every slot into state.record. With a configurator, the profiles before and after the
 * edit are built and handed over once the folder lock is released. Otherwise the profile is saved
 * directly. A macro that does not fit still lets the save happen, but it makes the exit Failed.
 */
#include <QString>
#include <iostream>
#include <optional>

#include "cli/command.h"
#include "cli/folder_steps.h"
#include "macros/macro_store.h"
#include "profile/config_file.h"
#include "profile/folder_lock.h"
#include "profile/ini_file.h"
#include "profile/str_ini.h"
#include "profile/ui_texts.h"

namespace rx::ctl {

namespace {

Exit runEncodeMacros(Context& context) {
    const DataPaths& paths = context.paths;
    Messages& messages = context.messages;
    const Route route = routeOf(paths, context.options.force);
    if (route.refused) return Exit::Failed;
    // Held in an optional so the lock can be dropped before the configurator, which takes the
    // folder's lock for the change, is handed the edit.
    std::optional<FolderLock> folderLock(std::in_place, paths.folder());
    if (!lockFolder(*folderLock)) return Exit::Failed;
    constexpr const char* kNothingEncoded = "no macros were encoded";
    ProfileState state;
    if (!configUsable(LoadConfig(paths.folder(), state, messages), paths, kNothingEncoded))
        return Exit::Failed;
    const Language language = userLanguage();
    // An unusable record.ini would read as no macros at all.
    IniDocument macros;
    QString error;
    if (!IniFile(paths.recordIni(), legacyEncodingFor(language)).load(&macros, &error)) {
        std::cerr << "rx240ctl: " << error.toStdString() << "; " << kNothingEncoded << "."
                  << std::endl;
        return Exit::Failed;
    }
    const StrIni strIni(paths.strIni(), language);
    const std::optional<ButtonCaptions> captions =
        captionsToSave(strIni, language, state, kNothingEncoded);
    if (!captions) return Exit::Failed;
    const UiTexts texts(language);
    MacroStore store(paths.recordIni(), state.record, texts, messages);
    // A false result only changes the exit status at the end: the macros that fit are still saved.
    const bool allFit = store.encodeAllSlots();
    if (route.via) {
        const int sensorType = sensorThrough(*route.via, 0);
        const std::optional<ProfileFile> before =
            folderProfile(paths, sensorType, messages, kNothingEncoded);
        const std::optional<ProfileFile> after =
            before ? profileAfter(paths, state, strIni, *captions, sensorType, nullptr,
                                  kNothingEncoded)
                   : std::nullopt;
        if (!after) return Exit::Failed;
        folderLock.reset();
        if (const Exit status = handOver(*route.via, *before, *after, kNothingEncoded);
            status != Exit::Done)
            return status;
    } else if (const Exit status =
                   saveAsOk(paths, state, strIni, *captions, kNothingEncoded, messages);
               status != Exit::Done) {
        return status;
    }
    std::cout << "macros encoded into " << paths.configBin().toStdString() << std::endl;
    if (allFit) return Exit::Done;
    // Reached only after a successful save, so the slots that did fit are already written.
    std::cerr << "rx240ctl: " << paths.recordIni().toStdString()
              << ": the macros named above do not fit the mouse; their slots in config.bin were "
                 "left as they were."
              << std::endl;
    return Exit::Failed;
}

}  // namespace

extern const Command macrosCommand{
    "macros", "  macros --encode  rebuild the macros of config.bin from record.ini\n",
    Takes::Force | Takes::Encode, nullptr, runEncodeMacros};

}  // namespace rx::ctl
