#include "profile/data_transaction.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <string>

#include "profile/atomic_file.h"
#include "profile/file_io.h"

namespace rx {

namespace {

using fileio::Fd;
using fileio::folderOf;
using fileio::nameOf;
using fileio::openReserved;
using fileio::openRetrying;
using fileio::reason;
using fileio::removeFile;
using fileio::step;
using fileio::writeInPlace;
using fileio::writeNewFile;

constexpr char kPlanName[] = ".rx240-plan";
constexpr char kJournalName[] = ".rx240-journal";
constexpr char kJournalTempName[] = ".rx240-journal.tmp";
constexpr char kTempSuffix[] = ".rx240-tmp";
constexpr char kStagePrefix[] = ".rx240-stage-";
constexpr char kJournalHeader[] = "rx240-journal 1";
// Far more than a journal of three files ever needs, and a bound for a damaged one.
constexpr qint64 kMaxJournalBytes = 1024 * 1024;

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString fromNative(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// ".<name>.rx240-tmp" beside path.
std::string tempBeside(const std::string& path) {
    return join(folderOf(path), "." + nameOf(path) + kTempSuffix);
}

// The file a temporary ".<name>.rx240-tmp" replaces; empty when the name is not of that form.
std::string targetOfTemp(const std::string& temp) {
    const std::string name = nameOf(temp);
    const std::string suffix = kTempSuffix;
    if (name.size() <= suffix.size() + 1 || name[0] != '.' || !name.ends_with(suffix)) return {};
    return join(folderOf(temp), name.substr(1, name.size() - suffix.size() - 1));
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// --- The journal: "R <temp>" renames a temporary over the file it is named after; "C <stage>
// <name>" copies a staged file of the data folder into the file <name> of the folder (a link
// there followed) in place; "D <path>" removes a file of the folder or of a folder in it.
// Paths are percent-encoded.

struct Step {
    bool copy = false;
    bool remove = false;
    std::string source;  // the file removed, for a removal
    std::string name;    // copy only
};

// What a removal may name, whatever a damaged list says: a file of the folder, or of a folder
// in it, that is none of ours.
bool mayRemove(const std::string& path, const std::string& folder) {
    if (!path.starts_with('/') || path.find("/../") != std::string::npos ||
        path.find("/./") != std::string::npos)
        return false;
    const std::string name = nameOf(path);
    if (name.empty() || name.starts_with('.')) return false;
    const std::string parent = folderOf(path);
    return parent == folder || folderOf(parent) == folder;
}

QByteArray encode(const std::string& text) {
    return QByteArray::fromStdString(text).toPercentEncoding("/.-_");
}

QByteArray journalText(const std::vector<Step>& steps) {
    QByteArray text = QByteArray(kJournalHeader) + '\n';
    for (const Step& s : steps) {
        text += (s.remove ? "D " : s.copy ? "C " : "R ") + encode(s.source);
        if (s.copy) text += ' ' + encode(s.name);
        text += '\n';
    }
    text += "end " + QByteArray::number(qsizetype(steps.size())) + '\n';
    return text;
}

// A plan lists the temporaries a change may leave, one "T <path>" a line.
QByteArray planText(const std::vector<std::string>& temporaries) {
    QByteArray text = QByteArray(kJournalHeader) + '\n';
    for (const std::string& t : temporaries) text += "T " + encode(t) + '\n';
    text += "end " + QByteArray::number(qsizetype(temporaries.size())) + '\n';
    return text;
}

// Whether path is a file of the folder or of a folder in it.
bool insideFolder(const std::string& path, const std::string& folder) {
    const std::string parent = folderOf(path);
    return parent == folder || folderOf(parent) == folder;
}

// Whether a link of the folder (or of a folder in it) leads to target: a file elsewhere that a
// change of the folder replaces through its link.
bool ledToFromFolder(const std::string& target, const std::string& folder) {
    std::vector<std::string> folders = {folder};
    for (size_t i = 0; i < folders.size(); ++i) {
        DIR* dir = ::opendir(folders[i].c_str());
        if (!dir) continue;
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = join(folders[i], name);
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode) && i == 0) folders.push_back(path);
            if (!S_ISLNK(st.st_mode)) continue;
            fileio::Target resolved;
            int err = 0;
            std::string why;
            if (fileio::resolveTarget(path, resolved, err, why) && resolved.path == target) {
                ::closedir(dir);
                return true;
            }
        }
        ::closedir(dir);
    }
    return false;
}

// Only our own temporaries are ever touched, whatever a damaged or planted list says: in the
// folder, or beside a file elsewhere that a link of the folder leads to.
bool isOurTemporary(const std::string& path, const std::string& folder) {
    const std::string name = nameOf(path);
    if (!path.starts_with('/') || path.find("/../") != std::string::npos || path.ends_with("/.."))
        return false;
    if (name.starts_with(kStagePrefix)) return folderOf(path) == folder;
    const std::string target = targetOfTemp(path);
    return !target.empty() && (insideFolder(path, folder) || ledToFromFolder(target, folder));
}

// Parses a journal or plan; false for anything damaged.
bool parseList(const QByteArray& text, const std::string& folder, std::vector<Step>& steps,
               std::vector<std::string>* temporaries) {
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || lines.first() != kJournalHeader || !lines.last().isEmpty())
        return false;
    lines.removeLast();
    const QByteArray end = lines.takeLast();
    qsizetype count = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        if (parts.isEmpty()) return false;
        Step s;
        if (temporaries) {
            if (parts.size() != 2 || parts[0] != "T") return false;
            const std::string path = QByteArray::fromPercentEncoding(parts[1]).toStdString();
            if (!isOurTemporary(path, folder)) return false;
            temporaries->push_back(path);
        } else if (parts[0] == "R" && parts.size() == 2) {
            s.source = QByteArray::fromPercentEncoding(parts[1]).toStdString();
            if (!isOurTemporary(s.source, folder) || targetOfTemp(s.source).empty()) return false;
            steps.push_back(s);
        } else if (parts[0] == "D" && parts.size() == 2) {
            s.remove = true;
            s.source = QByteArray::fromPercentEncoding(parts[1]).toStdString();
            if (!mayRemove(s.source, folder)) return false;
            steps.push_back(s);
        } else if (parts[0] == "C" && parts.size() == 3) {
            s.copy = true;
            s.source = QByteArray::fromPercentEncoding(parts[1]).toStdString();
            s.name = QByteArray::fromPercentEncoding(parts[2]).toStdString();
            if (!isOurTemporary(s.source, folder) || !nameOf(s.source).starts_with(kStagePrefix) ||
                s.name.empty() || s.name.find('/') != std::string::npos || s.name == "." ||
                s.name == "..")
                return false;
            steps.push_back(s);
        } else {
            return false;
        }
        ++count;
    }
    return end == "end " + QByteArray::number(count);
}

// Reads one of our lists; nullopt when it is not there. A list that someone other than us or
// root wrote into a folder we do not own is not acted on.
std::optional<QByteArray> readList(const std::string& path, bool& usable, std::string& why) {
    usable = true;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode) || !fileio::mayFollow(path, st)) {
        usable = false;
        why = path + " was not left by you or root; it was not acted on";
        return QByteArray();
    }
    const FileReadResult read = readRegularFile(fromNative(path), kMaxJournalBytes);
    if (read.status == FileReadStatus::Missing) return std::nullopt;
    if (read.status != FileReadStatus::Ok) {
        usable = false;
        why = read.error.toStdString();
        return QByteArray();
    }
    return read.bytes;
}

// Carries out the steps of a committed journal; each step can be run again after a crash.
bool rollForward(const std::string& folder, const std::vector<Step>& steps, std::string& why) {
    for (const Step& s : steps) {
        if (!exists(s.source)) continue;  // done before
        if (s.remove) {
            if (!step() || ::unlink(s.source.c_str()) != 0) {
                const int err = errno;
                why = "removing " + s.source + " failed: " + reason(err);
                return false;
            }
            fileio::syncFolder(folderOf(s.source));
            continue;
        }
        if (!s.copy) {
            const std::string target = targetOfTemp(s.source);
            if (!step() || ::rename(s.source.c_str(), target.c_str()) != 0) {
                const int err = errno;
                why = "renaming " + s.source + " over " + target + " failed: " + reason(err);
                return false;
            }
            continue;
        }
        const FileReadResult staged = readRegularFile(fromNative(s.source), kMaxIniFileBytes);
        if (staged.status != FileReadStatus::Ok) {
            why = staged.error.toStdString();
            return false;
        }
        fileio::Target target;
        int err = 0;
        if (!fileio::resolveTarget(join(folder, s.name), target, err, why)) return false;
        Fd fd;
        if (openReserved(target.path, off_t(staged.bytes.size()), fd, why) != 0 ||
            writeInPlace(fd, staged.bytes, target.path, why) != 0)
            return false;
        if (!removeFile(s.source)) {
            const int e = errno;
            why = "cannot remove " + s.source + ": " + reason(e);
            return false;
        }
    }
    return true;
}

// What the folder itself holds of ours besides the lists.
std::vector<std::string> strays(const std::string& folder) {
    std::vector<std::string> found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return found;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (isDataFolderTemporary(QFile::decodeName(name.c_str())))
            found.push_back(join(folder, name));
    }
    ::closedir(dir);
    return found;
}

// Recovery under the folder's lock.
bool recoverLocked(const std::string& folder, std::string& why) {
    const std::string journal = join(folder, kJournalName);
    const std::string plan = join(folder, kPlanName);
    bool usable = true;
    if (const auto text = readList(journal, usable, why)) {
        if (!usable) return false;
        std::vector<Step> steps;
        // A journal is synced before it takes its name, so a damaged one never was a commit.
        if (parseList(*text, folder, steps, nullptr)) {
            if (!rollForward(folder, steps, why)) {
                why = "an earlier change of " + folder + " could not be completed: " + why;
                return false;
            }
            fileio::syncFolder(folder);
        }
        if (!removeFile(journal)) {
            const int err = errno;
            why = "cannot remove " + journal + ": " + reason(err);
            return false;
        }
    }
    if (const auto text = readList(plan, usable, why)) {
        if (!usable) return false;
        std::vector<Step> unused;
        std::vector<std::string> temporaries;
        if (parseList(*text, folder, unused, &temporaries)) {
            for (const std::string& t : temporaries) {
                if (!removeFile(t)) {
                    const int err = errno;
                    why = "cannot remove " + t + ": " + reason(err);
                    return false;
                }
            }
        }
    }
    // The plan goes last: until then it still names what a crash may have left elsewhere.
    for (const std::string& s : strays(folder)) {
        if (nameOf(s) == kPlanName) continue;
        if (!removeFile(s)) {
            const int err = errno;
            why = "cannot remove " + s + ": " + reason(err);
            return false;
        }
    }
    if (exists(plan) && !removeFile(plan)) {
        const int err = errno;
        why = "cannot remove " + plan + ": " + reason(err);
        return false;
    }
    return true;
}

std::string absoluteFolder(const QString& folder) {
    return native(QFileInfo(folder).absoluteFilePath());
}

}  // namespace

bool isDataFolderTemporary(const QString& fileName) {
    const std::string name = QFile::encodeName(fileName).toStdString();
    return name == kPlanName || name == kJournalName || name == kJournalTempName ||
           name.starts_with(kStagePrefix) || !targetOfTemp("/" + name).empty();
}

bool recoverDataFolder(const QString& folder, QString* error) {
    const std::string dir = absoluteFolder(folder);
    if (strays(dir).empty()) return true;
    const FolderLock lock(folder);
    if (!lock.locked()) {
        if (error) *error = lock.error();
        return false;
    }
    std::string why;
    if (recoverLocked(dir, why)) return true;
    if (error) *error = fromNative(why);
    return false;
}

void DataTransaction::setFaultHookForTests(FaultHook hook) {
    fileio::setFaultHook(hook);
}

DataTransaction::DataTransaction(QString folder, int lockTimeoutMs)
    : folder_(std::move(folder)), lock_(folder_, lockTimeoutMs) {
    if (!lock_.locked()) error_ = lock_.error();
}

DataTransaction::~DataTransaction() = default;

namespace {
DataTransaction::CommitRule& commitRule() {
    static DataTransaction::CommitRule rule;
    return rule;
}
}  // namespace

void DataTransaction::setCommitRule(CommitRule rule) {
    commitRule() = std::move(rule);
}

void DataTransaction::put(const QString& given, QByteArray data) {
    // One spelling per file, so that what was staged is found again however it is named.
    const QString path = QDir::cleanPath(given);
    for (File& f : files_) {
        if (f.path == path) {
            f.data = std::move(data);
            f.remove = false;
            return;
        }
    }
    files_.push_back({path, std::move(data)});
}

void DataTransaction::remove(const QString& given) {
    const QString path = QDir::cleanPath(given);
    for (File& f : files_) {
        if (f.path == path) {
            f.data.clear();
            f.remove = true;
            return;
        }
    }
    files_.push_back({path, QByteArray(), true});
}

std::optional<QByteArray> DataTransaction::staged(const QString& given) const {
    const QString path = QDir::cleanPath(given);
    for (const File& f : files_)
        if (f.path == path && !f.remove) return f.data;
    return std::nullopt;
}

bool DataTransaction::changes(const QString& given) const {
    const QString path = QDir::cleanPath(given);
    for (const File& f : files_)
        if (f.path == path) return true;
    return false;
}

bool DataTransaction::commit() {
    if (!lock_.locked()) {
        error_ = lock_.error();
        return false;
    }
    if (files_.empty()) return true;
    if (const CommitRule& rule = commitRule(); rule && !ruleApplied_) {
        ruleApplied_ = true;
        QString why;
        if (!rule(*this, &why)) {
            error_ = why + QStringLiteral("; nothing was changed");
            return false;
        }
    }
    const std::string folder = absoluteFolder(folder_);
    std::string why;
    const auto refuse = [&](const std::string& text) {
        const int code = errno;
        error_ = fromNative(text + "; nothing was changed");
        errno = code != 0 ? code : EIO;
        return false;
    };
    if (!recoverLocked(folder, why)) return refuse(why);

    struct Change {
        std::string name;  // as given, for messages
        const QByteArray* data = nullptr;
        fileio::Target target;
        bool copy = false;
        std::string temp;   // beside the target
        std::string stage;  // in the folder
    };
    std::vector<Change> changes;
    std::vector<std::string> removals;
    for (const File& f : files_) {
        if (f.remove) {
            const std::string path = native(QFileInfo(f.path).absoluteFilePath());
            if (std::string refused = fileio::untrustedFolder(path, "removed"); !refused.empty())
                return refuse(refused);
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0) continue;  // gone already
            // A link goes itself, whatever it leads to.
            if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
                return refuse(path + " is " + fileio::kindOf(st.st_mode) + ", not a regular file");
            if (!mayRemove(path, folder))
                return refuse(path + " is not a file of the folder " + folder);
            removals.push_back(path);
            continue;
        }
        Change c;
        c.name = native(f.path);
        c.data = &f.data;
        int err = 0;
        if (!fileio::resolveTarget(native(QFileInfo(f.path).absoluteFilePath()), c.target, err,
                                   why))
            return refuse(why);
        if (c.target.exists && !S_ISREG(c.target.st.st_mode))
            return refuse(c.name + " is " + fileio::kindOf(c.target.st.st_mode) +
                          ", not a regular file");
        // Two names of one file: the last word counts.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            if (it->target.path == c.target.path) {
                changes.erase(it);
                break;
            }
        changes.push_back(std::move(c));
    }
    if (changes.empty() && removals.empty()) return true;
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i].temp = tempBeside(changes[i].target.path);
        changes[i].stage = join(folder, kStagePrefix + std::to_string(i));
    }

    // The plan first, so that whatever a crash leaves from here on is found and removed.
    std::vector<std::string> temporaries;
    for (const Change& c : changes) {
        temporaries.push_back(c.temp);
        temporaries.push_back(c.stage);
    }
    const std::string plan = join(folder, kPlanName);
    int err = writeNewFile(plan, planText(temporaries), nullptr, why, true);
    if (err == EACCES || err == EPERM || err == EROFS) {
        if (!removals.empty())
            return refuse(removals.front() + " cannot be removed: the folder " + folder +
                          " cannot be written (" + reason(err) + ")");
        // A folder we cannot write: in place, all the room taken before anything is written.
        std::vector<Fd> fds(changes.size());
        for (size_t i = 0; i < changes.size(); ++i) {
            const Change& c = changes[i];
            if (!c.target.exists)
                return refuse(c.name + " cannot be created: the folder " + folder +
                              " cannot be written (" + reason(err) + ")");
            if (openReserved(c.target.path, off_t(c.data->size()), fds[i], why) != 0)
                return refuse(why);
        }
        for (size_t i = 0; i < changes.size(); ++i) {
            if (writeInPlace(fds[i], *changes[i].data, changes[i].target.path, why) != 0) {
                error_ = fromNative(why + (i == 0 ? "; it may be only partly written"
                                                  : "; the files before it were written already"));
                return false;
            }
        }
        return true;
    }
    if (err != 0) return refuse(why);
    fileio::syncFolder(folder);

    const auto undo = [&](const std::string& text) {
        const int code = errno;
        std::string ignored;
        recoverLocked(folder, ignored);
        errno = code;
        return refuse(text);
    };
    std::vector<Step> steps;
    for (Change& c : changes) {
        const int e = writeNewFile(c.temp, *c.data, c.target.exists ? &c.target.st : nullptr, why);
        if (e == EPERM || ((e == EACCES || e == EROFS) && c.target.exists)) {
            // Someone else's file we may write, or one in a folder we cannot write: its new
            // content waits in our folder and is copied in once the change is made.
            c.copy = true;
            if (folderOf(native(QFileInfo(fromNative(c.name)).absoluteFilePath())) != folder)
                return undo(c.name + " is not a file of the folder " + folder);
            Fd reserved;
            if (openReserved(c.target.path, off_t(c.data->size()), reserved, why) != 0)
                return undo(why);
            if (writeNewFile(c.stage, *c.data, nullptr, why, true) != 0)
                return undo(c.name + " was not written: " + why);
            steps.push_back({true, false, c.stage, nameOf(c.name)});
        } else if ((e == EACCES || e == EROFS) && !c.target.exists) {
            return undo(c.name + " cannot be created: the folder " + folderOf(c.target.path) +
                        " cannot be written (" + reason(e) + ")");
        } else if (e != 0) {
            return undo(c.name + " was not written: " + why);
        } else {
            steps.push_back({false, false, c.temp, {}});
        }
    }
    for (const Change& c : changes) fileio::syncFolder(folderOf(c.temp));
    for (const std::string& path : removals) steps.push_back({false, true, path, {}});

    // The moment of change.
    const std::string journalTemp = join(folder, kJournalTempName);
    const std::string journal = join(folder, kJournalName);
    if (writeNewFile(journalTemp, journalText(steps), nullptr, why, true) != 0)
        return undo("the change could not be recorded: " + why);
    if (!step() || ::rename(journalTemp.c_str(), journal.c_str()) != 0) {
        const int e = errno;
        return undo("the change could not be recorded: " + reason(e));
    }
    fileio::syncFolder(folder);

    if (!recoverLocked(folder, why)) {
        error_ = fromNative(why +
                            "; the change is recorded and will be completed by the next "
                            "start of rx240 or rx240ctl");
        return false;
    }
    for (const Change& c : changes) fileio::syncFolder(folderOf(c.target.path));
    return true;
}

}  // namespace rx
