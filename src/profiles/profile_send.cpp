/*
 * Sends a profile to the mouse through Apply and, when saving fails, works out from the folder's
 * files which one did not get it. unsavedFile compares config.bin with the bytes the record would
 * make and, when they match, compares the mode A and B captions in str.ini. sendProfileFile builds
 * a ProfileState from a profile file and goes through sendProfile.
 */
#include "profiles/profile_send.h"

#include "device/apply.h"
#include "device/device_link.h"
#include "profile/atomic_file.h"
#include "profile/config_file.h"
#include "profiles/profile_json.h"

namespace rx {

std::string unsavedFile(const DataPaths& paths, const ProfileState& state, const StrIni* strIni,
                        const ButtonCaptions* captions) {
    const FileReadResult read = readRegularFile(paths.configBin(), kConfigFileSize);
    // The first-run flag 1 here matches the flag sendProfileFile puts in its state.
    const bool configSaved =
        read.status == FileReadStatus::Ok && read.bytes == configFileBytes(state.record, 1);
    const std::string path = paths.configBin().toStdString();
    if (!configSaved) return path + " was not saved.";
    if (strIni && captions) {
        const ButtonCaptions onDisk = strIni->readCaptions();
        // Captions that differ mean str.ini is what failed, and Apply's messages have named it, so
        // nothing more is said.
        if (onDisk.modeA != captions->modeA || onDisk.modeB != captions->modeB) return {};
    }
    return path + " could not be written; it holds this profile already.";
}

ProfileSent sendProfile(DeviceLink& link, const DataPaths& paths, const ProfileState& state,
                        const StrIni& strIni, const ButtonCaptions& captions, Messages& messages,
                        DataTransaction* tx) {
    link.refreshSensorBlock();
    DeviceImage image;
    if (!Apply(link, image, state, {paths.folder(), &strIni, &captions, tx}, messages))
        return {false, unsavedFile(paths, state, &strIni, &captions)};
    return {true, {}};
}

ProfileSent sendProfileFile(DeviceLink& link, const DataPaths& paths, const ProfileFile& profile,
                            Language language, Messages& messages) {
    ProfileState state;
    state.record = profile.record;
    state.saved = profile.record;
    // Recorded and saved are the same record, so the file is sent as the saved profile.
    state.firstRunFlag = 1;
    const StrIni strIni(paths.strIni(), language);
    // Indexing captions by the language's value assumes Language's values follow
    // kProfileLanguages' order, 0 to 2.
    return sendProfile(link, paths, state, strIni, profile.captions[size_t(language)], messages);
}

}  // namespace rx
