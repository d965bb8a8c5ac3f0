// Sending a whole profile to a connected mouse and saving it as OK saves it: the current profile
// as the window or a command holds it, or a profile file just made current.
#pragma once

#include <string>

#include "profile/data_paths.h"
#include "profile/language.h"
#include "profile/profile_record.h"
#include "profile/str_ini.h"

namespace rx {

class DataTransaction;
class DeviceLink;
class Messages;
struct ProfileFile;

struct ProfileSent {
    bool saved = false;  // the mouse has the profile and the folder holds it
    // Otherwise (the mouse has it all the same): which file did not get it, one line.
    std::string unsaved;
};

// The whole Apply on a connected mouse, then config.bin and the names in strIni's language as
// one change of the folder, joined to tx when given (and committing it).
ProfileSent sendProfile(DeviceLink& link, const DataPaths& paths, const ProfileState& state,
                        const StrIni& strIni, const ButtonCaptions& captions, Messages& messages,
                        DataTransaction* tx = nullptr);

// A profile file just made current, sent whole as the saved profile with its names in language.
ProfileSent sendProfileFile(DeviceLink& link, const DataPaths& paths, const ProfileFile& profile,
                            Language language, Messages& messages);

// After a failed save: the core's messages do not always name config.bin, so look at what the
// files hold. Empty when a str.ini that failed has been named already.
std::string unsavedFile(const DataPaths& paths, const ProfileState& state,
                        const StrIni* strIni = nullptr, const ButtonCaptions* captions = nullptr);

}  // namespace rx
