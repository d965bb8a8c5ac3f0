/*
 * Provides the POSIX steps behind writing data-folder files: resolving symbolic links under an
 * ownership rule, creating a replacement file that takes the old file's owner and mode, or
 * reserving space and overwriting an existing file in place. resolveTarget first checks the
 * containing folder with untrustedFolder, then walks the links with lstat and readlink and applies
 * mayFollow at each hop. writeNewFile, and the openReserved then writeInPlace pair, both write
 * through writeAllAt, sync, and then compare fstat's size with the data length. A process-wide
 * atomic fault hook, asked by step() before each write, sync and removal, lets tests fail any of
 * these stages with a chosen errno.
 */
#include "profile/file_io.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <pwd.h>
#include <unistd.h>

#include <QByteArray>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace rx::fileio {

// Takes err as a parameter, so callers can save errno before later calls change it.
std::string reason(int err) {
    return std::strerror(err);
}

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISDIR(mode)) return "a folder";
    return "something else";
}

// Examples: "a/b" gives "a", "/b" gives "/" rather than an empty string, and "b" gives ".".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// "a/b" gives "b"; a trailing slash gives an empty name.
std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Retries only on EINTR; mode matters only when flags include O_CREAT.
int openRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Only a non-negative descriptor is closed, so a released or failed Fd does nothing.
Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

// fd_ becomes -1 whatever ::close returns, so the destructor never closes the same number again.
int Fd::close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
}

// Each pwrite goes to offset done, so the file position is never used and a short write resumes
// right after what landed. For example, with 100 bytes, a first write of 60 is followed by 40 at
// offset 60. A zero-byte write becomes EIO so the loop cannot spin.
bool writeAllAt(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Links owned by the effective user or root pass at once. Otherwise a link passes only when a
// non-root caller owns the link's own folder, and it is refused when that folder cannot be
// stat'ed.
bool mayFollow(const std::string& path, const struct stat& linkStat) {
    const uid_t me = ::geteuid();
    const uid_t owner = linkStat.st_uid;
    if (owner == me || owner == 0) return true;
    struct stat folder {};
    if (::stat(folderOf(path).c_str(), &folder) != 0) return false;
    // The owner of a folder, working in it, decides where its links lead.
    return me != 0 && folder.st_uid == me;
}

std::string ownerName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    // A failed lookup, or a uid with no entry, leaves only the number.
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name) {
        return "user " + std::string(found->pw_name) + " (" + std::to_string(uid) + ")";
    }
    return "user " + std::to_string(uid);
}

// Empty means the folder may be gone through: it is not a link, cannot be lstat'ed, or mayFollow
// accepts it. Only the folder's own last component is looked at.
std::string untrustedLink(const std::string& folder) {
    struct stat st {};
    if (folder.empty() || ::lstat(folder.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) ||
        mayFollow(folder, st))
        return {};
    return "the folder " + folder + " is a symbolic link that " + ownerName(st.st_uid) +
           " made, who is neither you nor root; it is not followed";
}

std::string untrustedFolder(const std::string& path, const char* verb) {
    const std::string link = untrustedLink(folderOf(path));
    return link.empty() ? link : path + " cannot be " + verb + ": " + link;
}

// Acts only for root and only for a folder that a non-root user owns; an fchown failure is
// ignored.
void giveToFolderOwner(int fd, const std::string& path) {
    if (::geteuid() != 0) return;
    struct stat folder {};
    if (::stat(folderOf(path).c_str(), &folder) != 0 || folder.st_uid == 0) return;
    // Best effort: a file system without owners keeps what it has.
    [[maybe_unused]] const int ignored = ::fchown(fd, folder.st_uid, folder.st_gid);
}

// An existing path counts as success and is not handed over. O_NOFOLLOW keeps the open from
// passing through a link at path.
bool makeFolderOfOwner(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0) return errno == EEXIST;
    Fd fd(openRetrying(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() >= 0) giveToFolderOwner(fd.get(), path);
    return true;
}

bool resolveTarget(const std::string& path, Target& target, int& err, std::string& why,
                   const char* verb) {
    if (std::string refused = untrustedFolder(path, verb); !refused.empty()) {
        err = EPERM;
        why = refused;
        return false;
    }
    std::string p = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        // A missing name ends the walk successfully with exists false; this is how a dangling link
        // yields its target's name.
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                target.path = p;
                target.exists = false;
                return true;
            }
            err = errno;
            why = path + " cannot be " + verb + ": " + p + ": " + reason(err);
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            target.path = p;
            target.exists = true;
            target.st = st;
            return true;
        }
        if (!mayFollow(p, st)) {
            err = EPERM;
            why = path + " cannot be " + verb + ": " + p + " is a symbolic link that " +
                  ownerName(st.st_uid) + " made, who is neither you nor root; it is not followed";
            return false;
        }
        // hops counts the links already passed and is checked after mayFollow, so a refused link
        // reports EPERM before ELOOP. With kMaxLinkHops at 40, the 41st link of a chain fails.
        if (hops == kMaxLinkHops) {
            err = ELOOP;
            why = path + " leads through more than " + std::to_string(kMaxLinkHops) +
                  " symbolic links";
            return false;
        }
        std::string dest(4096, '\0');
        const ssize_t n = ::readlink(p.c_str(), dest.data(), dest.size());
        // readlink neither terminates nor reports truncation, so a result that fills the whole
        // 4096 bytes is taken as too long.
        if (n < 0 || static_cast<size_t>(n) >= dest.size()) {
            err = n < 0 ? errno : ENAMETOOLONG;
            why = path + " cannot be " + verb + ": link " + p + ": " + reason(err);
            return false;
        }
        dest.resize(static_cast<size_t>(n));
        // A relative target is joined to the link's folder without normalising.
        p = dest.starts_with('/') ? dest : folderOf(p) + "/" + dest;
    }
}

// FALLOC_FL_KEEP_SIZE allocates blocks for the range 0 to size without changing st_size.
bool reserve(int fd, const struct stat& st, off_t size) {
    if (size <= 0) return true;
    int result;
    do result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
    while (result != 0 && errno == EINTR);
    if (result == 0) return true;
    // Without fallocate, bytes that the file holds already can be overwritten in place.
    if ((errno == EOPNOTSUPP || errno == ENOSYS) && size <= st.st_size) return true;
    return false;
}

namespace {
// Held atomically so that a test can set it while other threads run; null means no faults are
// injected.
std::atomic<FaultHook> faultHook{nullptr};
}  // namespace

void setFaultHook(FaultHook hook) {
    faultHook.store(hook);
}

bool step() {
    if (const FaultHook hook = faultHook.load()) {
        if (const int err = hook()) {
            errno = err;
            return false;
        }
    }
    return true;
}

// Asks the hook first. A name that is already gone counts as removed.
bool removeFile(const std::string& path) {
    if (!step()) return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

int writeNewFile(const std::string& path, const QByteArray& data, const struct stat* like,
                 std::string& why, bool ours) {
    // Reads errno before the unlink that may overwrite it, then removes the partial file so
    // nothing stays at path.
    const auto failed = [&](const std::string& what) {
        const int err = errno;
        why = what + " " + path + ": " + reason(err);
        ::unlink(path.c_str());
        return err;
    };
    if (!removeFile(path)) return failed("cannot remove the leftover");
    if (!step()) return failed("cannot create");
    // O_EXCL fails rather than reuse a file or follow a link that appeared at path. With like,
    // 0600 keeps the data private until fchmod applies like's mode.
    Fd fd(openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                       like ? 0600 : 0666));
    if (fd.get() < 0) {
        const int err = errno;
        why = "cannot create " + path + ": " + reason(err);
        return err;
    }
    if (!like && !ours) giveToFolderOwner(fd.get(), path);
    if (like) {
        // A save by root (sudo) must not hand the user's file to root.
        struct stat mine {};
        if (::fstat(fd.get(), &mine) != 0) return failed("cannot examine");
        if ((mine.st_uid != like->st_uid || mine.st_gid != like->st_gid) &&
            ::fchown(fd.get(), like->st_uid, like->st_gid) != 0) {
            // Returns without failed's message, leaving why unchanged.
            if (errno == EPERM) {
                fd.close();
                ::unlink(path.c_str());
                return EPERM;
            }
            return failed("cannot give the old file's owner to");
        }
    }
    if (!step() || !fileio::writeAllAt(fd.get(), data.constData(), size_t(data.size())))
        return failed("cannot write");
    // After the write, which may clear set-user-ID bits.
    if (like && ::fchmod(fd.get(), like->st_mode & 07777) != 0)
        return failed("cannot give the old file's mode to");
    // The sync comes before the size check, so the check sees what reached the disk.
    if (!step() || ::fsync(fd.get()) != 0) return failed("cannot sync");
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failed("cannot examine");
    // Example: 512 bytes written but st_size 500 gives EIO, and the file is removed.
    if (st.st_size != off_t(data.size())) {
        errno = EIO;
        return failed("only part of the data reached");
    }
    // Checked because close can report a late write error.
    if (fd.close() != 0) return failed("cannot close");
    return 0;
}

int openReserved(const std::string& path, off_t size, Fd& fd, std::string& why) {
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG check then rejects.
    // Without O_CREAT the path must already exist.
    Fd opened(openRetrying(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (opened.get() < 0) {
        const int err = errno;
        why = path + " cannot be written: " + reason(err);
        return err;
    }
    struct stat st {};
    if (::fstat(opened.get(), &st) != 0) {
        const int err = errno;
        why = path + " cannot be written: " + reason(err);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        why = path + " is " + fileio::kindOf(st.st_mode) + ", not a regular file";
        return EINVAL;
    }
    if (!step() || !fileio::reserve(opened.get(), st, size)) {
        const int err = errno;
        why = path + " cannot be written in place: the space for " + std::to_string(size) +
              " bytes cannot be reserved (" + reason(err) + ")";
        return err;
    }
    // The descriptor passes to fd only on success; on every earlier return, opened closes it.
    fd.reset(opened.release());
    return 0;
}

int writeInPlace(const Fd& fd, const QByteArray& data, const std::string& path, std::string& why) {
    const auto failed = [&](const char* what) {
        const int err = errno;
        why = path + " " + what + ": " + reason(err);
        return err;
    };
    if (!step() || !fileio::writeAllAt(fd.get(), data.constData(), size_t(data.size())))
        return failed("could not be written");
    // Needed when the new data is shorter: for an old file of 800 bytes and 600 new ones, the last
    // 200 old bytes are cut off.
    if (!step() || ::ftruncate(fd.get(), off_t(data.size())) != 0)
        return failed("could not be cut to its new size");
    if (!step() || ::fsync(fd.get()) != 0) return failed("could not be synced");
    // The calls may all have succeeded and the file still be short.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failed("could not be examined");
    if (st.st_size != off_t(data.size())) {
        errno = EIO;
        return failed("holds fewer bytes than were written");
    }
    return 0;
}

// A folder that cannot be opened, or an fsync error, is ignored.
void syncFolder(const std::string& folder) {
    Fd dir(openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace rx::fileio
