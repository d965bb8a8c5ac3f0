/*
 * Turns a data folder's config.bin, str.ini and record.ini into one ProfileFile and stages or
 * saves one back. Reading goes through readNamesAndMacros, which takes captions for each language
 * from str.ini and one macro per record.ini section. It is fed either by LoadConfig from disk or
 * by the bytes a DataTransaction has already staged. Writing builds record.ini's sections first
 * with macroSections, so a profile whose macros cannot be stored fails before anything is staged.
 * stageFolderProfile then stages str.ini, record.ini and config.bin into a transaction the caller
 * has locked, and saveFolderProfile wraps that in its own locked transaction and commit.
 */
#include "profiles/folder_profile.h"

#include <utility>

#include "macros/macro_codec.h"
#include "macros/macro_store.h"
#include "profile/atomic_file.h"
#include "profile/config_file.h"
#include "profile/data_transaction.h"
#include "profile/function_names.h"
#include "profile/ini_file.h"
#include "profile/str_ini.h"
#include "profile/ui_texts.h"

namespace rx {

namespace {

// record.ini's sections as the profile's macros make them; nullopt with error.
std::optional<IniDocument> macroSections(const ProfileFile& profile, std::string& error) {
    // Built in a fresh document, one section per macro in profile order; the first macro whose
    // name replaceSection refuses ends the build with that name in error.
    IniDocument macros;
    for (const FileMacro& macro : profile.macros) {
        if (!macros.replaceSection(macro.name, MacroStore::sectionEntries(macro.events))) {
            error = "macros: '" + shown(macro.name) + "' cannot be stored in record.ini";
            return std::nullopt;
        }
    }
    // Measured on the serialized bytes because the read path caps record.ini at kMaxIniFileBytes,
    // so anything larger could be written but never read back.
    if (const qsizetype size = macros.toBytes().size(); size > kMaxIniFileBytes) {
        error = "macros: record.ini would hold " + std::to_string(size) + " bytes, more than the " +
                std::to_string(kMaxIniFileBytes) + " bytes that can be read back";
        return std::nullopt;
    }
    return macros;
}

}  // namespace

namespace {

// A file of the folder as a change of it would leave it, or as it is on disk.
FileReadResult readAsStaged(const DataTransaction* tx, const QString& path, qint64 maxBytes) {
    // Staged bytes take precedence over disk and are not held to maxBytes; with a null tx, or a
    // path the transaction has not staged, the file on disk is read under the cap.
    if (tx)
        if (std::optional<QByteArray> staged = tx->staged(path))
            return {FileReadStatus::Ok, std::move(*staged), {}};
    return readRegularFile(path, maxBytes);
}

// The names and the macros that go with a record, from str.ini and record.ini; false with
// error naming the file that could not be read.
bool readNamesAndMacros(ProfileFile& p, uint8_t firstRunFlag, const DataPaths& paths,
                        const DataTransaction* tx, QString& error) {
    const FileReadResult strIni = readAsStaged(tx, paths.strIni(), kMaxIniFileBytes);
    // A missing str.ini is not an error; it goes on with whatever bytes the read returned, which
    // every language then reads its captions from.
    if (strIni.status != FileReadStatus::Ok && strIni.status != FileReadStatus::Missing) {
        error = strIni.error;
        return false;
    }
    for (int l = 0; l < kProfileLanguageCount; ++l) {
        p.captions[size_t(l)] =
            StrIni(paths.strIni(), kProfileLanguages[l]).captionsIn(strIni.bytes);
        // The names a fresh installation shows at its first start.
        if (firstRunFlag == 0)
            resetCaptionsForFirstRun(p.captions[size_t(l)], UiTexts(kProfileLanguages[l]));
    }
    const FileReadResult record = readAsStaged(tx, paths.recordIni(), kMaxIniFileBytes);
    if (record.status != FileReadStatus::Ok && record.status != FileReadStatus::Missing) {
        error = record.error;
        return false;
    }
    // Decoded with the same legacy encoding stageFolderProfile writes record.ini with, so names
    // round-trip between the two.
    const IniDocument doc = IniDocument::fromBytes(record.bytes, legacyEncodingFor(userLanguage()));
    const QStringList sections = doc.sectionNames();
    p.macros.clear();
    // Every section becomes a macro in file order, but only the first kMacroCount get a loop count
    // from the record's macro slots; later ones keep nullopt.
    for (qsizetype k = 0; k < sections.size(); ++k) {
        FileMacro macro{sections[k], std::nullopt, MacroStore::readEntries(doc, sections[k])};
        if (k < kMacroCount) macro.loopCount = macroLoopCount(std::as_const(p.record).macroSlot(k));
        p.macros.push_back(macro);
    }
    return true;
}

}  // namespace

FolderProfile readFolderProfile(const DataPaths& paths, int sensorType, Messages& messages) {
    FolderProfile out;
    ProfileFile p;
    ProfileState state;
    // Unless config.bin is Loaded, the result carries only that status: profile stays unset and
    // error stays empty.
    out.config = LoadConfig(paths.folder(), state, messages);
    if (out.config != LoadStatus::Loaded) return out;
    p.record = state.record;
    p.sensorType = sensorType;
    if (!readNamesAndMacros(p, state.firstRunFlag, paths, nullptr, out.error)) return out;
    out.profile = std::move(p);
    return out;
}

std::optional<ProfileFile> stagedFolderProfile(const DataTransaction& tx, const DataPaths& paths,
                                               int sensorType, QString& error) {
    // config.bin must be exactly kConfigFileSize bytes; a readable file of any other length is
    // reported as not holding a profile.
    const FileReadResult config = readAsStaged(&tx, paths.configBin(), kConfigFileSize + 1);
    if (config.status != FileReadStatus::Ok || config.bytes.size() != kConfigFileSize) {
        error = config.status == FileReadStatus::Ok
                    ? QStringLiteral("%1 does not hold a profile").arg(paths.configBin())
                    : config.error;
        // Falls back to a message of its own when the failed read gave no error text.
        if (error.isEmpty()) error = QStringLiteral("%1 is missing").arg(paths.configBin());
        return std::nullopt;
    }
    ProfileFile p;
    p.sensorType = sensorType;
    // Byte 0 is the first-run flag and the remaining bytes are the record; a flag of 0 makes
    // readNamesAndMacros reset captions to the first-run names.
    std::copy(config.bytes.constBegin() + 1, config.bytes.constEnd(), p.record.data());
    if (!readNamesAndMacros(p, uint8_t(config.bytes[0]), paths, &tx, error)) return std::nullopt;
    return p;
}

// Runs the whole section build only for its verdict and error, discarding the document.
bool macrosStorable(const ProfileFile& profile, std::string& error) {
    return macroSections(profile, error).has_value();
}

bool stageFolderProfile(DataTransaction& tx, const DataPaths& paths, const ProfileFile& p,
                        std::string& error) {
    // Macros come first so an unstorable profile leaves tx untouched.
    std::optional<IniDocument> macros = macroSections(p, error);
    if (!macros) return false;
    QString writeError;
    for (int l = 0; l < kProfileLanguageCount; ++l) {
        const StrIni strIni(paths.strIni(), kProfileLanguages[l]);
        if (!strIni.stageCaptions(tx, p.captions[size_t(l)], &writeError)) {
            error = writeError.toStdString();
            return false;
        }
    }
    const IniFile record(paths.recordIni(), legacyEncodingFor(userLanguage()));
    const bool macrosStaged = record.stage(
        tx,
        [&](IniDocument& doc) {
            // The built sections are moved in, so macros is not used after this callback.
            doc.replaceAllSections(std::move(*macros));
            return true;
        },
        &writeError);
    if (!macrosStaged) {
        error = writeError.toStdString();
        return false;
    }
    // Staged last, with the first-run flag 1, so reading the folder back does not reset the
    // captions just written.
    tx.put(paths.configBin(), configFileBytes(p.record, 1));
    return true;
}

bool saveFolderProfile(const DataPaths& paths, const ProfileFile& profile, std::string& error) {
    // Checked before taking the lock so an unstorable profile fails without locking the folder;
    // stageFolderProfile checks it again.
    if (!macrosStorable(profile, error)) return false;
    DataTransaction tx(paths.folder());
    if (!tx.locked()) {
        error = tx.error().toStdString();
        return false;
    }
    // On any staging failure tx is left uncommitted, so none of the staged files reach the folder.
    if (!stageFolderProfile(tx, paths, profile, error)) return false;
    if (tx.commit()) return true;
    error = tx.error().toStdString();
    return false;
}

}  // namespace rx
