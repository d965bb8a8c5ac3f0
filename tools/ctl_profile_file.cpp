/*
 * Moves a whole profile between the data folder and one file. Export gathers config.bin's record,
 * the captions of each language from str.ini and the macros of record.ini into a ProfileFile, and
 * writes it atomically or to standard output. Import reads and parses a size-bounded file and
 * builds the new record.ini sections. It then checks the folder, the configurator and the existing
 * files, all before locking. Captions, macros and config.bin are then staged in one
 * DataTransaction and committed together. With --apply it then sends the profile to the mouse.
 * Failures print a reason and return 3.
 */
#include "ctl_profile_file.h"

#include <QFileInfo>
#include <iostream>
#include <optional>

#include "ctl_folder.h"
#include "ctl_names.h"
#include "device/device_link.h"
#include "macros/macro_codec.h"
#include "macros/macro_store.h"
#include "profile/atomic_file.h"
#include "profile/data_transaction.h"
#include "profile/ini_file.h"
#include "profile/str_ini.h"
#include "profile/ui_texts.h"
#include "profile_file.h"

namespace rx::ctl {

namespace {

// Room for the export of a record.ini of 100,000 short macros, which runs to about three times
// the ini's size; anything far bigger is not a profile file.
constexpr qint64 kMaxProfileFileBytes = 32 * 1024 * 1024;

// Returns nullopt after the reason has been printed. Without --sensor, sensor type 0 is passed on.
std::optional<ProfileFile> loadFolder(DeviceLink& link, const DataPaths& paths, Messages& messages,
                                      std::optional<int> sensorOption) {
    ProfileFile p;
    ProfileState state;
    if (!configUsable(LoadConfig(paths.folder(), state, messages), paths, "nothing was exported"))
        return std::nullopt;
    p.record = state.record;
    p.sensorType = sensorTypeOf(link, sensorOption.value_or(0));
    // A caption read error in any one language stops the whole export, not just that language.
    for (int l = 0; l < kProfileLanguageCount; ++l) {
        QString error;
        p.captions[size_t(l)] = StrIni(paths.strIni(), kProfileLanguages[l]).readCaptions(&error);
        if (!error.isEmpty()) {
            std::cerr << "rx240ctl: " << error.toStdString() << "; nothing was exported."
                      << std::endl;
            return std::nullopt;
        }
        // The names a fresh installation shows at its first start.
        if (state.firstRunFlag == 0)
            resetCaptionsForFirstRun(p.captions[size_t(l)], UiTexts(kProfileLanguages[l]));
    }
    // record.ini is read in the legacy encoding of the user's language.
    const IniFile record(paths.recordIni(), legacyEncodingFor(userLanguage()));
    IniDocument doc;
    QString error;
    if (!record.load(&doc, &error)) {
        std::cerr << "rx240ctl: " << error.toStdString() << "; nothing was exported." << std::endl;
        return std::nullopt;
    }
    const QStringList sections = doc.sectionNames();
    // Sections keep their file order. Only those at index below kMacroCount take a loop count from
    // the matching config.bin macro slot; later ones keep loopCount empty.
    for (qsizetype k = 0; k < sections.size(); ++k) {
        FileMacro macro{sections[k], std::nullopt, MacroStore::readEntries(doc, sections[k])};
        if (k < kMacroCount) macro.loopCount = macroLoopCount(std::as_const(p.record).macroSlot(k));
        p.macros.push_back(macro);
    }
    return p;
}

}  // namespace

int runExport(DeviceLink& link, const DataPaths& paths, Messages& messages,
              const std::vector<std::string>& args) {
    std::optional<std::string> file;
    std::optional<int> sensor;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--sensor") {
            // --sensor needs exactly one digit from 0 to 3. "--sensor 2" gives 2, while "--sensor
            // 12" or a missing value is refused.
            if (i + 1 >= args.size() || args[i + 1].size() != 1 || args[i + 1][0] < '0' ||
                args[i + 1][0] > '3')
                return refused("--sensor takes a sensor type: 0, 1, 2 or 3");
            sensor = args[++i][0] - '0';
        } else if (!file && (args[i] == "-" || !args[i].starts_with("-"))) {
            file = args[i];
        } else {
            return refused("usage: export FILE [--sensor T]  (FILE - is standard output)");
        }
    }
    if (!file) return refused("usage: export FILE [--sensor T]  (FILE - is standard output)");
    const std::optional<ProfileFile> profile = loadFolder(link, paths, messages, sensor);
    if (!profile) return 3;
    const QByteArray text = writeProfileFile(*profile);
    // An empty result counts as failure, so no empty file is written.
    if (text.isEmpty()) {
        std::cerr << "rx240ctl: the profile could not be written as a file; nothing was exported."
                  << std::endl;
        return 3;
    }
    // Only the profile goes to standard output, with no "exported" line, so the output can be
    // piped straight into a file.
    if (*file == "-") {
        std::cout << text.toStdString() << std::flush;
        return 0;
    }
    QString error;
    if (!writeFileAtomically(QString::fromStdString(*file), text, &error)) {
        std::cerr << "rx240ctl: " << error.toStdString() << std::endl;
        return 3;
    }
    std::cout << "exported " << paths.folder().toStdString() << " to " << *file << std::endl;
    return 0;
}

int runImport(DeviceLink& link, const DataPaths& paths, Messages& messages, bool force,
              const std::vector<std::string>& args) {
    std::optional<std::string> file;
    bool apply = false;
    // Unlike export, "-" starts with "-" and so is refused here: import reads only named files.
    for (const std::string& a : args) {
        if (a == "--apply")
            apply = true;
        else if (!file && !a.starts_with("-"))
            file = a;
        else
            return refused("usage: import FILE [--apply]");
    }
    if (!file) return refused("usage: import FILE [--apply]");

    // The size limit makes anything over kMaxProfileFileBytes fail before parsing, and a missing
    // file gets its own message.
    const FileReadResult read =
        readRegularFile(QString::fromStdString(*file), kMaxProfileFileBytes);
    if (read.status == FileReadStatus::Missing) {
        std::cerr << "rx240ctl: " << *file << " does not exist; nothing was imported." << std::endl;
        return 3;
    }
    if (read.status != FileReadStatus::Ok) {
        std::cerr << "rx240ctl: " << read.error.toStdString() << "; nothing was imported."
                  << std::endl;
        return 3;
    }
    std::string error;
    const std::optional<ProfileFile> parsed = readProfileFile(read.bytes, *file, error);
    if (!parsed) return refused(error + "; nothing was imported");
    const ProfileFile& p = *parsed;

    if (!QFileInfo(paths.folder()).isDir()) {
        std::cerr << "rx240ctl: the folder " << paths.folder().toStdString()
                  << " does not exist; nothing was imported." << std::endl;
        return 3;
    }
    // What record.ini would become must be readable again; found before anything is locked.
    IniDocument macros;
    // The new sections are built into a local document before the lock is taken. A macro name that
    // cannot be stored refuses the whole import.
    for (const FileMacro& macro : p.macros)
        if (!macros.replaceSection(macro.name, MacroStore::sectionEntries(macro.events)))
            return refused("macros: '" + shown(macro.name) +
                           "' cannot be stored in record.ini; nothing was imported");
    if (const qsizetype size = macros.toBytes().size(); size > kMaxIniFileBytes)
        return refused("macros: record.ini would hold " + std::to_string(size) +
                       " bytes, more than the " + std::to_string(kMaxIniFileBytes) +
                       " bytes that can be read back; nothing was imported");
    if (!configuratorAllows(paths, force)) return 3;
    // A file that is there but cannot be used would stop the import half way: find out first.
    for (const QString& path : {paths.strIni(), paths.recordIni(), paths.configBin()}) {
        const FileReadResult existing = readRegularFile(path, kMaxIniFileBytes);
        if (existing.status != FileReadStatus::Ok && existing.status != FileReadStatus::Missing) {
            std::cerr << "rx240ctl: " << existing.error.toStdString() << "; nothing was imported."
                      << std::endl;
            return 3;
        }
    }
    if (apply) {
        // The device connection is made before the lock, and a non-zero status is returned as it
        // is.
        if (const int status = connect(link)) return status;
    }

    // The names of every language, the macros and config.bin: one change, all or nothing.
    DataTransaction tx(paths.folder());
    if (!tx.locked()) return refusedLock(tx);
    const auto notImported = [&](const QString& why) {
        std::cerr << "rx240ctl: " << why.toStdString() << "; nothing was imported." << std::endl;
        return 3;
    };
    QString writeError;
    for (int l = 0; l < kProfileLanguageCount; ++l) {
        const StrIni strIni(paths.strIni(), kProfileLanguages[l]);
        // The first language that fails to stage returns before commit, leaving every staged
        // change uncommitted.
        if (!strIni.stageCaptions(tx, p.captions[size_t(l)], &writeError))
            return notImported(writeError);
    }
    const IniFile record(paths.recordIni(), legacyEncodingFor(userLanguage()));
    const bool macrosStaged = record.stage(
        tx,
        [&](IniDocument& doc) {
            // The sections were built before the lock; here they only move in.
            doc.replaceAllSections(std::move(macros));
            return true;
        },
        &writeError);
    if (!macrosStaged) return notImported(writeError);
    tx.put(paths.configBin(), configFileBytes(p.record, 1));
    // The files are committed here, before the device is contacted. A later sendProfile failure
    // leaves the imported folder in place.
    if (!tx.commit()) return notImported(tx.error());
    std::cout << "imported " << *file << " into " << paths.folder().toStdString() << std::endl;
    if (!apply) return 0;
    ProfileState state;
    // The imported record becomes both the current and the saved state. The captions sent are
    // those of the user's language, paired with str.ini for that language.
    state.record = p.record;
    state.saved = p.record;
    state.firstRunFlag = 1;
    const Language language = userLanguage();
    const StrIni strIni(paths.strIni(), language);
    return sendProfile(link, paths, state, strIni, p.captions[size_t(language)], messages);
}

}  // namespace rx::ctl
