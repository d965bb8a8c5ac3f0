#include <QJsonDocument>
#include <cstdio>
#include <iostream>

#include "cli/command.h"
#include "cli/folder_steps.h"
#include "cli/json_output.h"
#include "device/device_link.h"
#include "profile/data_paths.h"
#include "profile/folder_lock.h"

namespace rx::ctl {

namespace {

// Where commands that change the folder go, as routeOf decides without --force.
struct Writes {
    const char* kind;  // "configurator", "direct" or "refused"
    std::string line;
};

Writes writesOf(const DataPaths& paths) {
    const auto pid = ConfiguratorPresence::holder(paths.folder());
    const std::string process =
        pid && *pid > 0 ? " (process " + std::to_string(*pid) + ")" : std::string();
    if (ConfiguratorClient::find(paths))
        return {"configurator", "through the running configurator" + process};
    if (pid)
        return {"refused", "refused without --force: the configurator" + process +
                               " runs on the folder but does not answer on the session bus"};
    return {"direct", "to the folder and the mouse directly (no configurator runs on it)"};
}

Exit runStatus(Context& context) {
    DeviceLink& link = *context.link;
    const bool json = context.options.json;
    const Writes writes = writesOf(context.paths);
    const auto withWrites = [&writes](QJsonObject o) {
        o["writes"] = QString::fromLatin1(writes.kind);
        return o;
    };
    // The handshake and the read as one sequence: no other program's commands between them.
    const DeviceLink::Sequence sequence(link);
    if (!link.discover() || !link.handshake()) {
        if (json)
            printJson(withWrites(statusJson(false, false, {})));
        else
            std::cout << "connected: no\nchanges go: " << writes.line << std::endl;
        return notConnected(link);
    }
    const SensorBlock s = link.readSensorBlock();
    if (json) {
        printJson(withWrites(statusJson(true, link.scrambled(), s)));
        return Exit::Done;
    }
    char block[128];
    std::snprintf(block, sizeof block,
                  "sensor block: type %u, rate %u, option 1 0x%02x, option 2 0x%02x\n",
                  s.sensorType, s.rate, s.option1, s.option2);
    std::cout << "connected: yes\nscrambled: " << (link.scrambled() ? "yes" : "no") << '\n'
              << block << "changes go: " << writes.line << std::endl;
    return Exit::Done;
}

}  // namespace

extern const Command statusCommand{
    "status",
    "  status [--json]  find the RX-240, run the handshake and print its sensor block, and say\n"
    "                   where changes go: through the running configurator or directly\n",
    Takes::Json | Takes::BeforeRecovery, nullptr, runStatus};

}  // namespace rx::ctl
