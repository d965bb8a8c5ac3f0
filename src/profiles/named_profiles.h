// Named profiles: whole profiles kept beside the current one, one export file each in the data
// folder's "profiles" folder ("profiles/NAME.json", the form export writes). The current profile
// stays config.bin, str.ini and record.ini; "current-profile" names the named profile it was
// last switched to or saved as.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "profile/data_paths.h"
#include "profiles/profile_json.h"

namespace rx {

class DataTransaction;

struct NamedProfile {
    QString name;
    bool current = false;

    friend bool operator==(const NamedProfile&, const NamedProfile&) = default;
};

QString profilesFolder(const DataPaths& paths);
QString profileFile(const DataPaths& paths, const QString& name);
QString currentProfileFile(const DataPaths& paths);

// Why a name cannot be a profile's (one line), or empty: 1 to 64 characters, none of them a
// control character, "/" or "\", not beginning with "." or a space and not ending in a space.
QString profileNameProblem(const QString& name);

// Why the profiles folder may not be used, or empty: a link that someone other than us or root
// planted there is not followed, for reading as for writing.
QString profilesFolderProblem(const DataPaths& paths);

// The profiles there are, by name regardless of case (none when the folder may not be used).
std::vector<NamedProfile> listProfiles(const DataPaths& paths);
// The name current-profile holds, if that profile is still there.
std::optional<QString> currentProfile(const DataPaths& paths);
// current-profile names name (none when empty), as part of tx.
void stageCurrentProfile(DataTransaction& tx, const DataPaths& paths, const QString& name);

// Applications whose windows, when they have the focus, make a profile current: profiles/
// applications, one "APP<tab>PROFILE" a line. An application is named by its window's class
// (WM_CLASS) or Wayland app id, matched regardless of case.
struct ApplicationRule {
    QString app;
    QString profile;

    friend bool operator==(const ApplicationRule&, const ApplicationRule&) = default;
};
QString applicationsFile(const DataPaths& paths);
// A file that is there but cannot be read (too big, not a regular file, a link not followed)
// gives none, with error (one line) set: it is never replaced then.
std::vector<ApplicationRule> applicationRules(const DataPaths& paths, QString* error = nullptr);
// The profile an application's window makes current, if any.
std::optional<QString> profileForApplication(const std::vector<ApplicationRule>& rules,
                                             const QString& app);
// Why a name cannot be an application's, or empty: 1 to 128 characters, no space or control.
QString applicationNameProblem(const QString& app);
void stageApplicationRules(DataTransaction& tx, const DataPaths& paths,
                           const std::vector<ApplicationRule>& rules);

// Makes the named profile current: config.bin, str.ini, record.ini and the mark as one change of
// the folder. error (one line) says why not, and nothing was changed then.
struct ProfileSwitch {
    enum class Result { Done, Missing, NotAccepted, Failed } result = Result::Failed;
    std::string error;
    std::optional<ProfileFile> profile;  // what is current now, when Done
};
// keepBefore: when no named profile is current, what is current is kept first as the profile
// from before (below), in the same change, so that switching back brings all of it.
ProfileSwitch switchNamedProfile(const DataPaths& paths, const QString& name,
                                 bool keepBefore = false);

// The profile from before: what was current, with no named profile marked, when an
// application's window brought its own profile. Kept in profiles/before-applications (the
// export form, under a name no profile's file has, so it is never listed); switching back to
// it makes it current again with no profile marked, and removes it.
QString beforeProfileFile(const DataPaths& paths);
ProfileSwitch switchToProfileFromBefore(const DataPaths& paths);

// One truth for the settings: every change of the folder's profile (config.bin, str.ini,
// record.ini) while a named profile is current also rewrites that profile's file, in the same
// change, so that switching away and back never loses what was applied. A change that sets
// the mark itself (switch, save, rename, delete) says what it names. When the current
// profile's file cannot follow (it cannot be read, or the folder's profile cannot be written
// as a file), it is left as it is and the mark goes, so that no file claims what is not so.
bool stageCurrentProfileInStep(DataTransaction& tx, QString* error);
// Makes that the rule of every change of a data folder in this process (see
// DataTransaction::setCommitRule); each program calls it once at its start.
void keepCurrentProfileInStep();

// Saving, renaming and deleting a named profile, each one change of the folder that also keeps
// the mark and the applications' rules in step. Nothing is changed unless Done; error (one
// line) says why when Locked (the folder's lock) or Failed.
struct ProfileEdit {
    enum class Result { Done, Missing, Exists, Locked, Failed } result = Result::Failed;
    QString error;
};
// profile: the file's bytes (writeProfileFile); the mark then names it. markCurrent false:
// profile is not what the folder holds, so the mark does not name it (nor anything, if it
// named that profile before).
ProfileEdit saveNamedProfile(const DataPaths& paths, const QString& name, const QByteArray& profile,
                             bool markCurrent = true);
// Missing: no profile from; Exists: there is a profile to already.
ProfileEdit renameNamedProfile(const DataPaths& paths, const QString& from, const QString& to);
ProfileEdit deleteNamedProfile(const DataPaths& paths, const QString& name);
// The applications whose windows make the profile current: apps, in place of the ones it had;
// an application named by another profile moves to this one. Missing: no such profile; Failed
// when the rules that are there cannot be read (they are never replaced then).
ProfileEdit setProfileApplications(const DataPaths& paths, const QString& name,
                                   const QStringList& apps);

}  // namespace rx
