#include <QJsonDocument>
#include <cstdio>
#include <iostream>

#include "cli/command.h"
#include "cli/folder_steps.h"
#include "cli/json_output.h"
#include "device/device_link.h"

namespace rx::ctl {

namespace {

Exit runStatus(Context& context) {
    DeviceLink& link = *context.link;
    const bool json = context.options.json;
    // The handshake and the read as one sequence: no other program's commands between them.
    const DeviceLink::Sequence sequence(link);
    if (!link.discover() || !link.handshake()) {
        if (json)
            printJson(statusJson(false, false, {}));
        else
            std::cout << "connected: no" << std::endl;
        return notConnected(link);
    }
    const SensorBlock s = link.readSensorBlock();
    if (json) {
        printJson(statusJson(true, link.scrambled(), s));
        return Exit::Done;
    }
    char block[128];
    std::snprintf(block, sizeof block,
                  "sensor block: type %u, rate %u, option 1 0x%02x, option 2 0x%02x\n",
                  s.sensorType, s.rate, s.option1, s.option2);
    std::cout << "connected: yes\nscrambled: " << (link.scrambled() ? "yes" : "no") << '\n'
              << block << std::flush;
    return Exit::Done;
}

}  // namespace

extern const Command statusCommand{
    "status", "  status [--json]  find the RX-240, run the handshake and print its sensor block\n",
    Takes::Json | Takes::BeforeRecovery, nullptr, runStatus};

}  // namespace rx::ctl
