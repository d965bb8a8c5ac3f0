/*
 * Shared steps of the rx240ctl commands that change the data folder. They serve two paths. Through
 * the configurator, profileAfter stages the new profile without committing it, handOver sends it,
 * and refusedThrough maps refusals to exit statuses. Directly, lockFolder, captionsToSave,
 * saveAsOk, connect and reportSent work on the folder and the mouse themselves. A failing step
 * prints one line on standard error, ending with the command's nothingDone words, and returns an
 * Exit value or an empty optional.
 */
#include "cli/folder_steps.h"

#include <iostream>

#include "device/device_link.h"
#include "macros/macro_store.h"
#include "platform/messages.h"
#include "profile/data_transaction.h"
#include "profile/profile_save.h"
#include "profile/ui_texts.h"
#include "profiles/folder_profile.h"
#include "profiles/profile_parts.h"

namespace rx::ctl {

namespace {
constexpr const char* kNotDetected = "The system did not detect the gaming mouse!";
}  // namespace

// Only Loaded is usable. Each other status names the file and its problem, then the command's
// words: with nothingDone "nothing was set", a missing file prints "rx240ctl: <path> is missing;
// nothing was set."
bool configUsable(LoadStatus status, const DataPaths& paths, const char* nothingDone) {
    const std::string path = paths.configBin().toStdString();
    switch (status) {
        case LoadStatus::Loaded:
            return true;
        case LoadStatus::Missing:
            std::cerr << "rx240ctl: " << path << " is missing; " << nothingDone << "." << std::endl;
            break;
        case LoadStatus::Ignored:
            std::cerr << "rx240ctl: " << path << " is unusable and was left in place; "
                      << nothingDone << "." << std::endl;
            break;
        case LoadStatus::Replaced:
            // Its own settings are gone; the factory profile is not what the user asked for.
            std::cerr << "rx240ctl: " << path
                      << " was unusable, is kept aside and now holds the factory profile; "
                      << nothingDone << ". Run the command again to use the factory profile."
                      << std::endl;
            break;
    }
    return false;
}

QStringList macroNames(const DataPaths& paths, Language language, QString* error) {
    return MacroStore::readBindableNames(paths.recordIni(), language, error);
}

// When forced, via stays null and refused false, so the change goes direct; the warning is printed
// only when the folder has a holder. When not forced, a found client wins, no holder means direct,
// and a holder without a reachable client means refused. The status command reports this same
// decision through writesOf.
Route routeOf(const DataPaths& paths, bool force) {
    Route route;
    const auto pid = ConfiguratorPresence::holder(paths.folder());
    const std::string who =
        "the configurator" +
        (pid && *pid > 0 ? " (process " + std::to_string(*pid) + ")" : std::string()) +
        " is running on " + paths.folder().toStdString();
    if (force) {
        if (pid)
            std::cerr << "rx240ctl: --force: " << who
                      << "; this change goes to the folder and the mouse directly, not through "
                         "it: both programs may talk to the mouse at once, and changes not "
                         "applied in its window are asked about there."
                      << std::endl;
        return route;
    }
    route.via = ConfiguratorClient::find(paths);
    if (route.via || !pid) return route;
    // Its window would not follow, and its next OK or Apply would overwrite the change.
    std::cerr << "rx240ctl: " << who
              << " but does not answer on the session bus, so this change would not reach its "
                 "window. Run rx240ctl in the configurator's session, close the configurator "
                 "first, or use --force."
              << std::endl;
    route.refused = true;
    return route;
}

std::optional<ProfileFile> profileAfter(const DataPaths& paths, const ProfileState& state,
                                        const StrIni& strIni, const ButtonCaptions& captions,
                                        int sensorType, DataTransaction* tx,
                                        const char* nothingDone) {
    std::optional<DataTransaction> own;
    // A transaction created here ends with the function, which never commits it. A transaction
    // passed in by the caller keeps the staged change.
    if (!tx) tx = &own.emplace(paths.folder());
    QString error;
    // A lock that could not be had is reported before anything is staged.
    if (!tx->locked()) {
        std::cerr << "rx240ctl: " << tx->error().toStdString() << std::endl;
        return std::nullopt;
    }
    if (!stageProfile(*tx, state.record, {strIni.path(), strIni.language(), &captions}, &error)) {
        std::cerr << "rx240ctl: the profile was not saved to " << paths.folder().toStdString()
                  << ": " << error.toStdString() << "; " << nothingDone << "." << std::endl;
        return std::nullopt;
    }
    // Reads the folder's profile as the staged files would leave it, decoded with the given
    // sensorType.
    std::optional<ProfileFile> after = stagedFolderProfile(*tx, paths, sensorType, error);
    if (!after)
        std::cerr << "rx240ctl: " << error.toStdString() << "; " << nothingDone << "." << std::endl;
    return after;
}

int sensorThrough(ConfiguratorClient& via, int fallback) {
    const QVariant sensor = via.property("Sensor");
    // Only an int property of zero or more is used: 3 gives 3. A value of -1, a string, or an
    // unreadable property gives fallback.
    return sensor.metaType() == QMetaType::fromType<int>() && sensor.toInt() >= 0 ? sensor.toInt()
                                                                                  : fallback;
}

Exit mouseThrough(ConfiguratorClient& via) {
    // Only a property equal to true counts as connected. An unreadable property is invalid and
    // reports the mouse as not detected.
    if (via.property("Connected") == QVariant(true)) return Exit::Done;
    std::cerr << kNotDetected << std::endl;
    return Exit::NotDetected;
}

Exit handOver(ConfiguratorClient& via, const ProfileFile& before, const ProfileFile& after,
              const char* nothingDone, bool* sent) {
    const std::optional<QStringList> parts = changedProfileParts(before, after);
    const QString text = QString::fromUtf8(writeProfileFile(after));
    const ConfiguratorClient::Answer answer =
        via.call(QStringLiteral("ApplyProfile"), {text, parts.value_or(QStringList())});
    if (!answer.ok) return refusedThrough(answer, nothingDone);
    // A reply without arguments reads as false.
    if (sent) *sent = answer.values.value(0).toBool();
    return Exit::Done;
}

Exit refusedThrough(const ConfiguratorClient::Answer& answer, const char* nothingDone) {
    // Error names are matched by suffix, so the interface prefix does not matter. NotConnected
    // gives NotDetected with the same words as the direct path, InvalidProfile and InvalidArgument
    // give Usage, and any other error, including a timeout or an ended configurator, gives Failed.
    if (answer.errorIs(".NotConnected")) {
        std::cerr << kNotDetected << std::endl;
        return Exit::NotDetected;
    }
    std::cerr << "rx240ctl: " << withoutNothingChanged(answer.message) << "; " << nothingDone << "."
              << std::endl;
    return answer.errorIs(".InvalidProfile") || answer.errorIs(".InvalidArgument") ? Exit::Usage
                                                                                   : Exit::Failed;
}

Exit refusedLock(const DataTransaction& tx) {
    std::cerr << "rx240ctl: " << tx.error().toStdString() << std::endl;
    return Exit::Failed;
}

bool lockFolder(const FolderLock& lock) {
    if (lock.locked()) return true;
    std::cerr << "rx240ctl: " << lock.error().toStdString() << std::endl;
    return false;
}

std::optional<ButtonCaptions> captionsToSave(const StrIni& strIni, Language language,
                                             const ProfileState& state, const char* nothingDone) {
    QString error;
    ButtonCaptions captions = strIni.readCaptions(&error);
    if (!error.isEmpty()) {
        std::cerr << "rx240ctl: " << error.toStdString() << "; " << nothingDone << "." << std::endl;
        return std::nullopt;
    }
    // Only a first-run flag of exactly 0 resets the captions to the language's defaults; any other
    // value keeps the captions read from str.ini.
    if (state.firstRunFlag == 0) resetCaptionsForFirstRun(captions, UiTexts(language));
    return captions;
}

Exit refused(const std::string& why) {
    std::cerr << "rx240ctl: " << why << std::endl;
    return Exit::Usage;
}

Exit saveAsOk(const DataPaths& paths, const ProfileState& state, const StrIni& strIni,
              const ButtonCaptions& captions, const char* nothingDone, Messages& /*messages*/,
              DataTransaction* tx) {
    QString error;
    // Passes tx through to saveProfile, so config.bin and str.ini are written as part of that
    // transaction when one is given.
    if (!saveProfile(paths.folder(), state.record, {strIni.path(), strIni.language(), &captions},
                     &error, tx)) {
        std::cerr << "rx240ctl: the profile was not saved to " << paths.folder().toStdString()
                  << ": " << error.toStdString() << "; " << nothingDone << "." << std::endl;
        return Exit::Failed;
    }
    return Exit::Done;
}

Exit notConnected(DeviceLink& link) {
    // The link is marked disconnected first. An open failure that was recorded then wins over not
    // detected.
    link.setConnected(false);
    if (const auto& failure = link.openFailure()) {
        std::cerr << openFailureText(*failure) << std::endl;
        return Exit::CannotOpen;
    }
    std::cerr << kNotDetected << std::endl;
    return Exit::NotDetected;
}

Exit connect(DeviceLink& link) {
    if (link.discover() && link.handshake()) return Exit::Done;
    return notConnected(link);
}

int sensorTypeOf(DeviceLink& link, int fallback) {
    // The Sequence keeps discover, handshake and read together. Unlike connect, a failure here
    // prints nothing and yields fallback.
    const DeviceLink::Sequence sequence(link);
    if (link.discover() && link.handshake()) return link.readSensorBlock().sensorType;
    return fallback;
}

Exit reportSent(const ProfileSent& sent, const DataPaths& paths) {
    // Not saved means Failed even though the mouse took the profile. An empty unsaved text prints
    // nothing.
    if (!sent.saved) {
        // The mouse has the profile; say which file did not get it.
        if (!sent.unsaved.empty()) std::cerr << "rx240ctl: " << sent.unsaved << std::endl;
        return Exit::Failed;
    }
    std::cout << "applied the profile of " << paths.folder().toStdString() << std::endl;
    return Exit::Done;
}

std::optional<ProfileFile> folderProfile(const DataPaths& paths, int sensorType, Messages& messages,
                                         const char* nothingDone) {
    FolderProfile read = readFolderProfile(paths, sensorType, messages);
    // A config.bin not loaded as it was stops here. With a usable config but no profile,
    // read.error is printed and the empty profile is returned.
    if (!configUsable(read.config, paths, nothingDone)) return std::nullopt;
    if (!read.profile)
        std::cerr << "rx240ctl: " << read.error.toStdString() << "; " << nothingDone << "."
                  << std::endl;
    return std::move(read.profile);
}

std::string withoutNothingChanged(const QString& why) {
    const QString said = QStringLiteral("; nothing was changed");
    // "the file is locked; nothing was changed" becomes "the file is locked", and the caller then
    // appends its own words. Any other text is kept whole.
    return (why.endsWith(said) ? why.chopped(said.size()) : why).toStdString();
}

}  // namespace rx::ctl
