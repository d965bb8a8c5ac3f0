// rx240: the RX-240 configurator.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "app/murex_app.h"

namespace {

// Printed whole for --help and after every usage error.
constexpr const char* kUsage =
    "Usage: rx240 [--virtual-mouse[=SENSOR]] [--data-dir DIR]\n"
    "\n"
    "  --virtual-mouse[=SENSOR]  use the built-in virtual RX-240 (sensor type 0-3); its buttons,\n"
    "                            unplugging and plugging in are in the tray menu, which a\n"
    "                            right click in the window (or the Menu key) opens too\n"
    "  --data-dir DIR            the folder of config.bin, str.ini, record.ini and Skins\n"
    "                            (default: beside this program when run from its build\n"
    "                            folder; installed, the user's $XDG_CONFIG_HOME/rx240,\n"
    "                            ~/.config/rx240 by default, made from the installed\n"
    "                            factory files at the first start, with the installed\n"
    "                            skins beside the user's own)\n"
    "  --help, --version\n"
    "  --virtual and --dir are accepted too, as in older rx240ctl command lines.\n";

// Exit status 2 marks a command line that could not be used.
int usageError(const std::string& why) {
    std::fprintf(stderr, "rx240: %s\n\n%s", why.c_str(), kUsage);
    return 2;
}

// The value of "--name=value" for any of the spellings given.
std::optional<std::string> valueOf(const std::string& arg,
                                   std::initializer_list<std::string_view> prefixes) {
    // Prefixes are tried in order and the first match returns; what follows the prefix may be
    // empty, which the callers reject.
    for (std::string_view prefix : prefixes)
        if (arg.starts_with(prefix)) return arg.substr(prefix.size());
    return std::nullopt;
}

}  // namespace

// Options are read in one pass before CMurexApp is constructed; --help and --version end at once
// even after other options, and any error returns before the application exists.
int main(int argc, char** argv) {
    rx::StartOptions options;
    // A later option of the same kind overrides an earlier one.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("rx240 %s\n", RX_VERSION);
            return 0;
        }
        if (a == "--virtual-mouse" || a == "--virtual") {
            // The bare flag means sensor type 0.
            options.virtualSensor = 0;
        } else if (const auto v = valueOf(a, {"--virtual-mouse=", "--virtual="})) {
            // Exactly one digit from 0 to 3: "--virtual=2" gives 2, while "--virtual=12" or
            // "--virtual=" is an error that names --virtual.
            if (v->size() != 1 || (*v)[0] < '0' || (*v)[0] > '3')
                return usageError("the sensor type of " + a.substr(0, a.find('=')) +
                                  " is 0, 1, 2 or 3");
            options.virtualSensor = (*v)[0] - '0';
        } else if (a == "--data-dir" || a == "--dir") {
            // The folder is the next argument, which is consumed here; a missing or empty one is
            // an error.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return usageError(a + " needs a folder");
            options.dataDir = QString::fromLocal8Bit(argv[++i]);
        } else if (const auto dir = valueOf(a, {"--data-dir=", "--dir="})) {
            // Dropping the last character removes the '=', so "--dir=" is reported as "--dir needs
            // a folder".
            if (dir->empty()) return usageError(a.substr(0, a.size() - 1) + " needs a folder");
            options.dataDir = QString::fromLocal8Bit(dir->c_str());
        } else {
            return usageError("unknown option " + a);
        }
    }
    rx::CMurexApp app(argc, argv);
    return app.run(options);
}
