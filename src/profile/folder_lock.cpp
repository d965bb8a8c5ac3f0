#include "profile/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "profile/file_io.h"

namespace rx {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a waiter looks again while another process holds the lock.
constexpr milliseconds kFirstPoll{2};
constexpr milliseconds kLongestPoll{25};
// holder() takes a shared lock for a moment; a claim waits that long for it to go.
constexpr milliseconds kClaimWait{500};

// flock locks belong to an open file description, so a second descriptor of the same process
// would wait for the first. The folders this process holds are kept here, by device and inode:
// the owning thread nests on the entry, other threads wait for its release.
struct HeldFolder {
    int fd = -1;
    std::thread::id owner;
    int count = 0;
};

struct HeldFolders {
    std::mutex mutex;
    std::condition_variable released;
    std::map<std::pair<unsigned long long, unsigned long long>, HeldFolder> held;
};

HeldFolders& heldFolders() {
    static HeldFolders folders;
    return folders;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString seconds(int ms) {
    return QString::number(std::max(ms, 0) / 1000.0);
}

QByteArray presencePath(const QString& folder) {
    return QFile::encodeName(QDir(folder).filePath(ConfiguratorPresence::kFileName));
}

}  // namespace

FolderLock::FolderLock(const QString& folder, int timeoutMs) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = "cannot open the folder " + folder + ": " + systemError(errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error_ = "cannot read the folder " + folder + ": " + systemError(errno);
        ::close(fd);
        return;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    const auto key = std::make_pair(device_, inode_);
    const auto deadline = Clock::now() + milliseconds(std::max(timeoutMs, 0));
    auto poll = kFirstPoll;

    HeldFolders& folders = heldFolders();
    std::unique_lock lock(folders.mutex);
    for (;;) {
        const auto it = folders.held.find(key);
        if (it == folders.held.end()) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                folders.held.emplace(key, HeldFolder{fd, std::this_thread::get_id(), 1});
                locked_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                error_ = "cannot lock the folder " + folder + ": " + systemError(errno);
                break;
            }
        } else if (it->second.owner == std::this_thread::get_id()) {
            ++it->second.count;
            locked_ = true;
            break;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            error_ = "another program has held the lock on " + folder + " for " +
                     seconds(timeoutMs) + " s";
            break;
        }
        // A thread of ours wakes this one when it lets go; another process is looked at again.
        folders.released.wait_until(lock, std::min(deadline, now + poll));
        poll = std::min(poll * 2, kLongestPoll);
    }
    ::close(fd);
}

FolderLock::~FolderLock() {
    if (!locked_) return;
    HeldFolders& folders = heldFolders();
    std::lock_guard lock(folders.mutex);
    const auto it = folders.held.find({device_, inode_});
    if (it == folders.held.end() || --it->second.count > 0) return;
    ::flock(it->second.fd, LOCK_UN);
    ::close(it->second.fd);
    folders.held.erase(it);
    folders.released.notify_all();
}

bool FolderLock::locked() const {
    return locked_;
}

const QString& FolderLock::error() const {
    return error_;
}

ConfiguratorPresence::~ConfiguratorPresence() {
    release();
}

bool ConfiguratorPresence::claim(const QString& folder) {
    release();
    const int fd =
        ::open(presencePath(folder).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    fileio::giveToFolderOwner(fd, presencePath(folder).toStdString());
    const auto deadline = Clock::now() + kClaimWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) {
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(kFirstPoll);
    }
    // The id goes in with one write, its line end first read as the end of the number, so a
    // longer id left by a crashed configurator cannot mix with it.
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%lld\n", static_cast<long long>(::getpid()));
    if (::pwrite(fd, text, static_cast<size_t>(n), 0) == n) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, n);
    }
    fd_ = fd;
    return true;
}

void ConfiguratorPresence::release() {
    if (fd_ < 0) return;
    // No id left behind: an id that outlived its process could name an unrelated one.
    [[maybe_unused]] const int cut = ::ftruncate(fd_, 0);
    ::flock(fd_, LOCK_UN);
    ::close(std::exchange(fd_, -1));
}

std::optional<qint64> ConfiguratorPresence::holder(const QString& folder) {
    const int fd = ::open(presencePath(folder).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    std::optional<qint64> result = 0;
    // An id is missing only for a moment: while a claim is being written or given up.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            ::flock(fd, LOCK_UN);
            result = std::nullopt;
            break;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            result = std::nullopt;
            break;
        }
        char text[32];
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        qint64 pid = 0;
        bool digits = false;
        for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9' && pid < (1LL << 40); ++i) {
            pid = pid * 10 + (text[i] - '0');
            digits = true;
        }
        if (digits && pid > 0) {
            result = pid;
            break;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    ::close(fd);
    return result;
}

}  // namespace rx
