// rx240: the RX-240 configurator.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/murex_app.h"

namespace {

constexpr const char* kUsage =
    "Usage: rx240 [--virtual-mouse[=SENSOR]] [--data-dir DIR]\n"
    "\n"
    "  --virtual-mouse[=SENSOR]  use the built-in virtual RX-240 (sensor type 0-3); its buttons,\n"
    "                            unplugging and plugging in are in the tray menu\n"
    "  --data-dir DIR            the folder of config.bin, str.ini, record.ini and Skins\n"
    "                            (default: beside this program)\n"
    "  --help, --version\n";

}  // namespace

int main(int argc, char** argv) {
    rx::StartOptions options;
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
        if (a == "--virtual-mouse") {
            options.virtualSensor = 0;
        } else if (a.rfind("--virtual-mouse=", 0) == 0 && a.size() == 17 && a[16] >= '0' &&
                   a[16] <= '3') {
            options.virtualSensor = a[16] - '0';
        } else if (a == "--data-dir" && i + 1 < argc) {
            options.dataDir = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "rx240: unknown option %s\n\n%s", argv[i], kUsage);
            return 2;
        }
    }
    rx::CMurexApp app(argc, argv);
    return app.run(options);
}
