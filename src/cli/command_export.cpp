/*
 * Builds the whole profile from the data folder and writes it as one text file, or to standard
 * output when the file is "-". The words are parsed first. folderProfile then reads the folder,
 * using the sensor type that sensorTypeOf gives for the link and the --sensor value.
 * writeAcceptedProfileFile serializes the result, and an empty result means it refused. Only then
 * is the text printed or written, so a refusal leaves no partial file behind.
 */
#include <QFileInfo>
#include <iostream>
#include <optional>

#include "cli/command.h"
#include "cli/folder_steps.h"
#include "device/device_link.h"
#include "profile/atomic_file.h"
#include "profiles/profile_json.h"

namespace rx::ctl {

namespace {

Exit runExport(Context& context) {
    const DataPaths& paths = context.paths;
    const std::vector<std::string>& args = context.options.words;
    std::optional<std::string> file;
    std::optional<int> sensor;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--sensor") {
            // The value must be a single digit from '0' to '3': "--sensor 2" gives 2, while
            // "--sensor 12" or a missing value is refused.
            if (i + 1 >= args.size() || args[i + 1].size() != 1 || args[i + 1][0] < '0' ||
                args[i + 1][0] > '3')
                return refused("--sensor takes a sensor type: 0, 1, 2 or 3");
            // The pre-increment consumes the value word, so the loop never takes it for the file
            // name.
            sensor = args[++i][0] - '0';
        } else if (!file && (args[i] == "-" || !args[i].starts_with("-"))) {
            file = args[i];
        } else {
            return refused("usage: export FILE [--sensor T]  (FILE - is standard output)");
        }
    }
    if (!file) return refused("usage: export FILE [--sensor T]  (FILE - is standard output)");
    const std::optional<ProfileFile> profile =
        folderProfile(paths, sensorTypeOf(*context.link, sensor.value_or(0)), context.messages,
                      "nothing was exported");
    if (!profile) return Exit::Failed;
    // What import would refuse is not written.
    std::string why;
    const QByteArray text =
        writeAcceptedProfileFile(*profile, *file == "-" ? "the profile" : *file, why);
    // Empty text is the serializer's refusal, with its reason in why; this exits with Usage rather
    // than Failed.
    if (text.isEmpty()) {
        std::cerr << "rx240ctl: " << why << "; nothing was exported." << std::endl;
        return Exit::Usage;
    }
    if (*file == "-") {
        std::cout << text.toStdString() << std::flush;
        return Exit::Done;
    }
    QString error;
    // On failure, error holds the reason that is printed below.
    if (!writeFileAtomically(QString::fromStdString(*file), text, &error)) {
        std::cerr << "rx240ctl: " << error.toStdString() << std::endl;
        return Exit::Failed;
    }
    std::cout << "exported " << paths.folder().toStdString() << " to " << *file << std::endl;
    return Exit::Done;
}

}  // namespace

extern const Command exportCommand{
    "export",
    "  export FILE [--sensor T]\n"
    "                   the whole profile as one JSON file (FILE - is standard output): the\n"
    "                   record's fields by name, the button names of the three languages and\n"
    "                   the macros; DPI values of the connected sensor, else T, else 0\n",
    Takes::Words, nullptr, runExport};

}  // namespace rx::ctl
