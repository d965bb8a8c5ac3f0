/*
 * Prints the saved profile for `show`, as text through describeProfile or, with --json, as one
 * JSON object from profileJson. Both forms first ask the mouse for its sensor type, passing 0 to
 * sensorTypeOf. Unreadable captions, macro names or other parts still let the output print, but
 * they are reported on stderr and make the exit Failed.
 */
#include <QString>
#include <QStringList>
#include <iostream>

#include "cli/command.h"
#include "cli/folder_steps.h"
#include "cli/json_output.h"
#include "cli/profile_report.h"
#include "profile/config_file.h"
#include "profile/str_ini.h"

namespace rx::ctl {

namespace {

Exit runShowJson(Context& context) {
    const DataPaths& paths = context.paths;
    const int sensorType = sensorTypeOf(*context.link, 0);
    ProfileState state;
    if (!configUsable(LoadConfig(paths.folder(), state, context.messages), paths,
                      "there is no profile to show"))
        return Exit::Failed;
    const Language language = userLanguage();
    QString captionsError, macrosError;
    const ButtonCaptions captions = StrIni(paths.strIni(), language).readCaptions(&captionsError);
    const QStringList macros = macroNames(paths, language, &macrosError);
    printJson(profileJson(state.record, captions, sensorType, macros));
    for (const QString& problem : {captionsError, macrosError})
        if (!problem.isEmpty()) std::cerr << "rx240ctl: " << problem.toStdString() << std::endl;
    // Failed only when captions or macro names could not be read; the JSON has already been
    // printed either way.
    return captionsError.isEmpty() && macrosError.isEmpty() ? Exit::Done : Exit::Failed;
}

Exit runShow(Context& context) {
    if (context.options.json) return runShowJson(context);
    const DataPaths& paths = context.paths;
    // The DPI texts depend on the sensor: ask the mouse when there is one.
    const int sensorType = sensorTypeOf(*context.link, 0);
    const ProfileReport report =
        describeProfile(paths, sensorType, userLanguage(), context.messages);
    // Printed before the config.bin check, so whatever describeProfile produced is shown even when
    // config.bin is unusable.
    std::cout << report.text << std::flush;
    if (!configUsable(report.config, paths, "there is no profile to show")) return Exit::Failed;
    for (const std::string& problem : report.unreadable)
        std::cerr << "rx240ctl: " << problem << std::endl;
    return report.unreadable.empty() ? Exit::Done : Exit::Failed;
}

}  // namespace

extern const Command showCommand{
    "show", "  show [--json]    print the saved profile: config.bin, str.ini and record.ini\n",
    Takes::Json, nullptr, runShow};

}  // namespace rx::ctl
