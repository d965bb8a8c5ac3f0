/*
 * Implements the macro subcommands. runMacro parses the words into a Request and checks how many
 * words each subcommand takes. list and show only read record.ini, plus config.bin for loop
 * counts. new, delete, loop and import go to runChange, which first makes the checks that need no
 * files. It then takes the folder's transaction lock and loads config.bin, the captions and
 * record.ini before any edit. The edit goes through MacroStore, or straight to record.ini for
 * sections beyond the bindable slots. The result is then handed to the configurator, sent to the
 * mouse, or saved.
 */
#include <QFile>
#include <QStringList>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cli/folder_steps.h"
#include "cli/macro_events.h"
#include "device/device_link.h"
#include "macros/macro_codec.h"
#include "macros/macro_store.h"
#include "platform/messages.h"
#include "profile/atomic_file.h"
#include "profile/data_transaction.h"
#include "profile/function_names.h"
#include "profile/ini_file.h"
#include "profile/ui_texts.h"
#include "profile/validators.h"

namespace rx::ctl {

namespace {

constexpr const char* kUsage =
    "usage: rx240ctl macro list | show NAME | new NAME | delete NAME | loop NAME N | "
    "import NAME FILE, the last four with --apply to send the profile too";

// A macro holds 126 bytes of events; a file anywhere near this is no macro file.
constexpr qint64 kMaxMacroFileBytes = 1024 * 1024;

// Only sections whose index is below this have a slot in the record; later ones are listed with
// "-" and cannot take a loop count.
constexpr int kBindable = ProfileRecord::kMacroSlots;

struct Request {
    std::string command;
    std::vector<std::string> args;  // the words after the subcommand
    bool apply = false;
};

// Every usage refusal carries its own reason followed by the full usage line.
Exit usage(const std::string& why) {
    return refused(why + "; " + kUsage);
}

std::string text(const QString& s) {
    return s.toStdString();
}

// The store speaks to a message box: here each message is one line, prefixed as ours are.
class StoreMessages : public Messages {
  public:
    explicit StoreMessages(Messages& to) : to_(to) {}
    void show(const std::string& message, const std::string&) override {
        QString line = QString::fromStdString(message).trimmed();
        line.replace(QLatin1Char('\n'), QStringLiteral("; "));
        to_.show(text(line), "rx240ctl");
    }

  private:
    Messages& to_;
};

// Section names compare as record.ini compares them.
int indexOf(const QStringList& sections, const QString& name) {
    const QString key = MacroNameKey(name);
    for (qsizetype i = 0; i < sections.size(); ++i)
        if (MacroNameKey(sections[i]) == key) return int(i);
    return -1;
}

// The refusal lists the macros that do exist, or says there are none.
Exit unknownMacro(const DataPaths& paths, const QString& name, const QStringList& sections) {
    std::string which = sections.isEmpty()
                            ? std::string("it holds none")
                            : "it holds " + printable(sections.join(QStringLiteral(", ")));
    return refused("there is no macro '" + shown(name) + "' in " + text(paths.recordIni()) + "; " +
                   which);
}

// The loop counts as config.bin holds them, read without LoadConfig: reading commands never
// replace an unusable file.
std::optional<ProfileRecord> savedRecord(const DataPaths& paths, std::string& problem) {
    // config.bin must be exactly kConfigFileSize bytes; otherwise problem says why and no record
    // is returned.
    const FileReadResult read = readRegularFile(paths.configBin(), kMaxConfigReadBytes);
    const std::string path = text(paths.configBin());
    if (read.status == FileReadStatus::Missing) {
        problem = path + " is missing";
    } else if (read.status != FileReadStatus::Ok) {
        problem = text(read.error);
    } else if (read.bytes.size() != kConfigFileSize) {
        problem = path + " is unusable (" + std::to_string(read.bytes.size()) + " bytes, not " +
                  std::to_string(kConfigFileSize) + ")";
    } else {
        ProfileRecord record;
        // The record starts one byte into the file; copying kSize bytes from there needs
        // kConfigFileSize to be at least kSize + 1.
        std::memcpy(record.data(), read.bytes.constData() + 1, ProfileRecord::kSize);
        return record;
    }
    return std::nullopt;
}

bool loadMacros(const DataPaths& paths, Language language, IniDocument& doc,
                const char* nothingDone) {
    QString error;
    // record.ini is read in the legacy encoding of the given language; on failure the error is
    // printed with the caller's nothing-done ending.
    if (IniFile(paths.recordIni(), legacyEncodingFor(language)).load(&doc, &error)) return true;
    std::cerr << "rx240ctl: " << text(error) << "; " << nothingDone << "." << std::endl;
    return false;
}

Exit runList(const DataPaths& paths) {
    IniDocument doc;
    if (!loadMacros(paths, userLanguage(), doc, "no macros are listed")) return Exit::Failed;
    const QStringList sections = doc.sectionNames();
    std::string problem;
    std::optional<ProfileRecord> record;
    // config.bin is read only when there is a macro to show a loop count for.
    if (!sections.isEmpty()) record = savedRecord(paths, problem);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        // Sections are numbered 1 to kBindable, and any later ones print "-".
        std::cout << (i < kBindable ? std::to_string(i + 1) : std::string("-")) << "  "
                  << printable(sections[i]) << "  ("
                  << eventsText(MacroStore::readEntries(doc, sections[i]));
        if (i >= kBindable)
            std::cout << ", not bindable: only the first " << kBindable << " are";
        else if (record)
            std::cout << ", loop " << macroLoopCount(std::as_const(*record).macroSlot(int(i)));
        std::cout << ")\n";
    }
    std::cout << std::flush;
    // A config.bin problem still lets the names and events print, but the exit is Failed.
    if (problem.empty()) return Exit::Done;
    std::cerr << "rx240ctl: " << problem << "; the loop counts are not shown." << std::endl;
    return Exit::Failed;
}

Exit runShowMacro(const DataPaths& paths, const QString& name) {
    IniDocument doc;
    if (!loadMacros(paths, userLanguage(), doc, "nothing is shown")) return Exit::Failed;
    const QStringList sections = doc.sectionNames();
    const int index = indexOf(sections, name);
    if (index < 0) return unknownMacro(paths, name, sections);
    // Ordinary events print as they are, so that show's output imports as it stands.
    for (const QString& entry : MacroStore::readEntries(doc, sections[index]))
        std::cout << printable(entry) << '\n';
    std::cout << std::flush;
    return Exit::Done;
}

constexpr const char* kKeysAccepted =
    "keys are those 'rx240ctl complete keys' lists, mouse buttons L-Button, R-Button and M-Button";

// One line of a macro file as the event list shows it, or why it is none.
std::optional<QString> entryOf(const QString& line, std::string& why) {
    // ParseMacroLine fills entry even on failure, so an unknown key can be quoted back as the user
    // wrote it.
    QString entry;
    switch (ParseMacroLine(line, entry)) {
        case MacroEntryProblem::None:
            return entry;
        case MacroEntryProblem::UnknownKey:
            why = "'" + shown(entry) + "' is no key name; " + kKeysAccepted;
            break;
        case MacroEntryProblem::DelayOutOfRange:
            why = "a delay is 0 to " + std::to_string(kMacroDelayMaxMs) + " ms";
            break;
        case MacroEntryProblem::NotAnEntry:
        // Both problems get the same message describing the three line forms.
        case MacroEntryProblem::NotAsWritten:
            why = "a line is 'KEY Dn' (press), 'KEY Up' (release) or 'N ms' (delay, N 0 to " +
                  std::to_string(kMacroDelayMaxMs) + "); " + kKeysAccepted;
            break;
    }
    return std::nullopt;
}

// The events of a macro file; status Usage for a line that is none, Failed for a file not read.
std::optional<QStringList> readMacroFile(const std::string& file, Exit& status) {
    const QString path = QFile::decodeName(file.c_str());
    const FileReadResult read = readRegularFile(path, kMaxMacroFileBytes);
    if (read.status != FileReadStatus::Ok) {
        std::cerr << "rx240ctl: "
                  << (read.status == FileReadStatus::Missing ? file + " does not exist"
                                                             : text(read.error))
                  << "; nothing was saved." << std::endl;
        status = Exit::Failed;
        return std::nullopt;
    }
    // Line numbers count blank lines too, so a bad third line is reported as ":3" even if the
    // first two are empty.
    const QStringList lines = QString::fromUtf8(read.bytes).split(QLatin1Char('\n'));
    QStringList entries;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();  // a CR LF file's CR included
        if (line.isEmpty()) continue;
        std::string why;
        const std::optional<QString> entry = entryOf(line, why);
        if (!entry) {
            status = refused(file + ":" + std::to_string(i + 1) + ": '" + shown(line) +
                             "': " + why + "; nothing was saved");
            return std::nullopt;
        }
        entries.append(*entry);
    }
    // The byte budget is checked only after every line has parsed, against the events' encoded
    // size rather than their count of lines.
    if (const size_t bytes = MacroEventBytes(entries); bytes > kMacroEventBytes) {
        status =
            refused(file + ": the events need " + std::to_string(bytes) + " bytes, a macro holds " +
                    std::to_string(kMacroEventBytes) + "; nothing was saved");
        return std::nullopt;
    }
    return entries;
}

// New's rules, checked before the store is asked so that a refusal is one line of ours.
std::string newNameProblem(const QString& name, const QStringList& sections) {
    switch (CheckNewMacroName(name, sections)) {
        case MacroNameProblem::None:
            return {};
        case MacroNameProblem::Blank:
            return "a macro name cannot be blank";
        case MacroNameProblem::TooLong:
            return "the macro name '" + shown(name) +
                   "' is too long: " + std::to_string(kMacroNameMaxLength) + " characters at most";
        case MacroNameProblem::NotStorable:
            return "the macro name '" + shown(name) +
                   "' cannot be stored: no [ or ], no line break or other control character, no "
                   "; or # first, no blank first or last";
        case MacroNameProblem::TooMany:
            return "Macro numbers up to 12. Delete one before adding '" + shown(name) + "'.";
        case MacroNameProblem::Exists:
            // The existing macro is named as record.ini spells it, which can differ from the typed
            // name in whatever MacroNameKey ignores.
            return "there is a macro '" + text(sections[indexOf(sections, name)]) + "' already";
    }
    return {};
}

Exit runChange(DeviceLink& link, const DataPaths& paths, Messages& messages, bool force,
               const Request& request) {
    const std::string& command = request.command;
    const QString name = QString::fromStdString(request.args[0]);
    // What needs no files first.
    std::optional<uint16_t> loop;
    if (command == "loop") {
        // Checked before any file is touched, so a bad count refuses without taking the lock.
        loop = ParseLoopCount(request.args[1]);
        if (!loop)
            return refused("the loop count is a number from 1 to 65535, not '" + request.args[1] +
                           "'");
    }
    QStringList entries;
    if (command == "import") {
        Exit status = Exit::Done;
        // The macro file is read and checked in full before the lock, so a bad line stops the
        // command with nothing locked.
        const std::optional<QStringList> read = readMacroFile(request.args[1], status);
        if (!read) return status;
        entries = *read;
    }
    const Route route = routeOf(paths, force);
    if (route.refused) return Exit::Failed;
    // record.ini and config.bin change together or not at all.
    std::optional<DataTransaction> change(std::in_place, paths.folder());
    DataTransaction& tx = *change;
    if (!tx.locked()) return refusedLock(tx);
    const char* nothingDone =
        request.apply ? "nothing was saved or sent to the mouse" : "nothing was saved";
    ProfileState state;
    // Loading from the folder happens after the lock is taken, so no other change can interleave
    // with it.
    if (!configUsable(LoadConfig(paths.folder(), state, messages), paths, nothingDone))
        return Exit::Failed;
    const Language language = userLanguage();
    const StrIni strIni(paths.strIni(), language);
    const std::optional<ButtonCaptions> captions =
        captionsToSave(strIni, language, state, nothingDone);
    if (!captions) return Exit::Failed;
    IniDocument doc;
    if (!loadMacros(paths, language, doc, nothingDone)) return Exit::Failed;
    const QStringList sections = doc.sectionNames();
    const int index = indexOf(sections, name);

    // import to a name that does not exist creates it: "macro import Fire f.txt" without a Fire
    // section adds one, under new's rules.
    const bool creates = command == "new" || (command == "import" && index < 0);
    if (creates) {
        if (const std::string why = newNameProblem(name, sections); !why.empty())
            return refused(why);
    } else if (index < 0) {
        return unknownMacro(paths, name, sections);
    }
    // Only sections below kBindable have a slot in the record, so only they can take a loop count.
    if (command == "loop" && index >= kBindable)
        return refused("'" + text(sections[index]) + "' is macro " + std::to_string(index + 1) +
                       " of record.ini; only the first " + std::to_string(kBindable) +
                       " have a loop count");
    // record.ini is written by the edit itself: a missing mouse must stop us before it.
    if (request.apply) {
        // With --apply, the mouse is checked before the edit, through the configurator when it
        // holds the folder and directly otherwise.
        const Exit status = route.via ? mouseThrough(*route.via) : connect(link);
        if (status != Exit::Done) return status;
    }

    const UiTexts texts(language);
    StoreMessages storeMessages(messages);
    // The store edits state.record and writes record.ini inside tx, so both change in the same
    // transaction.
    MacroStore store(paths.recordIni(), state.record, texts, storeMessages);
    store.setTransaction(&tx);
    store.load();
    const IniFile file(paths.recordIni(), legacyEncodingFor(language));
    QString error;
    if (creates) {
        store.setNameText(name);
        // A refusal by addNew has already been shown through StoreMessages.
        if (!store.addNew()) return Exit::Usage;
        store.setEntries(entries);
        if (!store.confirm()) return Exit::Failed;
        // As New sets it; an empty macro's slot has just been zeroed, loop count included.
        store.setLoopCount(store.selectedIndex(), 1);
    } else if (command == "loop") {
        // A loop edit changes only the record's slot, not record.ini.
        store.setLoopCount(index, *loop);
    } else if (index >= kBindable) {
        // Beyond the slots: only the section changes, as the store would write it.
        const QString section = sections[index];
        // The edit is staged in tx: delete removes the section, and import replaces its entries; a
        // false return leaves error set.
        const bool written = file.stage(
            tx,
            [&](IniDocument& d) {
                if (command == "delete") {
                    d.removeSection(section);
                    return true;
                }
                return d.replaceSection(section, MacroStore::sectionEntries(entries));
            },
            &error);
        if (!written) {
            std::cerr << "rx240ctl: " << text(error) << "; " << nothingDone << "." << std::endl;
            return Exit::Failed;
        }
    } else if (command == "delete") {
        // Selecting the macro first is what tells deleteSelected which one to remove.
        store.select(index);
        if (!store.deleteSelected()) return Exit::Failed;
    } else {
        // The events change, the loop count stays; one zeroed while the macro was empty
        // becomes 1, so the new events run.
        const uint16_t kept = store.loopCount(index);
        store.select(index);
        store.setEntries(entries);
        if (!store.confirm()) return Exit::Failed;
        // With a kept count of 5 the count stays 5; with 0 it becomes 1.
        store.setLoopCount(store.selectedIndex(), kept ? kept : 1);
    }

    if (route.via) {
        // The configurator is asked for the sensor type, with 0 as the fallback.
        const int sensorType = sensorThrough(*route.via, 0);
        const std::optional<ProfileFile> before =
            folderProfile(paths, sensorType, messages, nothingDone);
        // before is the folder as saved, and after adds this transaction's staged edits; the
        // configurator is given both.
        const std::optional<ProfileFile> after =
            before ? profileAfter(paths, state, strIni, *captions, sensorType, &tx, nothingDone)
                   : std::nullopt;
        if (!after) return Exit::Failed;
        // Nothing of ours is committed: the configurator makes the change, under the lock.
        change.reset();
        if (const Exit status = handOver(*route.via, *before, *after, nothingDone);
            status != Exit::Done)
            return status;
        if (request.apply)
            std::cout << "applied the profile of " << text(paths.folder()) << std::endl;
        else
            std::cout << "saved " << text(paths.configBin()) << std::endl;
        return Exit::Done;
    }
    if (request.apply)
        return reportSent(sendProfile(link, paths, state, strIni, *captions, messages, &tx), paths);
    // Without --apply, the transaction is saved on its own.
    if (const Exit status = saveAsOk(paths, state, strIni, *captions, nothingDone, messages, &tx);
        status != Exit::Done)
        return status;
    std::cout << "saved " << text(paths.configBin()) << std::endl;
    return Exit::Done;
}

// args: the words after "macro" (list|show NAME|new NAME|delete NAME|loop NAME N|
// import NAME FILE, and --apply).
Exit runMacro(Context& context) {
    const DataPaths& paths = context.paths;
    Request request;
    for (const std::string& word : context.options.words) {
        // --apply may appear anywhere; the first other word is the subcommand, and the rest are
        // its arguments.
        if (word == "--apply")
            request.apply = true;
        else if (word.starts_with("--"))
            return usage("macro does not know " + word);
        else if (request.command.empty())
            request.command = word;
        else
            request.args.push_back(word);
    }
    const std::string& command = request.command;
    // The number of arguments each subcommand takes; 99 marks an unknown subcommand.
    const size_t words = command == "list"                                              ? 0
                         : command == "show" || command == "new" || command == "delete" ? 1
                         : command == "loop" || command == "import"                     ? 2
                                                                                        : 99;
    if (command.empty()) return usage("macro needs a subcommand");
    if (words == 99) return usage("macro does not know " + command);
    if (request.args.size() != words)
        return usage("macro " + command + " takes " +
                     (words == 0          ? std::string("no more words")
                      : words == 1        ? std::string("a NAME")
                      : command == "loop" ? std::string("NAME and N")
                                          : std::string("NAME and FILE")));
    if (command == "list" || command == "show") {
        // --apply is refused for list and show, since they change nothing that could be sent.
        if (request.apply) return usage("--apply goes with new, delete, loop and import");
        return command == "list" ? runList(paths)
                                 : runShowMacro(paths, QString::fromStdString(request.args[0]));
    }
    return runChange(*context.link, paths, context.messages, context.options.force, request);
}

}  // namespace

extern const Command macroCommand{
    "macro",
    "  macro list       the macros of record.ini: number, name, events and loop count\n"
    "  macro show NAME  the events of a macro, one a line, as the macro page lists them\n"
    "  macro new|delete NAME [--apply]\n"
    "  macro loop NAME N [--apply]\n"
    "  macro import NAME FILE [--apply]\n"
    "                   add or delete a macro, set its loop count (1-65535) or take its\n"
    "                   events from FILE ('A   Dn', '50 ms', 'A   Up', one a line) as the\n"
    "                   macro page does; record.ini and config.bin saved, --apply as for set\n",
    Takes::Words | Takes::Force, nullptr, runMacro};

}  // namespace rx::ctl
