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
    IniDocument macros;
    for (const FileMacro& macro : profile.macros) {
        if (!macros.replaceSection(macro.name, MacroStore::sectionEntries(macro.events))) {
            error = "macros: '" + shown(macro.name) + "' cannot be stored in record.ini";
            return std::nullopt;
        }
    }
    if (const qsizetype size = macros.toBytes().size(); size > kMaxIniFileBytes) {
        error = "macros: record.ini would hold " + std::to_string(size) + " bytes, more than the " +
                std::to_string(kMaxIniFileBytes) + " bytes that can be read back";
        return std::nullopt;
    }
    return macros;
}

}  // namespace

FolderProfile readFolderProfile(const DataPaths& paths, int sensorType, Messages& messages) {
    FolderProfile out;
    ProfileFile p;
    ProfileState state;
    out.config = LoadConfig(paths.folder(), state, messages);
    if (out.config != LoadStatus::Loaded) return out;
    p.record = state.record;
    p.sensorType = sensorType;
    for (int l = 0; l < kProfileLanguageCount; ++l) {
        QString error;
        p.captions[size_t(l)] = StrIni(paths.strIni(), kProfileLanguages[l]).readCaptions(&error);
        if (!error.isEmpty()) {
            out.error = error;
            return out;
        }
        // The names a fresh installation shows at its first start.
        if (state.firstRunFlag == 0)
            resetCaptionsForFirstRun(p.captions[size_t(l)], UiTexts(kProfileLanguages[l]));
    }
    const IniFile record(paths.recordIni(), legacyEncodingFor(userLanguage()));
    IniDocument doc;
    QString error;
    if (!record.load(&doc, &error)) {
        out.error = error;
        return out;
    }
    const QStringList sections = doc.sectionNames();
    for (qsizetype k = 0; k < sections.size(); ++k) {
        FileMacro macro{sections[k], std::nullopt, MacroStore::readEntries(doc, sections[k])};
        if (k < kMacroCount) macro.loopCount = macroLoopCount(std::as_const(p.record).macroSlot(k));
        p.macros.push_back(macro);
    }
    out.profile = std::move(p);
    return out;
}

bool macrosStorable(const ProfileFile& profile, std::string& error) {
    return macroSections(profile, error).has_value();
}

bool stageFolderProfile(DataTransaction& tx, const DataPaths& paths, const ProfileFile& p,
                        std::string& error) {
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
            doc.replaceAllSections(std::move(*macros));
            return true;
        },
        &writeError);
    if (!macrosStaged) {
        error = writeError.toStdString();
        return false;
    }
    tx.put(paths.configBin(), configFileBytes(p.record, 1));
    return true;
}

}  // namespace rx
