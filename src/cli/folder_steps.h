// What the commands of rx240ctl that change the data folder share: checking that the profile can
// be used, the configurator and folder locks, the captions that go with a save, and saving as OK
// saves. Each says what went wrong on standard error, prefixed "rx240ctl: ".
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

#include "cli/configurator_client.h"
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

// Where a command that changes the folder goes: through the configurator that runs on it (it
// holds the profile the window shows and the mouse's connection), else to the folder and the
// mouse directly. A configurator that marks the folder but cannot be reached refuses the
// change (said why) unless forced; forced, the change goes directly, and what that risks is
// said.
struct Route {
    std::unique_ptr<ConfiguratorClient> via;
    bool refused = false;
};
Route routeOf(const DataPaths& paths, bool force);

// The folder's profile as a change staged in tx (its own when null) would leave it, with the
// record and names saved as OK saves them. Nothing is committed. nullopt after saying why.
std::optional<ProfileFile> profileAfter(const DataPaths& paths, const ProfileState& state,
                                        const StrIni& strIni, const ButtonCaptions& captions,
                                        int sensorType, DataTransaction* tx,
                                        const char* nothingDone);
// The configurator's mouse: its sensor type, else fallback.
int sensorThrough(ConfiguratorClient& via, int fallback);
// For --apply: Done when the configurator's mouse is connected, else says so as connect does.
Exit mouseThrough(ConfiguratorClient& via);
// Hands a change to the configurator: after is what the folder is to hold, sent in the parts
// where it differs from before (whole when they differ elsewhere). sent: whether the mouse got
// it. Says why not, with nothingDone, when refused.
Exit handOver(ConfiguratorClient& via, const ProfileFile& before, const ProfileFile& after,
              const char* nothingDone, bool* sent = nullptr);
// A call the configurator refused: said, with nothingDone, and its exit status.
Exit refusedThrough(const ConfiguratorClient::Answer& answer, const char* nothingDone);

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
