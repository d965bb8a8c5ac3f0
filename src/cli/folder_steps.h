// What the commands of rx240ctl that change the data folder share: checking that the profile can
// be used, the configurator and folder locks, the captions that go with a save, and saving as OK
// saves. Each says what went wrong on standard error, prefixed "rx240ctl: ".
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "cli/exit.h"
#include "profile/config_file.h"
#include "profile/data_paths.h"
#include "profile/folder_lock.h"
#include "profile/language.h"
#include "profile/str_ini.h"
#include "profiles/profile_json.h"
#include "profiles/profile_send.h"

namespace rx {
class DeviceLink;
class Messages;
class DataTransaction;
}  // namespace rx

namespace rx::ctl {

// Anything but a config.bin loaded as it was leaves nothing to work on: says what is wrong with
// which file, and that nothing was done.
bool configUsable(LoadStatus status, const DataPaths& paths, const char* nothingDone);

// The names a macro is bound by: the first twelve sections of record.ini. A missing file has
// none; an unreadable one sets error.
QStringList macroNames(const DataPaths& paths, Language language, QString* error);

// The configurator keeps the whole profile in memory and saves all of it on its next OK or
// Apply, so a change made beside it does not last: refused unless forced.
bool configuratorAllows(const DataPaths& paths, bool force);

// The lock of a change of the folder could not be had: says why.
Exit refusedLock(const DataTransaction& tx);
// From loading to saving, no other program of ours changes the folder's files.
bool lockFolder(const FolderLock& lock);

// The captions that go into str.ini with the profile. A fresh installation's config.bin
// (first-run flag 0) gets the default names first, as the configurator's first page does, so
// that it does not show empty names after our save sets the flag.
std::optional<ButtonCaptions> captionsToSave(const StrIni& strIni, Language language,
                                             const ProfileState& state, const char* nothingDone);

// As `rx240ctl apply` saves, without the mouse: config.bin and the names of every language as
// one change of the folder, joined to tx when given (and committing it). Failed after saying
// what was not saved; nothing was changed then.
Exit saveAsOk(const DataPaths& paths, const ProfileState& state, const StrIni& strIni,
              const ButtonCaptions& captions, const char* nothingDone, Messages& messages,
              DataTransaction* tx = nullptr);

// After a failed discovery or handshake: says why and gives the exit status (CannotOpen when
// the mouse is there but cannot be opened, no permission mostly).
Exit notConnected(DeviceLink& link);
// Done once the mouse answers, else the exit status that says why not.
Exit connect(DeviceLink& link);
// The connected mouse's sensor type, else fallback.
int sensorTypeOf(DeviceLink& link, int fallback);
// What a send of the profile (profiles/profile_send.h) came to: said, and the exit status.
Exit reportSent(const ProfileSent& sent, const DataPaths& paths);

// The folder's profile (profiles/folder_profile.h); what could not be read is said, with
// nothingDone.
std::optional<ProfileFile> folderProfile(const DataPaths& paths, int sensorType, Messages& messages,
                                         const char* nothingDone);

// A value that does not take: one line, Exit::Usage.
Exit refused(const std::string& why);

// Why a change of the folder was not made, for a line that ends with the command's own words
// for it: the change's "nothing was changed" gives way to them.
std::string withoutNothingChanged(const QString& why);

}  // namespace rx::ctl
