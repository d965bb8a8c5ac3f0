// The commands of rx240ctl in one table: each gives its name, its lines of --help, the options it
// takes and what runs it. The argument checks, the usage text and `complete commands` all read
// the table, so a command cannot be known to one of them and missing from another.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit.h"

namespace rx {
class PointerSettings;
class DataPaths;
class DeviceLink;
class Messages;
class VirtualMouse;
}  // namespace rx

namespace rx::ctl {

// What the command line gives besides the command.
struct Options {
    bool trace = false;
    bool encode = false;
    bool force = false;
    bool json = false;
    // The words of a command that takes its own (Takes::Words): all but the global options.
    std::vector<std::string> words;
    std::optional<int> virtualSensor;
    std::optional<std::string> dir;
};

// What a command runs on.
struct Context {
    const Options& options;
    const DataPaths& paths;
    Messages& messages;
    DeviceLink* link;      // null for a command that needs no mouse (Takes::NoMouse)
    VirtualMouse* vmouse;  // set with --virtual-mouse
};

// What a command takes and needs, beside the global options.
namespace Takes {
enum : unsigned {
    Words = 1u << 0,     // its own words and options follow it
    Force = 1u << 1,     // --force
    Json = 1u << 2,      // --json
    Encode = 1u << 3,    // --encode, which it needs
    JsonWord = 1u << 4,  // --json is one of its words, not the global option
    // Runs without a program object or the mouse: the shell asks it on every key press.
    NoMouse = 1u << 5,
    BeforeRecovery = 1u << 6,  // runs before a cut-short change of the folder is finished
    NotOffered = 1u << 7,      // left out of `complete commands`: no user types it
};
}  // namespace Takes

struct Command {
    std::string_view name;
    std::string_view usage;  // its lines of --help's command list, each ending in '\n'
    unsigned takes;
    // A usage error in its words, checked before anything runs; empty when they are fine.
    std::string (*check)(const Options&);
    Exit (*run)(Context&);
};

// Every command, in the order --help lists them.
std::span<const Command* const> commands();
const Command* findCommand(std::string_view name);
std::string usageText();

// Says on standard error, in one line, what is wrong and what is accepted; Exit::Usage.
Exit usageError(const std::string& why);

// The command line read and checked. Without a command the program ends with exit: after
// --help, --version or a usage error, each of which has been printed.
struct Invocation {
    const Command* command = nullptr;
    Options options;
    Exit exit = Exit::Done;
};
Invocation readArguments(const std::vector<std::string>& args);

// Runs a command read by readArguments. Every command but one with Takes::NoMouse needs a
// QCoreApplication.
Exit runCommand(const Command& command, const Options& options);

// Both, for the words after the program's name.
Exit run(const std::vector<std::string>& args);

// The table's entries, one per command file.
extern const Command statusCommand, listenCommand, showCommand, applyCommand, macrosCommand,
    completeCommand, setCommand, macroCommand, exportCommand, importCommand, pointerCommand,
    profileCommand;

// Where `pointer` gets the desktop's settings: the desktop's own backend unless a test puts
// another in its place (nullptr puts the desktop's back).
using PointerSettingsSource = std::unique_ptr<PointerSettings> (*)();
void setPointerSettingsSource(PointerSettingsSource source);

}  // namespace rx::ctl
