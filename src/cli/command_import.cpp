/*
 * Checks a profile file and saves it into the data folder, optionally sending it to the mouse. The
 * file is read with a size cap and parsed whole by readProfileFile. The folder must exist and the
 * macros must be storable. routeOf then chooses between two paths. In one, the raw file text goes
 * to the configurator through its ApplyProfile call. In the other, the whole profile is staged in
 * one DataTransaction and committed. With --apply, the mouse is checked before anything is saved,
 * and the profile is sent after the commit.
 */
#include <QFileInfo>
#include <iostream>
#include <optional>

#include "cli/command.h"
#include "cli/folder_steps.h"
#include "device/device_link.h"
#include "macros/macro_codec.h"
#include "macros/macro_store.h"
#include "profile/atomic_file.h"
#include "profile/data_transaction.h"
#include "profile/function_names.h"
#include "profile/ini_file.h"
#include "profile/str_ini.h"
#include "profile/ui_texts.h"
#include "profiles/folder_profile.h"
#include "profiles/profile_json.h"

namespace rx::ctl {

namespace {

Exit runImport(Context& context) {
    const DataPaths& paths = context.paths;
    DeviceLink& link = *context.link;
    Messages& messages = context.messages;
    std::optional<std::string> file;
    bool apply = false;
    // --apply may appear anywhere; the first word without a leading dash is the file, and any
    // other word refuses.
    for (const std::string& a : context.options.words) {
        if (a == "--apply")
            apply = true;
        else if (!file && !a.starts_with("-"))
            file = a;
        else
            return refused("usage: import FILE [--apply]");
    }
    if (!file) return refused("usage: import FILE [--apply]");

    // Missing is reported apart from other read failures so that the message names the file the
    // user typed.
    const FileReadResult read =
        readRegularFile(QString::fromStdString(*file), kMaxProfileFileBytes);
    if (read.status == FileReadStatus::Missing) {
        std::cerr << "rx240ctl: " << *file << " does not exist; nothing was imported." << std::endl;
        return Exit::Failed;
    }
    if (read.status != FileReadStatus::Ok) {
        std::cerr << "rx240ctl: " << read.error.toStdString() << "; nothing was imported."
                  << std::endl;
        return Exit::Failed;
    }
    std::string error;
    // The parse accepts all of the file or nothing; on failure error holds the reason.
    const std::optional<ProfileFile> parsed = readProfileFile(read.bytes, *file, error);
    if (!parsed) return refused(error + "; nothing was imported");
    const ProfileFile& p = *parsed;

    if (!QFileInfo(paths.folder()).isDir()) {
        std::cerr << "rx240ctl: the folder " << paths.folder().toStdString()
                  << " does not exist; nothing was imported." << std::endl;
        return Exit::Failed;
    }
    // What record.ini would become must be readable again; found before anything is locked.
    if (std::string why; !macrosStorable(p, why)) return refused(why + "; nothing was imported");
    // A refused route has already printed its reason, so only the exit status is returned here.
    const Route route = routeOf(paths, context.options.force);
    if (route.refused) return Exit::Failed;
    if (route.via) {
        if (apply) {
            // The mouse is checked before the configurator is asked to change anything, so a
            // missing mouse leaves the folder as it was.
            if (const Exit status = mouseThrough(*route.via); status != Exit::Done) return status;
        }
        // The whole profile, as the file gives it; the configurator saves it and sends what
        // differs, and its window shows it.
        const ConfiguratorClient::Answer answer = route.via->call(
            QStringLiteral("ApplyProfile"), {QString::fromUtf8(read.bytes), QStringList()});
        if (!answer.ok) return refusedThrough(answer, "nothing was imported");
        std::cout << "imported " << *file << " into " << paths.folder().toStdString() << std::endl;
        if (apply)
            std::cout << "applied the profile of " << paths.folder().toStdString() << std::endl;
        return Exit::Done;
    }
    // A file that is there but cannot be used would stop the import half way: find out first.
    for (const QString& path : {paths.strIni(), paths.recordIni(), paths.configBin()}) {
        const FileReadResult existing = readRegularFile(path, kMaxIniFileBytes);
        if (existing.status != FileReadStatus::Ok && existing.status != FileReadStatus::Missing) {
            std::cerr << "rx240ctl: " << existing.error.toStdString() << "; nothing was imported."
                      << std::endl;
            return Exit::Failed;
        }
    }
    if (apply) {
        // Connecting before the transaction means a failed connection exits with nothing saved.
        if (const Exit status = connect(link); status != Exit::Done) return status;
    }

    // The names of every language, the macros and config.bin: one change, all or nothing.
    DataTransaction tx(paths.folder());
    if (!tx.locked()) return refusedLock(tx);
    // Staging writes nothing to the folder; the files change only when commit succeeds.
    if (std::string why; !stageFolderProfile(tx, paths, p, why)) {
        std::cerr << "rx240ctl: " << why << "; nothing was imported." << std::endl;
        return Exit::Failed;
    }
    if (!tx.commit()) {
        std::cerr << "rx240ctl: " << withoutNothingChanged(tx.error()) << "; nothing was imported."
                  << std::endl;
        return Exit::Failed;
    }
    std::cout << "imported " << *file << " into " << paths.folder().toStdString() << std::endl;
    if (!apply) return Exit::Done;
    // The parsed profile is sent with the user's language, and reportSent turns the outcome into
    // the printed line and the exit status.
    return reportSent(sendProfileFile(link, paths, p, userLanguage(), messages), paths);
}

}  // namespace

extern const Command importCommand{
    "import",
    "  import FILE [--apply]\n"
    "                   check a file written by export (or edited by hand) and, only when all\n"
    "                   of it is accepted, save it into the folder; --apply also sends it\n",
    Takes::Words | Takes::Force, nullptr, runImport};

}  // namespace rx::ctl
