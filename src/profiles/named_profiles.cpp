/*
 * Keeps named profiles as .json files in the data folder's profiles subfolder. Alongside them it
 * keeps a current-profile mark naming the one in effect, an applications file pairing application
 * names with profiles, and a before-applications file holding settings kept from before a switch.
 * Each edit opens a DataTransaction on the data folder, stages puts and removes, and commits, so a
 * profile file, the mark and the application rules change together or not at all. Switching reads
 * and checks a profile file with readSwitchable; makeCurrent then stages it into the folder
 * through stageFolderProfile and sets the mark. stageCurrentProfileInStep, installed as the
 * transaction commit rule, refreshes the marked profile's file when a commit changes the folder's
 * own files, or clears the mark when it cannot.
 */
#include "profiles/named_profiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>

#include "profile/atomic_file.h"
#include "profile/data_transaction.h"
#include "profile/file_io.h"
#include "profiles/folder_profile.h"

namespace rx {

namespace {

// Counted in QString units, so a character outside the Basic Multilingual Plane takes two of the
// 64.
constexpr int kMaxNameLength = 64;
// Cap for the mark's file; the applications file is allowed 64 times as much (262144 bytes).
constexpr qint64 kMaxMarkerBytes = 4096;
const QString kSuffix = QStringLiteral(".json");

}  // namespace

QString profilesFolder(const DataPaths& paths) {
    return paths.folder() + QStringLiteral("/profiles");
}

QString profileFile(const DataPaths& paths, const QString& name) {
    return profilesFolder(paths) + QLatin1Char('/') + name + kSuffix;
}

QString currentProfileFile(const DataPaths& paths) {
    return paths.folder() + QStringLiteral("/current-profile");
}

// Empty means acceptable. The name becomes part of a path, so slashes are refused; a leading dot
// also keeps "." and ".." out. For example, "Work" passes while ".hidden", " Work" and "Work " do
// not.
QString profileNameProblem(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("a profile needs a name");
    if (name.size() > kMaxNameLength)
        return QStringLiteral("a profile's name has at most %1 characters").arg(kMaxNameLength);
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QStringLiteral("a profile's name has no control characters, / or \\");
    }
    if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' ')) ||
        name.endsWith(QLatin1Char(' ')))
        return QStringLiteral("a profile's name does not begin with . or a space, nor end in one");
    return {};
}

// Non-empty text is a reason not to use the profiles folder; callers then list no profiles and
// treat none as current.
QString profilesFolderProblem(const DataPaths& paths) {
    return QFile::decodeName(QByteArray::fromStdString(
        fileio::untrustedLink(QFile::encodeName(profilesFolder(paths)).toStdString())));
}

std::vector<NamedProfile> listProfiles(const DataPaths& paths) {
    std::vector<NamedProfile> out;
    if (!profilesFolderProblem(paths).isEmpty()) return out;
    const QDir folder(profilesFolder(paths));
    const std::optional<QString> current = currentProfile(paths);
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        // Drops ".json", e.g. "Work.json" gives "Work"; files whose stem is not a valid profile
        // name are left out.
        const QString name = file.fileName().chopped(kSuffix.size());
        if (!profileNameProblem(name).isEmpty()) continue;
        out.push_back({name, current && *current == name});
    }
    // Case-insensitive order with a case-sensitive tie-break keeps the order fixed: "apple",
    // "Apple", "banana" sort as "Apple", "apple", "banana".
    std::sort(out.begin(), out.end(), [](const NamedProfile& a, const NamedProfile& b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return out;
}

std::optional<QString> currentProfile(const DataPaths& paths) {
    const FileReadResult read = readRegularFile(currentProfileFile(paths), kMaxMarkerBytes);
    if (read.status != FileReadStatus::Ok) return std::nullopt;
    // Trimming drops the newline stageCurrentProfile appends; a mark with an invalid name, or
    // naming a profile whose file is gone, counts as no current profile.
    const QString name = QString::fromUtf8(read.bytes).trimmed();
    if (!profileNameProblem(name).isEmpty() || !profilesFolderProblem(paths).isEmpty() ||
        !QFileInfo(profileFile(paths, name)).isFile())
        return std::nullopt;
    return name;
}

void stageCurrentProfile(DataTransaction& tx, const DataPaths& paths, const QString& name) {
    // An empty name stages an empty file rather than a removal, which markedName reads as empty
    // and currentProfile rejects as a name.
    tx.put(currentProfileFile(paths), name.isEmpty() ? QByteArray() : name.toUtf8() + '\n');
}

QString applicationsFile(const DataPaths& paths) {
    return profilesFolder(paths) + QStringLiteral("/applications");
}

std::vector<ApplicationRule> applicationRules(const DataPaths& paths, QString* error) {
    std::vector<ApplicationRule> rules;
    const FileReadResult read = readRegularFile(applicationsFile(paths), kMaxMarkerBytes * 64);
    // Only a real read failure fills *error; a missing file yields no rules and no error, so
    // callers can tell "no rules" from "unreadable".
    if (read.status == FileReadStatus::TooLarge && error)
        *error = QStringLiteral("%1 holds more than %2 bytes and cannot be read")
                     .arg(applicationsFile(paths))
                     .arg(kMaxMarkerBytes * 64);
    else if (read.status != FileReadStatus::Ok && read.status != FileReadStatus::Missing && error)
        *error = read.error;
    if (read.status != FileReadStatus::Ok) return rules;
    // Each line is application, tab, profile. Lines without exactly one tab, including the empty
    // piece after the last newline, and lines with invalid names are skipped.
    for (const QByteArray& line : read.bytes.split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 2) continue;
        const QString app = QString::fromUtf8(parts[0]);
        const QString profile = QString::fromUtf8(parts[1]);
        if (applicationNameProblem(app).isEmpty() && profileNameProblem(profile).isEmpty())
            rules.push_back({app, profile});
    }
    return rules;
}

std::optional<QString> profileForApplication(const std::vector<ApplicationRule>& rules,
                                             const QString& app) {
    // Only the application is compared, case-insensitively, and the first matching rule wins.
    for (const ApplicationRule& r : rules)
        if (r.app.compare(app, Qt::CaseInsensitive) == 0) return r.profile;
    return std::nullopt;
}

QString applicationNameProblem(const QString& app) {
    if (app.isEmpty() || app.size() > 128)
        return QStringLiteral("an application's name has 1 to 128 characters");
    // isSpace also catches tabs and line breaks, which keeps names from breaking the
    // tab-and-newline format of the applications file.
    for (const QChar c : app)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return QStringLiteral("an application's name has no spaces or control characters");
    return {};
}

void stageApplicationRules(DataTransaction& tx, const DataPaths& paths,
                           const std::vector<ApplicationRule>& rules) {
    QByteArray text;
    for (const ApplicationRule& r : rules)
        text += r.app.toUtf8() + '\t' + r.profile.toUtf8() + '\n';
    // With no rules left the file is removed rather than written empty.
    if (text.isEmpty())
        tx.remove(applicationsFile(paths));
    else
        tx.put(applicationsFile(paths), text);
}

namespace {

// The profile a file holds, checked as switching to it checks; Done and profile set, or why not.
// missing: what is said when the file is not there.
ProfileSwitch readSwitchable(const QString& file, const std::string& missing) {
    using Result = ProfileSwitch::Result;
    ProfileSwitch out;
    const FileReadResult read = readRegularFile(file, kMaxProfileFileBytes);
    // Only a missing file is Result::Missing; other read failures return the read error without
    // setting result.
    if (read.status == FileReadStatus::Missing) {
        out.result = Result::Missing;
        out.error = missing;
        return out;
    }
    if (read.status != FileReadStatus::Ok) {
        out.error = read.error.toStdString();
        return out;
    }
    std::string error;
    std::optional<ProfileFile> parsed = readProfileFile(read.bytes, file.toStdString(), error);
    // A profile that parses but whose macros record.ini cannot hold is NotAccepted, so it is
    // refused before makeCurrent takes the folder's lock.
    if (!parsed || !macrosStorable(*parsed, error)) {
        out.result = Result::NotAccepted;
        out.error = error;
        return out;
    }
    out.result = Result::Done;
    out.profile = std::move(parsed);
    return out;
}

// The folder gets profile and the mark names markAs (none when empty); extra adds what else
// goes into the same change.
ProfileSwitch makeCurrent(const DataPaths& paths, ProfileSwitch read, const QString& markAs,
                          const std::function<bool(DataTransaction&, std::string&)>& extra) {
    using Result = ProfileSwitch::Result;
    // A profile that could not be read is returned as is, without locking the folder.
    if (read.result != Result::Done) return read;
    ProfileSwitch out;
    DataTransaction tx(paths.folder());
    if (!tx.locked()) {
        out.error = tx.error().toStdString();
        return out;
    }
    // extra runs before the new profile is staged, so the keep step in switchNamedProfile still
    // reads the folder's present settings. A false from either step leaves tx uncommitted.
    if (extra && !extra(tx, out.error)) return out;
    if (!stageFolderProfile(tx, paths, *read.profile, out.error)) return out;
    stageCurrentProfile(tx, paths, markAs);
    if (!tx.commit()) {
        out.error = tx.error().toStdString();
        return out;
    }
    out.result = Result::Done;
    out.profile = std::move(read.profile);
    return out;
}

}  // namespace

ProfileSwitch switchNamedProfile(const DataPaths& paths, const QString& name, bool keepBefore) {
    // Runs only when keepBefore is set and no named profile is current, since those settings would
    // otherwise be lost. They are read through tx, with sensorType 0, and written to
    // before-applications; empty bytes from writeProfileFile count as failure.
    const auto keep = [&](DataTransaction& tx, std::string& error) {
        if (!keepBefore || currentProfile(paths)) return true;
        QString why;
        const std::optional<ProfileFile> now = stagedFolderProfile(tx, paths, 0, why);
        const QByteArray bytes = now ? writeProfileFile(*now) : QByteArray();
        if (bytes.isEmpty()) {
            error = "the settings now could not be kept to come back to" +
                    (why.isEmpty() ? std::string() : ": " + why.toStdString());
            return false;
        }
        // Made outside the transaction, because the profiles folder may not exist yet when
        // before-applications is staged into it.
        if (!fileio::makeFolderOfOwner(QFile::encodeName(profilesFolder(paths)).toStdString())) {
            error = "the folder " + profilesFolder(paths).toStdString() + " cannot be made";
            return false;
        }
        tx.put(beforeProfileFile(paths), bytes);
        return true;
    };
    return makeCurrent(paths,
                       readSwitchable(profileFile(paths, name),
                                      "there is no profile '" + name.toStdString() + "'"),
                       name, keep);
}

QString beforeProfileFile(const DataPaths& paths) {
    return profilesFolder(paths) + QStringLiteral("/before-applications");
}

ProfileSwitch switchToProfileFromBefore(const DataPaths& paths) {
    const QString file = beforeProfileFile(paths);
    // An empty mark, because these settings belong to no named profile; the kept file is removed
    // in the same commit, so it can be switched back to once.
    return makeCurrent(paths, readSwitchable(file, "no settings from before are kept"), {},
                       [&](DataTransaction& tx, std::string&) {
                           tx.remove(file);
                           return true;
                       });
}

// The commit rule, run on each commit. It does nothing when the mark itself changes, when none of
// config.bin, str.ini and record.ini change, when no profile is current, or when the commit writes
// that profile's file. Otherwise it rebuilds the file from the staged folder, or clears the mark
// if that fails; it always returns true.
bool stageCurrentProfileInStep(DataTransaction& tx, QString*) {
    const DataPaths paths(tx.folder());
    // A switch, a save, a rename or a delete sets the mark and says what it names.
    if (tx.changes(currentProfileFile(paths))) return true;
    if (!tx.changes(paths.configBin()) && !tx.changes(paths.strIni()) &&
        !tx.changes(paths.recordIni()))
        return true;
    const std::optional<QString> name = currentProfile(paths);
    if (!name) return true;
    const QString file = profileFile(paths, *name);
    if (tx.changes(file)) return true;
    const FileReadResult old = readRegularFile(file, kMaxProfileFileBytes);
    std::string error;
    std::optional<ProfileFile> before;
    if (old.status == FileReadStatus::Ok)
        before = readProfileFile(old.bytes, file.toStdString(), error);
    QString why;
    std::optional<ProfileFile> now;
    // sensorType comes from the old file because the folder's files do not hold it.
    if (before) now = stagedFolderProfile(tx, paths, before->sensorType, why);
    const QByteArray bytes = now ? writeProfileFile(*now) : QByteArray();
    // The new bytes must parse back; if the old file was unreadable or the rebuild fails, the
    // profile is no longer marked current instead.
    if (bytes.isEmpty() || !readProfileFile(bytes, file.toStdString(), error)) {
        stageCurrentProfile(tx, paths, {});
        return true;
    }
    // Written only when the bytes differ, so an unchanged profile file is not rewritten.
    if (bytes != old.bytes) tx.put(file, bytes);
    return true;
}

void keepCurrentProfileInStep() {
    // Set on DataTransaction itself, not one instance, so it applies to the transactions that
    // follow.
    DataTransaction::setCommitRule(stageCurrentProfileInStep);
}

namespace {

// Why something at a profile's path is no profile's file (a FIFO, a folder...), or empty when
// nothing is there or a regular file is.
QString notAProfileFile(const QString& path) {
    // With maxBytes 0 only the status matters: Missing, Ok and TooLarge all give an empty string,
    // so only a non-regular file or a failed check is reported.
    const FileReadResult read = readRegularFile(path, 0);
    return read.status == FileReadStatus::NotRegular || read.status == FileReadStatus::Failed
               ? read.error
               : QString();
}

// The name current-profile holds, whether or not that profile is there.
QString markedName(const DataPaths& paths) {
    // Unlike currentProfile, the name is neither validated nor looked up, so edits still clear or
    // move a mark that names a missing profile.
    const FileReadResult marker = readRegularFile(currentProfileFile(paths), 4096);
    return marker.status == FileReadStatus::Ok ? QString::fromUtf8(marker.bytes).trimmed()
                                               : QString();
}

ProfileEdit edited(ProfileEdit::Result result, QString error = {}) {
    return {result, std::move(error)};
}

ProfileEdit committed(DataTransaction& tx) {
    if (!tx.commit()) return edited(ProfileEdit::Result::Failed, tx.error());
    return edited(ProfileEdit::Result::Done);
}

}  // namespace

ProfileEdit saveNamedProfile(const DataPaths& paths, const QString& name, const QByteArray& profile,
                             bool markCurrent) {
    using Result = ProfileEdit::Result;
    // Empty bytes are how the profile writer signals failure.
    if (profile.isEmpty())
        return edited(Result::Failed, QStringLiteral("the profile could not be written as a file"));
    if (!fileio::makeFolderOfOwner(QFile::encodeName(profilesFolder(paths)).toStdString()))
        return edited(Result::Failed,
                      QStringLiteral("the folder %1 cannot be made").arg(profilesFolder(paths)));
    // The file and the mark: one change.
    DataTransaction tx(paths.folder());
    if (!tx.locked()) return edited(Result::Locked, tx.error());
    tx.put(profileFile(paths, name), profile);
    // Overwriting the file without marking it clears a mark that named it, since the folder's
    // settings are not the ones just written.
    if (markCurrent)
        stageCurrentProfile(tx, paths, name);
    else if (markedName(paths) == name)
        stageCurrentProfile(tx, paths, {});
    return committed(tx);
}

ProfileEdit renameNamedProfile(const DataPaths& paths, const QString& from, const QString& to) {
    using Result = ProfileEdit::Result;
    // Under the folder's lock, so that no profile of that name comes in the meantime.
    DataTransaction tx(paths.folder());
    if (!tx.locked()) return edited(Result::Locked, tx.error());
    const QString source = profileFile(paths, from);
    const QString target = profileFile(paths, to);
    // Something that is no profile's file is said to be so, at either end.
    for (const QString& path : {source, target})
        if (const QString why = notAProfileFile(path); !why.isEmpty())
            return edited(Result::Failed, why);
    // Existence is checked before the same-name case, so renaming a missing profile to itself is
    // Missing, not Done.
    if (!QFileInfo(source).isFile()) return edited(Result::Missing);
    if (from == to) return edited(Result::Done);
    if (QFileInfo(target).isFile()) return edited(Result::Exists);
    const FileReadResult read = readRegularFile(source, kMaxProfileFileBytes);
    if (read.status != FileReadStatus::Ok) return edited(Result::Failed, read.error);
    // A rename is staged as a copy of the bytes plus a removal, committed together.
    tx.put(target, read.bytes);
    tx.remove(source);
    if (markedName(paths) == from) stageCurrentProfile(tx, paths, to);
    // Its applications follow it; a file of them that cannot be read is not replaced.
    QString rulesError;
    std::vector<ApplicationRule> rules = applicationRules(paths, &rulesError);
    if (!rulesError.isEmpty()) return edited(Result::Failed, rulesError);
    bool renamed = false;
    for (ApplicationRule& r : rules)
        if (r.profile == from) r.profile = to, renamed = true;
    if (renamed) stageApplicationRules(tx, paths, rules);
    return committed(tx);
}

ProfileEdit deleteNamedProfile(const DataPaths& paths, const QString& name) {
    using Result = ProfileEdit::Result;
    DataTransaction tx(paths.folder());
    if (!tx.locked()) return edited(Result::Locked, tx.error());
    const QString file = profileFile(paths, name);
    if (const QString why = notAProfileFile(file); !why.isEmpty())
        return edited(Result::Failed, why);
    if (!QFileInfo(file).isFile()) return edited(Result::Missing);
    tx.remove(file);
    if (markedName(paths) == name) stageCurrentProfile(tx, paths, {});
    // Its applications go with it; a file of them that cannot be read is not replaced.
    QString rulesError;
    std::vector<ApplicationRule> rules = applicationRules(paths, &rulesError);
    if (!rulesError.isEmpty()) return edited(Result::Failed, rulesError);
    // The applications file is rewritten only when at least one rule named the deleted profile.
    if (std::erase_if(rules, [&](const ApplicationRule& r) { return r.profile == name; }) > 0)
        stageApplicationRules(tx, paths, rules);
    return committed(tx);
}

ProfileEdit setProfileApplications(const DataPaths& paths, const QString& name,
                                   const QStringList& apps) {
    using Result = ProfileEdit::Result;
    DataTransaction tx(paths.folder());
    if (!tx.locked()) return edited(Result::Locked, tx.error());
    if (!QFileInfo(profileFile(paths, name)).isFile()) return edited(Result::Missing);
    QString rulesError;
    std::vector<ApplicationRule> rules = applicationRules(paths, &rulesError);
    if (!rulesError.isEmpty()) return edited(Result::Failed, rulesError);
    // Drops the profile's old rules and any rule giving one of these applications to another
    // profile, so afterwards each listed application points here.
    std::erase_if(rules, [&](const ApplicationRule& r) {
        return r.profile == name || apps.contains(r.app, Qt::CaseInsensitive);
    });
    // The check skips duplicates within apps, case-insensitively: ["Foo", "foo"] gives one rule
    // for "Foo". An empty list only removes the profile's rules.
    for (const QString& app : apps)
        if (!profileForApplication(rules, app)) rules.push_back({app, name});
    stageApplicationRules(tx, paths, rules);
    return committed(tx);
}

}  // namespace rx
