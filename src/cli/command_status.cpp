/*
 * Implements the status command. It reports whether the RX-240 answers a discovery and handshake,
 * prints the mouse's sensor block, and says where folder-changing commands would go. writesOf
 * repeats routeOf's decision for the case without --force. gnomeFocus adds an applications line,
 * but only on GNOME on Wayland. runStatus works out both answers before it touches the mouse. It
 * then holds one DeviceLink::Sequence across discover, handshake and the sensor read, and prints
 * either plain text or the JSON that statusJson builds, extended by withWrites.
 */
#include <QDBusConnection>
#include <QJsonDocument>
#include <cstdio>
#include <iostream>

#include "cli/command.h"
#include "cli/folder_steps.h"
#include "cli/json_output.h"
#include "device/device_link.h"
#include "platform/bus_connect.h"
#include "platform/gnome_active_window.h"
#include "platform/pointer_settings.h"
#include "profile/data_paths.h"
#include "profile/folder_lock.h"

namespace rx::ctl {

namespace {

// Where commands that change the folder go, as routeOf decides without --force.
struct Writes {
    const char* kind;  // "configurator", "direct" or "refused"
    std::string line;
};

// The order of checks matches routeOf. A configurator found on the bus for this folder wins. A
// holder of the folder that cannot be found means refused, and no holder means direct. The process
// number appears only for a positive pid: a holder of 4211 gives " (process 4211)", while a holder
// of 0 still counts as present but adds no text.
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

// On GNOME on Wayland, applications' windows switch profiles through our Shell extension only:
// whether it runs, and how to make it run when it is there. Nothing elsewhere.
struct GnomeFocus {
    const char* kind = nullptr;  // "missing", "installed" or "enabled"
    std::string line;
};

GnomeFocus gnomeFocus() {
    const DesktopSession desktop = DesktopSession::fromEnvironment();
    // Off GNOME, or without a Wayland display, kind stays null. runStatus then prints no
    // applications line, and the JSON gets no gnome_extension key.
    if (!desktop.names("GNOME") || desktop.waylandDisplay.empty()) return {};
    const std::string address = desktop.busAddress();
    GnomeExtension state = GnomeExtension::Missing;
    // A bus that does not answer is not waited on for D-Bus's 25 s.
    if (!address.empty() && busAnswers(address)) {
        // A private connection name lets this query get its own connection and drop it right after
        // the query.
        const QString name = QStringLiteral("rx240ctl-gnome");
        state = gnomeExtensionState(
            QDBusConnection::connectToBus(QString::fromStdString(address), name));
        // Qt hands back the existing connection when a name is reused, so dropping it here makes
        // the next call connect afresh.
        QDBusConnection::disconnectFromBus(name);
    }
    const std::string uuid = kGnomeExtensionUuid;
    switch (state) {
        case GnomeExtension::Enabled:
            return {"enabled", "switch profiles through our GNOME Shell extension " + uuid};
        case GnomeExtension::Installed:
            return {"installed",
                    "our GNOME Shell extension is installed but not enabled: run "
                    "\"gnome-extensions enable " +
                        uuid + "\", then log out and in once"};
        case GnomeExtension::Missing:
            break;
    }
    // Also reached when the bus address is empty or the bus does not answer, because state starts
    // as Missing.
    return {"missing",
            "GNOME on Wayland tells no program which window has the focus; our GNOME Shell "
            "extension " +
                uuid + " is not installed"};
}

Exit runStatus(Context& context) {
    DeviceLink& link = *context.link;
    const bool json = context.options.json;
    const Writes writes = writesOf(context.paths);
    const GnomeFocus gnome = gnomeFocus();
    // Both JSON shapes, connected or not, get the writes kind. gnome_extension is added only where
    // gnomeFocus applies.
    const auto withWrites = [&writes, &gnome](QJsonObject o) {
        o["writes"] = QString::fromLatin1(writes.kind);
        if (gnome.kind) o["gnome_extension"] = QString::fromLatin1(gnome.kind);
        return o;
    };
    const std::string applications = gnome.kind ? "\napplications: " + gnome.line : std::string();
    // The handshake and the read as one sequence: no other program's commands between them.
    const DeviceLink::Sequence sequence(link);
    if (!link.discover() || !link.handshake()) {
        if (json)
            printJson(withWrites(statusJson(false, false, {})));
        else
            std::cout << "connected: no\nchanges go: " << writes.line << applications << std::endl;
        // The status lines go to standard output first. notConnected then marks the link
        // disconnected, prints its reason on standard error, and picks CannotOpen or NotDetected.
        return notConnected(link);
    }
    const SensorBlock s = link.readSensorBlock();
    if (json) {
        printJson(withWrites(statusJson(true, link.scrambled(), s)));
        return Exit::Done;
    }
    // snprintf cuts the text to fit the 128 bytes rather than writing past them.
    char block[128];
    std::snprintf(block, sizeof block,
                  "sensor block: type %u, rate %u, option 1 0x%02x, option 2 0x%02x\n",
                  s.sensorType, s.rate, s.option1, s.option2);
    std::cout << "connected: yes\nscrambled: " << (link.scrambled() ? "yes" : "no") << '\n'
              << block << "changes go: " << writes.line << applications << std::endl;
    return Exit::Done;
}

}  // namespace

// Registers the command under "status", with the help text that --help shows and runStatus as its
// action.
extern const Command statusCommand{
    "status",
    "  status [--json]  find the RX-240, run the handshake and print its sensor block, and say\n"
    "                   where changes go: through the running configurator or directly\n",
    Takes::Json | Takes::BeforeRecovery, nullptr, runStatus};

}  // namespace rx::ctl
