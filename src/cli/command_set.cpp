/*
 * Carries out `set`, which parses the words into a SetRequest and applies that one change to
 * state.record with the configurator's rules. config.bin and the button captions are loaded under
 * the folder lock first. For DPI values a sensor type is needed before the edit; it comes from the
 * configurator, the connected mouse or the --sensor value. With a configurator on the folder, the
 * profiles before and after the edit are handed over to it. Otherwise the profile is saved with
 * saveAsOk or, with --apply, sent through sendProfile.
 */
#include <QString>
#include <QStringList>
#include <iostream>
#include <optional>

#include "cli/command.h"
#include "cli/folder_steps.h"
#include "cli/set_request.h"
#include "device/device_link.h"
#include "profile/config_file.h"
#include "profile/folder_lock.h"
#include "profile/str_ini.h"
#include "profile/ui_texts.h"

namespace rx::ctl {

namespace {

Exit runSet(Context& context) {
    const DataPaths& paths = context.paths;
    DeviceLink& link = *context.link;
    Messages& messages = context.messages;
    std::string error;
    // Both parse failures are refused before any lock is taken or any file is read.
    const std::optional<SetRequest> request = parseSet(context.options.words, error);
    if (!request) return refused(error);
    const std::optional<int> sensor = sensorOption(*request, error);
    if (!sensor) return refused(error);
    const Route route = routeOf(paths, context.options.force);
    if (route.refused) return Exit::Failed;
    std::optional<FolderLock> folderLock(std::in_place, paths.folder());
    if (!lockFolder(*folderLock)) return Exit::Failed;
    const char* nothingDone =
        request->apply ? "nothing was sent to the mouse" : "nothing was saved";
    ProfileState state;
    if (!configUsable(LoadConfig(paths.folder(), state, messages), paths, nothingDone))
        return Exit::Failed;
    const Language language = userLanguage();
    const StrIni strIni(paths.strIni(), language);
    std::optional<ButtonCaptions> captions = captionsToSave(strIni, language, state, nothingDone);
    if (!captions) return Exit::Failed;
    // Only a DPI value needs the mouse before the edit; it is read, not written, so that a
    // refused value leaves the mouse as it was.
    int sensorType = *sensor;
    // Records that connect already ran in this path, so the --apply send below does not connect a
    // second time.
    bool connected = false;
    if (route.via) {
        if (request->apply) {
            // With --apply, the configurator must reach the mouse before anything is edited.
            if (const Exit status = mouseThrough(*route.via); status != Exit::Done) return status;
        }
        sensorType = sensorThrough(*route.via, sensorType);
    } else if (needsSensorType(*request)) {
        if (request->apply) {
            if (const Exit status = connect(link); status != Exit::Done) return status;
            connected = true;
            // With --apply, the mouse is needed anyway, so it is connected now. Without it,
            // sensorTypeOf is given the --sensor value to use instead.
            sensorType = link.readSensorBlock().sensorType;
        } else {
            sensorType = sensorTypeOf(link, sensorType);
        }
    }
    QStringList macros;
    // Macro names are loaded only when the request needs them. An unreadable record.ini stops the
    // command before any change.
    if (needsMacroNames(*request)) {
        QString macrosError;
        macros = macroNames(paths, language, &macrosError);
        if (!macrosError.isEmpty()) {
            std::cerr << "rx240ctl: " << macrosError.toStdString() << "; " << nothingDone << "."
                      << std::endl;
            return Exit::Failed;
        }
    }
    const UiTexts texts(language);
    SetTarget target{state.record, *captions, texts, sensorType, macros};
    // applySet returns the reason for a refused value. Nothing has been written or sent at this
    // point.
    if (const std::string why = applySet(*request, target); !why.empty()) return refused(why);

    if (route.via) {
        const std::optional<ProfileFile> before =
            folderProfile(paths, sensorType, messages, nothingDone);
        const std::optional<ProfileFile> after =
            before ? profileAfter(paths, state, strIni, *captions, sensorType, nullptr, nothingDone)
                   : std::nullopt;
        if (!after) return Exit::Failed;
        // The configurator takes the folder's lock for the change.
        folderLock.reset();
        if (const Exit status = handOver(*route.via, *before, *after, nothingDone);
            status != Exit::Done)
            return status;
        if (request->apply)
            std::cout << "applied the profile of " << paths.folder().toStdString() << std::endl;
        else
            std::cout << "saved " << paths.configBin().toStdString() << std::endl;
        return Exit::Done;
    }

    // Direct path: --apply sends the whole edited profile, and otherwise the profile is only
    // saved.
    if (request->apply) {
        if (!connected) {
            if (const Exit status = connect(link); status != Exit::Done) return status;
        }
        return reportSent(sendProfile(link, paths, state, strIni, *captions, messages), paths);
    }
    if (const Exit status = saveAsOk(paths, state, strIni, *captions, nothingDone, messages);
        status != Exit::Done)
        return status;
    std::cout << "saved " << paths.configBin().toStdString() << std::endl;
    return Exit::Done;
}

std::string checkSet(const Options& options) {
    return options.words.empty() ? "set needs what to set" : std::string();
}

}  // namespace

extern const Command setCommand{
    "set",
    "  set WHAT ... [--apply]\n"
    "                   change one setting with the configurator's rules and save it as apply\n"
    "                   saves; --apply also sends the whole profile to the mouse:\n"
    "    report-rate 125|250|500|1000\n"
    "    dpi N VALUE [--sensor T]   stage N (1-4) to a DPI value of the sensor's table (the\n"
    "                               connected mouse's sensor, else T, default 0)\n"
    "    dpi N --level L            stage N to level L (1-12 on sensor 0, else 1-8)\n"
    "    dpi N on|off               enable or disable a stage; one stays enabled\n"
    "    button K FUNCTION [ARGS] [--mode A|B]\n"
    "                   button K (1-7) in Mode A or B (default: the current mode). FUNCTION:\n"
    "                   left-click, right-click, mid-click, forward, backward, triple-click,\n"
    "                   rgb, off, shift, dpi plus|minus|loop, single-key KEY,\n"
    "                   combo-key [MODIFIER] KEY [KEY2], fire-key KEY [--speed 5-255]\n"
    "                   [--times 0-255], media NAME, windows NAME,\n"
    "                   macro NAME [--repeat count|until-key|while-held]\n"
    "    lighting off|standard|respiration|neon [PARAMETER]   e.g. 55%, 6S, 10S\n"
    "    colour N '#rrggbb' [on|off] | colour N on|off        loop colour N (1-8)\n"
    "    led STAGE BITS             LED bits of DPI stage 1-4: a list like 1,3, all or none\n",
    Takes::Words | Takes::JsonWord | Takes::Force, checkSet, runSet};

}  // namespace rx::ctl
