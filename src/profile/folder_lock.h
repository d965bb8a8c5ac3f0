// Locks that let the configurator and rx240ctl share one data folder.
//
// FolderLock is an flock(2) on an open descriptor of the folder itself: any user who can read
// the folder can take it, also when the folder is not writable, and it leaves no file behind.
// The kernel drops it with the process, so a crash leaves nothing stale.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace rx {

// Held around each read-modify-write of a file in a data folder, across our processes.
// Nests within one thread; another thread of the same process waits as another process would.
class FolderLock {
  public:
    explicit FolderLock(const QString& folder, int timeoutMs = 10000);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool locked() const;
    const QString& error() const;  // English, one line, when !locked()

  private:
    bool locked_ = false;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
    QString error_;
};

// The configurator marks the data folder it works on for as long as it runs, so that rx240ctl
// can refuse to change files that the configurator's next OK would overwrite. The mark is an
// flock on the file .rx240-configurator.lock in the folder, which holds the configurator's
// process id.
class ConfiguratorPresence {
  public:
    ConfiguratorPresence() = default;
    ~ConfiguratorPresence();
    ConfiguratorPresence(const ConfiguratorPresence&) = delete;
    ConfiguratorPresence& operator=(const ConfiguratorPresence&) = delete;

    // Marks folder until release() or the end of this object or process. False, quietly, when
    // the mark cannot be made (a read-only folder, or another process marks it already).
    bool claim(const QString& folder);
    void release();
    bool claimed() const { return fd_ >= 0; }

    // The process id of the configurator that marks folder; nullopt when none does. 0 when one
    // does but its id cannot be read.
    static std::optional<qint64> holder(const QString& folder);

    static constexpr const char* kFileName = ".rx240-configurator.lock";

  private:
    int fd_ = -1;
};

}  // namespace rx
