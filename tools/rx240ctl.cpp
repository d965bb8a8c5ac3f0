// rx240ctl: the command-line companion of the configurator, on the same core.
#include <unistd.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ctl_folder.h"
#include "ctl_json.h"
#include "ctl_macro.h"
#include "ctl_names.h"
#include "ctl_profile_file.h"
#include "ctl_set.h"
#include "device/apply.h"
#include "device/device_link.h"
#include "device/listener.h"
#include "device/notice_delivery.h"
#include "macros/macro_store.h"
#include "platform/hidraw_backend.h"
#include "profile/atomic_file.h"
#include "profile/config_file.h"
#include "profile/data_paths.h"
#include "profile/data_transaction.h"
#include "profile/folder_lock.h"
#include "profile/ini_file.h"
#include "profile/language.h"
#include "profile/str_ini.h"
#include "profile/ui_texts.h"
#include "profile_report.h"
#include "vmouse/virtual_mouse.h"

namespace {

using namespace rx::ctl;

// usageError prints this whole text after its reason on standard error, so every rejected command
// line shows the full help there. --help prints it to standard output and exits 0.
constexpr const char* kUsage =
    "Usage: rx240ctl [--virtual-mouse[=SENSOR]] [--trace] [--data-dir DIR] [--force] COMMAND\n"
    "\n"
    "Commands:\n"
    "  status [--json]  find the RX-240, run the handshake and print its sensor block\n"
    "  listen           print every notice of the mouse as it arrives, until interrupted\n"
    "  show [--json]    print the saved profile: config.bin, str.ini and record.ini\n"
    "  apply            write the saved profile to the mouse, then save config.bin and the\n"
    "                   button names of str.ini\n"
    "  macros --encode  rebuild the macros of config.bin from record.ini\n"
    "  complete LIST    the words shell completion offers, one a line: commands, set,\n"
    "                   functions, keys, media, windows, modifiers, effects, repeat,\n"
    "                   dpi-kinds, macros (those of record.ini)\n"
    "  set WHAT ... [--apply]\n"
    "                   change one setting with the configurator's rules and save it as apply\n"
    "                   saves; --apply also sends the whole profile to the mouse:\n"
    "    report-rate 125|250|500|1000\n"
    "    dpi N VALUE [--sensor T]   stage N (1-4) to a DPI value of the sensor's table (the\n"
    "                               connected mouse's sensor, else T, default 0)\n"
    "    dpi N --level L            stage N to level L (1-12 on sensor 0, else 1-8)\n"
    "    dpi N on|off               enable or disable a stage; one stays enabled\n"
    "    button K FUNCTION [ARGS] [--mode A|B]\n"
    "                   button K (1-7) in Mode A or B (default: the current mode). FUNCTION:\n"
    "                   left-click, right-click, mid-click, forward, backward, triple-click,\n"
    "                   rgb, off, shift, dpi plus|minus|loop, single-key KEY,\n"
    "                   combo-key [MODIFIER] KEY [KEY2], fire-key KEY [--speed 5-255]\n"
    "                   [--times 0-255], media NAME, windows NAME,\n"
    "                   macro NAME [--repeat count|until-key|while-held]\n"
    "    lighting off|standard|respiration|neon [PARAMETER]   e.g. 55%, 6S, 10S\n"
    "    colour N '#rrggbb' [on|off] | colour N on|off        loop colour N (1-8)\n"
    "    led STAGE BITS             LED bits of DPI stage 1-4: a list like 1,3, all or none\n"
    "  macro list       the macros of record.ini: number, name, events and loop count\n"
    "  macro show NAME  the events of a macro, one a line, as the macro page lists them\n"
    "  macro new|delete NAME [--apply]\n"
    "  macro loop NAME N [--apply]\n"
    "  macro import NAME FILE [--apply]\n"
    "                   add or delete a macro, set its loop count (1-65535) or take its\n"
    "                   events from FILE ('A   Dn', '50 ms', 'A   Up', one a line) as the\n"
    "                   macro page does; record.ini and config.bin saved, --apply as for set\n"
    "  export FILE [--sensor T]\n"
    "                   the whole profile as one JSON file (FILE - is standard output): the\n"
    "                   record's fields by name, the button names of the three languages and\n"
    "                   the macros; DPI values of the connected sensor, else T, else 0\n"
    "  import FILE [--apply]\n"
    "                   check a file written by export (or edited by hand) and, only when all\n"
    "                   of it is accepted, save it into the folder; --apply also sends it\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR            the folder of config.bin, str.ini and record.ini\n"
    "                            (default: the configurator's: beside this program when\n"
    "                            run from its build folder; installed, the user's\n"
    "                            $XDG_CONFIG_HOME/rx240, ~/.config/rx240 by default)\n"
    "  --virtual-mouse[=SENSOR]  use the built-in virtual RX-240 (sensor type 0-3, default 0)\n"
    "  --trace                   print every transfer: '> ' frame sent, '< ' answer,\n"
    "                            '>> ' data chunk written, '<< ' data chunk read\n"
    "  --json                    status and show: print one JSON object (see README.md)\n"
    "  --force                   apply, set, macro, import or encode even while the\n"
    "                            configurator runs on the folder (its next OK or Apply\n"
    "                            overwrites the change)\n"
    "  --help                    show this help\n"
    "  --version                 show the version\n"
    "  --dir and --virtual are older spellings of --data-dir and --virtual-mouse.\n"
    "\n"
    "Exit status: 0 done, 1 mouse not detected, 2 usage error or a value set, macro or import\n"
    "refuses (one line says what is accepted; nothing is written), 3 a file is missing or could\n"
    "not be read, used or saved (standard error names it), or apply, set, macro, import and\n"
    "macros --encode were refused because the configurator runs on the folder, 4 the mouse is\n"
    "connected but its hidraw node cannot be opened (standard error names it and says how to\n"
    "get access).\n";

// Filled by one pass over argv in main. Global options may come before or after the command word.
// Once the command is set, macro, export, import or complete, each later word that is not a global
// option goes to words rather than being refused.
struct Options {
    // Empty until the first word that is not an option; main refuses an empty command or one
    // missing from kCommands.
    std::string command;
    bool trace = false;
    bool encode = false;
    bool force = false;
    // Taken only while the command is not set; after set, the word --json is kept in words for
    // parseSet.
    bool json = false;
    // The words of set, macro, export, import and complete: all but the global options.
    std::vector<std::string> words;
    // When set, the virtual mouse replaces the hidraw backend. The value is its sensor type, 0-3;
    // a bare --virtual-mouse gives 0.
    std::optional<int> virtualSensor;
    // Left empty, DataPaths::forRunningProgram picks the folder. main refuses an empty value, so
    // this never holds an empty string.
    std::optional<std::string> dir;
};

// Turns the messages meant for the configurator's dialogs into one line on standard error, caption
// first. Every command but complete gets it; listen uses it only for the link, not for its profile
// load.
class StderrMessages : public rx::Messages {
  public:
    void show(const std::string& text, const std::string& caption) override {
        // Trailing newlines are dropped so std::endl ends the line exactly once: text "Saved\n\n"
        // with caption "Apply" prints "Apply: Saved".
        std::string t = text;
        while (!t.empty() && t.back() == '\n') t.pop_back();
        std::cerr << (caption.empty() ? "" : caption + ": ") << t << std::endl;
    }
};

// Drops every message. runListen loads the profile with it only to name DPI values in balloons, so
// a missing or broken config.bin prints nothing there.
struct QuietMessages : rx::Messages {
    void show(const std::string&, const std::string&) override {}
};

// The value of "--name=value" for any of the spellings given.
std::optional<std::string> valueOf(const std::string& arg,
                                   std::initializer_list<std::string_view> prefixes) {
    // The first matching spelling wins. An argument equal to the prefix alone yields an empty
    // string, which main reports as a missing value. For example, "--dir=/tmp/x" with
    // {"--data-dir=", "--dir="} gives "/tmp/x".
    for (std::string_view prefix : prefixes)
        if (arg.starts_with(prefix)) return arg.substr(prefix.size());
    return std::nullopt;
}

// Returns 2, the usage-error exit status, so callers can return its result directly.
int usageError(const std::string& why) {
    std::cerr << "rx240ctl: " << why << "\n\n" << kUsage;
    return 2;
}

// What the configurator would show in its balloon; the record names the DPI stages' values.
struct NoticePrinter {
    // The language comes from the system language id, chosen once when the printer is made.
    const rx::UiTexts texts{rx::languageForId(rx::systemLanguageId())};
    // Copied in runListen from the state LoadConfig filled, before the printer is handed to the
    // link and the delivery.
    rx::ProfileRecord record;
    // Only read for the current sensor type; when it is null, balloons use sensor type 0.
    const rx::DeviceLink* link = nullptr;

    // Each notice prints its code and value; a balloon text is appended only when balloonForNotice
    // returns one for this code and value.
    void operator()(int code, int value) const {
        const auto balloon =
            rx::balloonForNotice(code, value, texts, record, link ? link->currentSensorType() : 0);
        std::cout << "notice " << code << " value " << value;
        if (balloon) std::cout << ": " << balloon->text;
        std::cout << std::endl;
    }
};

// A pipe that carries SIGINT and SIGTERM from the handler into Qt's event loop. Both ends stay -1
// until runListen creates it.
int sigintPipe[2] = {-1, -1};

// The handler only calls write(2), one of the calls POSIX allows inside a signal handler. The
// byte's value does not matter; its arrival makes the read end readable for the QSocketNotifier.
// The count returned is discarded.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(sigintPipe[1], &c, 1);
}

// Indented JSON, flushed without an added line end, since the indented form already ends its last
// line.
void printJson(const QJsonObject& object) {
    std::cout << QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString() << std::flush;
}

// The status command never touches the data folder. It exits 0 after printing the sensor block.
// When discovery or the handshake fails, it prints a not-connected answer and returns what
// notConnected gives.
int runStatus(rx::DeviceLink& link, bool json) {
    // The handshake and the read as one sequence: no other program's commands between them.
    const rx::DeviceLink::Sequence sequence(link);
    if (!link.discover() || !link.handshake()) {
        if (json)
            printJson(rx::ctl::statusJson(false, false, {}));
        else
            std::cout << "connected: no" << std::endl;
        // The exit status for a missing or unopenable mouse is left to notConnected.
        return notConnected(link);
    }
    // Read only after a successful handshake, still inside the same sequence.
    const rx::SensorBlock s = link.readSensorBlock();
    if (json) {
        printJson(rx::ctl::statusJson(true, link.scrambled(), s));
        return 0;
    }
    // The scrambled flag is printed along with the connection state; the sensor block follows in
    // hex for the two option bytes.
    std::printf("connected: yes\nscrambled: %s\n", link.scrambled() ? "yes" : "no");
    std::printf("sensor block: type %u, rate %u, option 1 0x%02x, option 2 0x%02x\n", s.sensorType,
                s.rate, s.option1, s.option2);
    return 0;
}

// Runs until SIGINT or SIGTERM. It loads the profile quietly so balloons can name DPI values,
// connects, and refreshes the sensor block before the listener starts. A Listener then feeds
// notices through NoticeDelivery to the printer while app.exec() runs.
int runListen(QCoreApplication& app, rx::DeviceLink& link, rx::VirtualMouse* vmouse,
              const rx::DataPaths& paths) {
    NoticePrinter printer;
    printer.link = &link;
    QuietMessages quiet;
    rx::ProfileState state;
    // The result is ignored and QuietMessages drops any complaint, so listen goes on with whatever
    // record LoadConfig left in state.
    rx::LoadConfig(paths.folder(), state, quiet);
    printer.record = state.record;
    link.setNoticeHandler(printer);
    // A non-zero status from connect becomes the exit status. It is returned before the listener
    // or the signal handling exist.
    if (const int status = connect(link)) return status;
    link.refreshSensorBlock();
    rx::NoticeDelivery delivery(printer);
    rx::Listener listener(link, delivery);
    listener.start();

    // If pipe fails, no handlers are installed, and SIGINT and SIGTERM keep their default action
    // of ending the process.
    if (::pipe(sigintPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    // The read end turning readable means a signal arrived. quit makes app.exec() below return so
    // the listener can be stopped.
    QSocketNotifier interrupted(sigintPipe[0], QSocketNotifier::Read);
    QObject::connect(&interrupted, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    // The virtual mouse has no hand on it: press its buttons once each so there is something to
    // see.
    QTimer presses;
    // Counts the presses sent. Once it reaches the script's size, the timer keeps firing but sends
    // nothing more.
    int step = 0;
    if (vmouse) {
        std::cout << "virtual RX-240: pressing its buttons once a second" << std::endl;
        // Eight code and value pairs, sent in order one a second: DPI stage, report rate, key
        // matrix and macro notices, ending back on stage 1.
        const std::vector<std::pair<uint8_t, uint8_t>> script = {
            {rx::kNoticeDpiStage, 2},   {rx::kNoticeDpiStage, 3}, {rx::kNoticeReportRate, 2},
            {rx::kNoticeKeyMatrix, 2},  {rx::kNoticeMacro, 3},    {rx::kNoticeKeyMatrix, 1},
            {rx::kNoticeReportRate, 1}, {rx::kNoticeDpiStage, 1}};
        QObject::connect(&presses, &QTimer::timeout, [vmouse, script, &step] {
            if (step < static_cast<int>(script.size())) {
                vmouse->sendNotice(script[step].first, script[step].second);
                ++step;
            }
        });
        presses.start(1000);
    }
    std::cout << "listening for notices; Ctrl+C ends" << std::endl;
    // Returns only once the signal notifier has called quit.
    app.exec();
    // The listener is stopped after the event loop ends, and before the printer and link it uses
    // go out of scope.
    listener.stop();
    return 0;
}

// Exits 3 when config.bin is unusable. It also exits 3, after printing the JSON, when str.ini's
// captions or record.ini's macro names could not be read. Those problems go to standard error, so
// standard output holds only the JSON object.
int runShowJson(rx::DeviceLink& link, const rx::DataPaths& paths, rx::Messages& messages) {
    // The connected mouse's sensor type when sensorTypeOf finds one, else 0; show works without a
    // mouse.
    const int sensorType = sensorTypeOf(link, 0);
    rx::ProfileState state;
    if (!configUsable(rx::LoadConfig(paths.folder(), state, messages), paths,
                      "there is no profile to show"))
        return 3;
    const rx::Language language = userLanguage();
    QString captionsError, macrosError;
    const rx::ButtonCaptions captions =
        rx::StrIni(paths.strIni(), language).readCaptions(&captionsError);
    const QStringList macros = macroNames(paths, language, &macrosError);
    printJson(rx::ctl::profileJson(state.record, captions, sensorType, macros));
    // Both problems are printed, not just the first one found.
    for (const QString& problem : {captionsError, macrosError})
        if (!problem.isEmpty()) std::cerr << "rx240ctl: " << problem.toStdString() << std::endl;
    return captionsError.isEmpty() && macrosError.isEmpty() ? 0 : 3;
}

// The text report is printed before configUsable is checked, so whatever describeProfile produced
// still appears when the exit status is 3. Unreadable side files are listed afterwards on standard
// error.
int runShow(rx::DeviceLink& link, const rx::DataPaths& paths, rx::Messages& messages, bool json) {
    if (json) return runShowJson(link, paths, messages);
    // The DPI texts depend on the sensor: ask the mouse when there is one.
    const int sensorType = sensorTypeOf(link, 0);
    const rx::ProfileReport report =
        rx::describeProfile(paths, sensorType, userLanguage(), messages);
    std::cout << report.text << std::flush;
    if (!configUsable(report.config, paths, "there is no profile to show")) return 3;
    for (const std::string& problem : report.unreadable)
        std::cerr << "rx240ctl: " << problem << std::endl;
    return report.unreadable.empty() ? 0 : 3;
}

// The order is: configurator check, folder lock, load config.bin, decide the str.ini captions, and
// only then connect. Any failure before connect exits 3 without the mouse being touched.
int runApply(rx::DeviceLink& link, const rx::DataPaths& paths, rx::Messages& messages, bool force) {
    if (!configuratorAllows(paths, force)) return 3;
    // The folder is held while waiting for the mouse; never the other way round, as Apply
    // saves only after it has let go of the mouse.
    const rx::FolderLock folderLock(paths.folder());
    if (!lockFolder(folderLock)) return 3;
    // Added to every failure message before connect, telling the user that the mouse is unchanged.
    constexpr const char* kNothingSent = "nothing was sent to the mouse";
    rx::ProfileState state;
    if (!configUsable(rx::LoadConfig(paths.folder(), state, messages), paths, kNothingSent))
        return 3;
    const rx::Language language = userLanguage();
    const rx::StrIni strIni(paths.strIni(), language);
    const std::optional<rx::ButtonCaptions> captions =
        captionsToSave(strIni, language, state, kNothingSent);
    if (!captions) return 3;
    if (const int status = connect(link)) return status;
    // sendProfile's status is the exit status; it both writes the mouse and saves the folder.
    return sendProfile(link, paths, state, strIni, *captions, messages);
}

// Never connects to the mouse. It rebuilds the macro slots of config.bin from record.ini and saves
// as the configurator's OK does. It exits 3 when a macro does not fit, even though the save has
// already happened.
int runEncodeMacros(const rx::DataPaths& paths, rx::Messages& messages, bool force) {
    if (!configuratorAllows(paths, force)) return 3;
    const rx::FolderLock folderLock(paths.folder());
    if (!lockFolder(folderLock)) return 3;
    constexpr const char* kNothingEncoded = "no macros were encoded";
    rx::ProfileState state;
    if (!configUsable(rx::LoadConfig(paths.folder(), state, messages), paths, kNothingEncoded))
        return 3;
    const rx::Language language = userLanguage();
    // An unusable record.ini would read as no macros at all.
    rx::IniDocument macros;
    QString error;
    // The legacy encoding of record.ini follows the user's language.
    if (!rx::IniFile(paths.recordIni(), rx::legacyEncodingFor(language)).load(&macros, &error)) {
        std::cerr << "rx240ctl: " << error.toStdString() << "; " << kNothingEncoded << "."
                  << std::endl;
        return 3;
    }
    const rx::StrIni strIni(paths.strIni(), language);
    const std::optional<rx::ButtonCaptions> captions =
        captionsToSave(strIni, language, state, kNothingEncoded);
    if (!captions) return 3;
    const rx::UiTexts texts(language);
    rx::MacroStore store(paths.recordIni(), state.record, texts, messages);
    // False when at least one macro did not fit. The save below runs either way, leaving those
    // slots as they were.
    const bool allFit = store.encodeAllSlots();
    // A non-zero status means the save failed; the success line is not printed.
    if (const int status = saveAsOk(paths, state, strIni, *captions, kNothingEncoded, messages))
        return status;
    std::cout << "macros encoded into " << paths.configBin().toStdString() << std::endl;
    if (allFit) return 0;
    std::cerr << "rx240ctl: " << paths.recordIni().toStdString()
              << ": the macros named above do not fit the mouse; their slots in config.bin were "
                 "left as they were."
              << std::endl;
    return 3;
}

// Parsing and value checks run before the configurator check and the lock, so a malformed request
// exits through refused with the folder untouched.
int runSet(rx::DeviceLink& link, const rx::DataPaths& paths, rx::Messages& messages, bool force,
           const std::vector<std::string>& args) {
    std::string error;
    const std::optional<rx::ctl::SetRequest> request = rx::ctl::parseSet(args, error);
    if (!request) return refused(error);
    const std::optional<int> sensorOption = rx::ctl::sensorOption(*request, error);
    if (!sensorOption) return refused(error);
    if (!configuratorAllows(paths, force)) return 3;
    const rx::FolderLock folderLock(paths.folder());
    if (!lockFolder(folderLock)) return 3;
    // The message on failure depends on --apply: with it, the promise is about the mouse; without
    // it, about the folder.
    const char* nothingDone =
        request->apply ? "nothing was sent to the mouse" : "nothing was saved";
    rx::ProfileState state;
    if (!configUsable(rx::LoadConfig(paths.folder(), state, messages), paths, nothingDone))
        return 3;
    const rx::Language language = userLanguage();
    const rx::StrIni strIni(paths.strIni(), language);
    std::optional<rx::ButtonCaptions> captions =
        captionsToSave(strIni, language, state, nothingDone);
    if (!captions) return 3;
    // Only a DPI value needs the mouse before the edit; it is read, not written, so that a
    // refused value leaves the mouse as it was.
    int sensorType = *sensorOption;
    bool connected = false;
    // With --apply, the mouse is connected here and its block read, and that connection is reused
    // below. Without --apply, sensorTypeOf asks a present mouse and otherwise keeps the --sensor
    // value.
    if (rx::ctl::needsSensorType(*request)) {
        if (request->apply) {
            if (const int status = connect(link)) return status;
            connected = true;
            sensorType = link.readSensorBlock().sensorType;
        } else {
            sensorType = sensorTypeOf(link, sensorType);
        }
    }
    // Read only when the request names a macro, such as "button 3 macro NAME". An unreadable
    // record.ini then refuses with exit 3 instead of treating the list as empty.
    QStringList macros;
    if (rx::ctl::needsMacroNames(*request)) {
        QString macrosError;
        macros = macroNames(paths, language, &macrosError);
        if (!macrosError.isEmpty()) {
            std::cerr << "rx240ctl: " << macrosError.toStdString() << "; " << nothingDone << "."
                      << std::endl;
            return 3;
        }
    }
    const rx::UiTexts texts(language);
    rx::ctl::SetTarget target{state.record, *captions, texts, sensorType, macros};
    // applySet returns an empty string on success. Otherwise its text says what is accepted, and
    // nothing has been saved or sent yet.
    if (const std::string why = rx::ctl::applySet(*request, target); !why.empty())
        return refused(why);

    if (request->apply) {
        // connect runs at most once; it is skipped when the DPI path above already connected.
        if (!connected) {
            if (const int status = connect(link)) return status;
        }
        return sendProfile(link, paths, state, strIni, *captions, messages);
    }
    // Without --apply, the change is saved the way the configurator's OK saves it.
    if (const int status = saveAsOk(paths, state, strIni, *captions, nothingDone, messages))
        return status;
    std::cout << "saved " << paths.configBin().toStdString() << std::endl;
    return 0;
}

// The words the shell completion offers, one a line. Lists whose words come from files (the
// macro names) read the data folder; a folder that cannot be read gives none.
int printCompletions(const std::string& list, const rx::DataPaths& paths) {
    // Prints each word of one of the rx::ctl tables on its own line; the first three lists are
    // spelled out inline instead.
    auto print = [](std::span<const std::string_view> words) {
        for (std::string_view w : words) std::cout << w << '\n';
    };
    if (list == "commands") {
        for (const char* c :
             {"status", "listen", "show", "apply", "macros", "set", "macro", "export", "import"})
            std::cout << c << '\n';
    } else if (list == "macro-commands") {
        for (const char* c : {"list", "show", "new", "delete", "loop", "import"})
            std::cout << c << '\n';
    } else if (list == "set") {
        for (const char* c : {"report-rate", "dpi", "button", "lighting", "colour", "led"})
            std::cout << c << '\n';
    } else if (list == "functions") {
        print(rx::ctl::functionWords());
    } else if (list == "keys") {
        for (const rx::KeyNameUsage& k : rx::KeyNameTable()) std::cout << k.name << '\n';
    } else if (list == "media") {
        print(rx::ctl::mediaNames());
    } else if (list == "windows") {
        print(rx::ctl::windowsNames());
    } else if (list == "modifiers") {
        print(rx::ctl::modifierNames());
    } else if (list == "effects") {
        print(rx::ctl::effectWords());
    } else if (list == "repeat") {
        print(rx::ctl::repeatWords());
    } else if (list == "dpi-kinds") {
        print(rx::ctl::dpiKindWords());
    } else if (list == "macros") {
        // A name with control characters is left out: raw it would reach the terminal through
        // the shell's menu, and escaped it would name no macro once the shell inserts it.
        QString error;
        for (const QString& name : macroNames(paths, userLanguage(), &error))
            if (const std::string word = name.toStdString(); printable(name) == word)
                std::cout << word << '\n';
    } else {
        // An unknown list name is a usage error, exit 2.
        return usageError(
            "complete knows commands, set, macro-commands, functions, keys, media, windows, "
            "modifiers, effects, repeat, dpi-kinds and macros");
    }
    std::cout << std::flush;
    return 0;
}

}  // namespace

// Works in two phases. One pass over the arguments fills Options, then the command is checked
// against its options. complete is served before Qt or any device exists, status before the data
// folder is recovered, and every other command after recovery.
int main(int argc, char** argv) {
    Options opt;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--version") {
            std::cout << "rx240ctl " << RX_VERSION << std::endl;
            return 0;
        }
        if (a == "--trace") {
            opt.trace = true;
        } else if (a == "--json" && opt.command != "set") {
            opt.json = true;
        } else if (a == "--encode") {
            opt.encode = true;
        } else if (a == "--force") {
            opt.force = true;
        } else if (a == "--data-dir" || a == "--dir") {
            // Takes the next argument as the folder; a missing or empty one is a usage error.
            if (++i >= args.size() || args[i].empty()) return usageError(a + " needs a folder");
            opt.dir = args[i];
        } else if (const auto dir = valueOf(a, {"--data-dir=", "--dir="})) {
            // The option is named without its '=': an empty "--dir=" reports "--dir needs a
            // folder".
            if (dir->empty()) return usageError(a.substr(0, a.size() - 1) + " needs a folder");
            opt.dir = *dir;
        } else if (a == "--virtual-mouse" || a == "--virtual") {
            opt.virtualSensor = 0;
        } else if (const auto v = valueOf(a, {"--virtual-mouse=", "--virtual="})) {
            // Exactly one digit from 0 to 3; "--virtual=12" or "--virtual=x" exit 2.
            if (v->size() != 1 || (*v)[0] < '0' || (*v)[0] > '3')
                return usageError("the sensor type of " + a.substr(0, a.find('=')) +
                                  " is 0, 1, 2 or 3");
            opt.virtualSensor = (*v)[0] - '0';
        } else if (opt.command == "set" || opt.command == "complete" || opt.command == "macro" ||
                   opt.command == "export" || opt.command == "import") {
            // Its words and options are its own.
            opt.words.push_back(a);
        } else if (a.rfind("-", 0) == 0) {
            // Checked after the words branch, so "export -" keeps "-" as its file name (standard
            // output), while a stray dash word elsewhere is refused.
            return usageError("unknown option " + a);
        } else if (opt.command.empty()) {
            // The first word that is not an option becomes the command; a second such word is
            // refused below.
            opt.command = a;
        } else {
            return usageError("unexpected argument " + a);
        }
    }
    // complete is a valid command here, unlike in the commands list that completion prints.
    static const char* const kCommands[] = {"status", "listen", "show",   "apply",  "macros",
                                            "set",    "macro",  "export", "import", "complete"};
    if (std::find(std::begin(kCommands), std::end(kCommands), opt.command) == std::end(kCommands))
        return usageError(opt.command.empty() ? "no command given"
                                              : "unknown command " + opt.command);
    // --encode and macros must come together; either one without the other exits 2.
    if (opt.encode != (opt.command == "macros"))
        return usageError(opt.encode ? "--encode goes with the macros command"
                                     : "macros takes --encode");
    if (opt.force && opt.command != "apply" && opt.command != "macros" && opt.command != "set" &&
        opt.command != "macro" && opt.command != "import")
        return usageError("--force goes with apply, macros --encode, set, macro or import");
    // --json after set never sets opt.json, so this check only sees it with other commands.
    if (opt.json && opt.command != "status" && opt.command != "show")
        return usageError("--json goes with status or show");
    if (opt.command == "set" && opt.words.empty()) return usageError("set needs what to set");
    // Handled before QCoreApplication, the backend and the link exist, so shell completion never
    // opens the mouse.
    if (opt.command == "complete") {
        if (opt.words.size() != 1) return usageError("complete takes one list name");
        const rx::DataPaths paths = opt.dir ? rx::DataPaths(QString::fromStdString(*opt.dir))
                                            : rx::DataPaths::forRunningProgram();
        // Recovery runs first but its error is ignored; a folder it cannot fix simply yields no
        // macro names.
        rx::recoverDataFolder(paths.folder());
        return printCompletions(opt.words[0], paths);
    }

    // Needed by runListen, whose QSocketNotifier and QTimer run in app.exec().
    QCoreApplication app(argc, argv);
    StderrMessages messages;
    std::unique_ptr<rx::HidBackend> backend;
    rx::VirtualMouse* vmouse = nullptr;
    if (opt.virtualSensor) {
        // backend owns the virtual mouse. vmouse is a non-owning pointer for runListen's scripted
        // presses, valid while backend lives.
        auto v = std::make_unique<rx::VirtualMouse>(static_cast<uint8_t>(*opt.virtualSensor));
        vmouse = v.get();
        backend = std::move(v);
    } else {
        backend = rx::HidrawBackend::forSystem();
    }
    // backend is declared first, so it is destroyed after the link that holds a reference to it.
    rx::DeviceLink link(*backend, messages);
    // Trace lines go to standard output, mixed in order with each command's own output.
    if (opt.trace) link.setTrace([](std::string_view line) { std::cout << line << std::endl; });

    QString pathsProblem;
    // --data-dir is used as given. Otherwise forRunningProgram chooses the folder and may report a
    // problem, which is printed but does not stop the command.
    const rx::DataPaths paths = opt.dir ? rx::DataPaths(QString::fromStdString(*opt.dir))
                                        : rx::DataPaths::forRunningProgram(&pathsProblem);
    if (!pathsProblem.isEmpty())
        std::cerr << "rx240ctl: the user's folder is not ready: " << pathsProblem.toStdString()
                  << std::endl;
    // status needs no folder, so it returns before recovery.
    if (opt.command == "status") return runStatus(link, opt.json);
    // A change that a crash cut short is finished or undone before anything is read.
    if (QString error; !rx::recoverDataFolder(paths.folder(), &error))
        std::cerr << "rx240ctl: " << error.toStdString() << std::endl;
    if (opt.command == "show") return runShow(link, paths, messages, opt.json);
    if (opt.command == "set") return runSet(link, paths, messages, opt.force, opt.words);
    if (opt.command == "macro") return runMacro(link, paths, messages, opt.force, opt.words);
    if (opt.command == "export") return runExport(link, paths, messages, opt.words);
    if (opt.command == "import") return runImport(link, paths, messages, opt.force, opt.words);
    if (opt.command == "apply") return runApply(link, paths, messages, opt.force);
    if (opt.command == "macros") return runEncodeMacros(paths, messages, opt.force);
    // listen is the only command left once the checks above have passed.
    return runListen(app, link, vmouse, paths);
}
