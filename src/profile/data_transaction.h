// Every change to a data folder (config.bin, str.ini, record.ini, the named profiles in its
// profiles/ folder) is one transaction: all the files it changes become new (or go) together,
// or none does.
//
// How: the new files are written and synced beside their targets first (".<name>.rx240-tmp"),
// listed in a plan (".rx240-journal.tmp"). Renaming the plan to ".rx240-journal" is the moment
// the change happens; then the files are renamed over their targets and the journal removed.
// Whoever finds the folder next (any of our programs, readers too, see recoverDataFolder):
// - a journal: rolls the change forward (renames what is still there to rename);
// - only a plan: rolls it back (removes the new files, the old ones were never touched).
// A file that cannot be replaced by a rename (someone else's file we may write, or a link to a
// folder we cannot write) gets its new content staged in the data folder and copied into it
// in place once the journal is there, so that too is finished by the next start.
//
// A data folder that we cannot write at all holds no journal: its files are then written in
// place, each only once the space for all of them has been reserved, so a full disk changes
// nothing; a kill in the middle of those writes cannot be undone there.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "profile/folder_lock.h"

namespace rx {

class DataTransaction {
  public:
    // Takes the folder's lock (see FolderLock) for as long as the transaction lives, so that
    // what is staged from the files as they are now is still true when it is committed.
    explicit DataTransaction(QString folder, int lockTimeoutMs = 10000);
    ~DataTransaction();
    DataTransaction(const DataTransaction&) = delete;
    DataTransaction& operator=(const DataTransaction&) = delete;

    const QString& folder() const { return folder_; }
    // False when the lock could not be had; error() says why and commit() fails.
    bool locked() const { return lock_.locked(); }
    const QString& error() const { return error_; }

    // The new content of path (a file in the folder). A second put of the same path replaces
    // the first.
    void put(const QString& path, QByteArray data);
    // The file at path (in the folder or a folder of it, such as profiles/) goes, together with
    // the rest of the change. A later put of the same path replaces this, and the other way
    // round.
    void remove(const QString& path);
    // What was put for path in this transaction, if anything.
    std::optional<QByteArray> staged(const QString& path) const;
    // Whether path is put or removed in this transaction.
    bool changes(const QString& path) const;
    bool empty() const { return files_.empty(); }

    // Writes everything at once. False with error() (English, one line, naming the file)
    // when nothing was changed; true when all of it was. Should the files be in place only
    // in part after the moment of change (an I/O error while renaming), the next start of any
    // of our programs completes them, and the error says so.
    bool commit();

    // What every change of a data folder stages last, under the same lock, from what the rest
    // of it staged: the program sets it once at its start (the current named profile's file
    // follows the folder's profile). False with error refuses the whole change.
    using CommitRule = std::function<bool(DataTransaction& tx, QString* error)>;
    static void setCommitRule(CommitRule rule);

    // Tests break a change at each of its steps: the hook is asked before every write, sync,
    // rename and removal (also while recovering) and returns 0 to go on or an errno to fail
    // that step. It may also end the process there.
    using FaultHook = int (*)();
    static void setFaultHookForTests(FaultHook hook);

  private:
    struct File {
        QString path;
        QByteArray data;
        bool remove = false;
    };
    QString folder_;
    FolderLock lock_;
    std::vector<File> files_;
    QString error_;
    bool ruleApplied_ = false;
};

// Brings the folder to one side of a change that a crash, a kill or a full disk cut short,
// and removes temporary files left behind. Every program calls it before it reads the folder.
// Cheap when there is nothing to do (no lock is taken then). False with error when something
// was found but could not be finished; the folder is then left as it was found.
bool recoverDataFolder(const QString& folder, QString* error = nullptr);

// The names of our temporary files in a data folder (for tests and cleaners).
bool isDataFolderTemporary(const QString& fileName);

}  // namespace rx
