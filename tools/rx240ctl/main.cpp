// rx240ctl: the command-line companion of the configurator, on the same core. The commands live
// in src/cli; here only the program around them.
#include <QCoreApplication>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/terminal_text.h"

int main(int argc, char** argv) {
    // Words typed and names read print escaped, the usage errors' too.
    const rx::ctl::TerminalText terminal;
    const rx::ctl::Invocation invocation =
        rx::ctl::readArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!invocation.command) return static_cast<int>(invocation.exit);
    // Completion runs on every key press of the shell: it starts no program object.
    std::optional<QCoreApplication> app;
    if (!(invocation.command->takes & rx::ctl::Takes::NoMouse)) app.emplace(argc, argv);
    return static_cast<int>(rx::ctl::runCommand(*invocation.command, invocation.options));
}
