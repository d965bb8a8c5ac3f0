/*
 * Reads rx240ctl's command line against the command table and runs the chosen command.
 * readArguments takes the words left to right into Options and stops early on --help, --version or
 * a usage error. Once a command that takes its own words is named, every word that is not a global
 * option goes to that command. lineProblem then checks the whole line. runCommand swaps Qt's log
 * handler for the run. runWithin sets up the data paths, folder recovery and, unless the command
 * needs no mouse, a backend and a DeviceLink, then calls the command.
 */
#include "cli/command.h"

#include <QString>
#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <memory>

#include "cli/terminal_text.h"
#include "device/device_link.h"
#include "platform/hidraw_backend.h"
#include "platform/messages.h"
#include "profile/data_paths.h"
#include "profile/data_transaction.h"
#include "profiles/named_profiles.h"
#include "vmouse/virtual_mouse.h"

namespace rx::ctl {

namespace {

// The order here is the order of --help, of the unknown-command message and of `complete
// commands`; findCommand returns the first entry whose name matches.
constexpr const Command* kCommands[] = {&statusCommand, &listenCommand,  &showCommand,
                                        &applyCommand,  &macrosCommand,  &completeCommand,
                                        &setCommand,    &macroCommand,   &exportCommand,
                                        &importCommand, &pointerCommand, &profileCommand};

constexpr std::string_view kUsageHead =
    "Usage: rx240ctl [--virtual-mouse[=SENSOR]] [--trace] [--data-dir DIR] [--force] COMMAND\n"
    "\n"
    "Commands:\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Options:\n"
    "  --data-dir DIR            the folder of config.bin, str.ini and record.ini\n"
    "                            (default: the configurator's: beside this program when\n"
    "                            run from its build folder; installed, the user's\n"
    "                            $XDG_CONFIG_HOME/rx240, ~/.config/rx240 by default)\n"
    "  --virtual-mouse[=SENSOR]  use the built-in virtual RX-240 (sensor type 0-3, default 0)\n"
    "  --trace                   print every transfer: '> ' frame sent, '< ' answer,\n"
    "                            '>> ' data chunk written, '<< ' data chunk read\n"
    "  --json                    status, show, pointer show and profile list: print one\n"
    "                            JSON object (see README.md)\n"
    "  --force                   apply, set, macro, import, profile switch or encode on\n"
    "                            the folder and the mouse directly, not through the\n"
    "                            configurator running on the folder (both may talk to\n"
    "                            the mouse at once)\n"
    "  --help                    show this help\n"
    "  --version                 show the version\n"
    "  --dir and --virtual are older spellings of --data-dir and --virtual-mouse.\n"
    "\n"
    "Exit status: 0 done, 1 mouse not detected, 2 usage error or a value set, macro or import\n"
    "refuses (one line says what is accepted; nothing is written), 3 a file is missing or could\n"
    "not be read, used or saved (standard error names it), or a change was refused because\n"
    "the configurator runs on the folder but cannot be reached, or refused it, 4 the mouse is\n"
    "connected but its hidraw node cannot be opened (standard error names it and says how to\n"
    "get access).\n";

// Turns the window's multi-line messages into one stderr line each; the caption is dropped.
class StderrMessages : public Messages {
  public:
    // The window's messages keep their captions and lines; here each is one line of ours.
    void show(const std::string& text, const std::string& caption) override {
        // Trailing newlines and spaces are cut first, so no separator is left at the end.
        std::string t = text;
        while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
        // Each run of line breaks and spaces around them becomes one separator. It is a space
        // after '.' or ':', and "; " otherwise: "Saved.\n\nNext" gives "Saved. Next", while "a\n
        // b" gives "a; b".
        for (size_t at = 0; (at = t.find('\n', at)) != std::string::npos;) {
            size_t end = at;
            while (end < t.size() && (t[end] == '\n' || t[end] == ' ')) ++end;
            size_t start = at;
            while (start > 0 && t[start - 1] == ' ') --start;
            const bool stop = start > 0 && (t[start - 1] == '.' || t[start - 1] == ':');
            t.replace(start, end - start, stop ? " " : "; ");
            // Searching resumes right after the separator's first character, which is never a
            // newline.
            at = start + 1;
        }
        (void)caption;  // the window's title for it, which says nothing here
        std::cerr << "rx240ctl: " << t << std::endl;
    }
};

// The value of "--name=value" for any of the spellings given.
std::optional<std::string> valueOf(const std::string& arg,
                                   std::initializer_list<std::string_view> prefixes) {
    // The first prefix that matches wins; "--dir=" gives an empty string, not nullopt.
    for (std::string_view prefix : prefixes)
        if (arg.starts_with(prefix)) return arg.substr(prefix.size());
    return std::nullopt;
}

bool takes(const Command* command, unsigned what) {
    // No command named yet takes nothing.
    return command && (command->takes & what);
}

// The checks of the whole line, once every word has been read.
std::optional<std::string> lineProblem(const Command* command, const Options& opt,
                                       const std::string& name) {
    // A missing or unknown command lists the offered commands, those without NotOffered, joined by
    // ", ".
    if (!command) {
        std::string names;
        for (const Command* c : kCommands)
            if (!(c->takes & Takes::NotOffered))
                names += (names.empty() ? "" : ", ") + std::string(c->name);
        return (name.empty() ? std::string("no command given") : "unknown command " + name) +
               "; the commands are " + names + " (rx240ctl --help says more)";
    }
    // --encode is both needed by and allowed only with an Encode command, so a mismatch either way
    // is an error.
    if (opt.encode != takes(command, Takes::Encode))
        return opt.encode ? "--encode goes with the macros command" : "macros takes --encode";
    if (opt.force && !takes(command, Takes::Force))
        return "--force goes with apply, macros --encode, set, macro, import or profile";
    if (opt.json && !takes(command, Takes::Json))
        return "--json goes with status, show, pointer show or profile list";
    // The command's own check runs only after the global options have passed.
    if (command->check)
        if (std::string why = command->check(opt); !why.empty()) return why;
    return std::nullopt;
}

}  // namespace

std::span<const Command* const> commands() {
    return kCommands;
}

const Command* findCommand(std::string_view name) {
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                 [name](const Command* c) { return c->name == name; });
    return it == std::end(kCommands) ? nullptr : *it;
}

std::string usageText() {
    std::string text(kUsageHead);
    for (const Command* c : kCommands) text += c->usage;
    return text += kUsageTail;
}

Exit usageError(const std::string& why) {
    // One line: what is wrong and what is accepted; --help has the rest.
    std::cerr << "rx240ctl: " << why << std::endl;
    return Exit::Usage;
}

// A word is tried as a global option first, then as a command word, then as the command's name.
Invocation readArguments(const std::vector<std::string>& args) {
    Invocation result;
    Options& opt = result.options;
    std::string name;
    const Command* command = nullptr;
    // Clearing command tells run to end at once with exit.
    const auto stop = [&result](Exit exit) {
        result.command = nullptr;
        result.exit = exit;
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --help and --version act where they stand; the words after them are not read.
        if (a == "--help" || a == "-h") {
            std::cout << usageText();
            return stop(Exit::Done);
        }
        if (a == "--version") {
            std::cout << "rx240ctl " << RX_VERSION << std::endl;
            return stop(Exit::Done);
        }
        if (a == "--trace") {
            opt.trace = true;
        } else if (a == "--json" && !takes(command, Takes::JsonWord)) {
            opt.json = true;
        } else if (a == "--encode") {
            opt.encode = true;
        } else if (a == "--force") {
            opt.force = true;
        } else if (a == "--data-dir" || a == "--dir") {
            // The next word is taken as the folder even if it starts with '-'. Only a missing or
            // empty one is refused.
            if (++i >= args.size() || args[i].empty())
                return stop(usageError(a + " needs a folder"));
            opt.dir = args[i];
        } else if (const auto dir = valueOf(a, {"--data-dir=", "--dir="})) {
            if (dir->empty())
                return stop(usageError(a.substr(0, a.size() - 1) + " needs a folder"));
            opt.dir = *dir;
        } else if (a == "--virtual-mouse" || a == "--virtual") {
            // The bare spelling means sensor type 0.
            opt.virtualSensor = 0;
        } else if (const auto v = valueOf(a, {"--virtual-mouse=", "--virtual="})) {
            // Exactly one digit from 0 to 3 is accepted; "--virtual=12" and "--virtual=4" are
            // refused.
            if (v->size() != 1 || (*v)[0] < '0' || (*v)[0] > '3')
                return stop(usageError("the sensor type of " + a.substr(0, a.find('=')) +
                                       " is 0, 1, 2 or 3"));
            opt.virtualSensor = (*v)[0] - '0';
        } else if (takes(command, Takes::Words)) {
            opt.words.push_back(a);
        } else if (a.starts_with("-")) {
            return stop(usageError("unknown option " + a));
        } else if (name.empty()) {
            name = a;
            command = findCommand(name);
        } else {
            return stop(usageError("unexpected argument " + a));
        }
    }
    // Checked only after every word, so the options' order against the command does not matter.
    if (const auto why = lineProblem(command, opt, name)) return stop(usageError(*why));
    result.command = command;
    return result;
}

namespace {
void logLine(QtMsgType type, const QMessageLogContext&, const QString& message);
Exit runWithin(const Command& command, const Options& opt);
}  // namespace

Exit runCommand(const Command& command, const Options& opt) {
    // The previous handler is put back after the command, so only this run's Qt log lines are
    // filtered.
    const QtMessageHandler logged = qInstallMessageHandler(logLine);
    const Exit exit = runWithin(command, opt);
    qInstallMessageHandler(logged);
    return exit;
}

namespace {

Exit runWithin(const Command& command, const Options& opt) {
    keepCurrentProfileInStep();
    StderrMessages messages;
    // A NoMouse command gets no backend and a null link. Its folder recovery reports no error.
    if (command.takes & Takes::NoMouse) {
        const DataPaths paths =
            opt.dir ? DataPaths(QString::fromStdString(*opt.dir)) : DataPaths::forRunningProgram();
        recoverDataFolder(paths.folder());
        Context context{opt, paths, messages, nullptr, nullptr};
        return command.run(context);
    }
    std::unique_ptr<HidBackend> backend;
    VirtualMouse* vmouse = nullptr;
    // The backend owns the VirtualMouse; vmouse is a plain pointer into it, valid until runWithin
    // returns.
    if (opt.virtualSensor) {
        auto v = std::make_unique<VirtualMouse>(static_cast<uint8_t>(*opt.virtualSensor));
        vmouse = v.get();
        backend = std::move(v);
    } else {
        backend = HidrawBackend::forSystem();
    }
    // link is declared after backend, so it is destroyed before the backend it refers to.
    DeviceLink link(*backend, messages);
    if (opt.trace) link.setTrace([](std::string_view line) { std::cout << line << std::endl; });

    QString pathsProblem;
    // Only the default folder can report a problem. It is printed, and the command still runs.
    const DataPaths paths = opt.dir ? DataPaths(QString::fromStdString(*opt.dir))
                                    : DataPaths::forRunningProgram(&pathsProblem);
    if (!pathsProblem.isEmpty())
        std::cerr << "rx240ctl: the user's folder is not ready: " << pathsProblem.toStdString()
                  << std::endl;
    // A change that a crash cut short is finished or undone before anything is read.
    if (!(command.takes & Takes::BeforeRecovery)) {
        // A failed recovery is printed but does not stop the command; BeforeRecovery commands skip
        // recovery.
        if (QString error; !recoverDataFolder(paths.folder(), &error))
            std::cerr << "rx240ctl: " << error.toStdString() << std::endl;
    }
    Context context{opt, paths, messages, &link, vmouse};
    return command.run(context);
}

// Qt's log lines (a failed save logs what its message says too) are not rx240ctl's lines: what
// fails is said once, by the command, with its prefix; only what is grave gets through.
void logLine(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning lines are dropped.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << "rx240ctl: " << message.toStdString() << std::endl;
}

}  // namespace

Exit run(const std::vector<std::string>& args) {
    // Whatever is printed from here on, names and paths included, cannot drive the terminal.
    const TerminalText terminal;
    const Invocation invocation = readArguments(args);
    // A null command means --help, --version or a usage error already printed what it had to, and
    // exit says how it ended.
    if (!invocation.command) return invocation.exit;
    return runCommand(*invocation.command, invocation.options);
}

}  // namespace rx::ctl
