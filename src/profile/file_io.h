// The small file operations that the data folder's writers share: following links the safe way,
// whole writes, syncing, and the names of things that are not regular files.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

class QByteArray;

namespace rx::fileio {

// As many hops as the kernel follows before it gives up with ELOOP.
inline constexpr int kMaxLinkHops = 40;

std::string reason(int err);
// "a FIFO" and so on, for messages about something that is not a regular file.
const char* kindOf(mode_t mode);
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

int openRetrying(const char* path, int flags, mode_t mode = 0);

class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // close() can report a late write error (NFS); it is closed either way.
    int close();
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd) {
        if (fd_ >= 0) close();
        fd_ = fd;
    }

  private:
    int fd_;
};

// Writes size bytes from offset 0 on, through short writes and interruptions.
bool writeAllAt(int fd, const char* data, size_t size);

// Whether a link whose lstat is linkStat, at path, may be followed. When we run as root, or as
// someone other than the owner of the link's folder, only links of our own or root's are: a
// link that another user planted must not send our writes to a file of ours elsewhere.
bool mayFollow(const std::string& path, const struct stat& linkStat);
// "user alice (1000)" or "user 1000".
std::string ownerName(uid_t uid);

// Where a write of a path lands.
struct Target {
    std::string path;  // the final target, links followed
    bool exists = false;
    struct stat st {};  // of the target, when it exists
};

// Follows symbolic links from path to the file that is really written (or read: verb says
// which, for the message). A dangling link leads to its target's name, which does not exist.
// The folder path is in is looked at too: a link there that mayFollow refuses is not gone
// through either. False with err and why (one line, naming path) for a path that cannot be
// looked at, too many links, or a link that mayFollow refuses.
bool resolveTarget(const std::string& path, Target& target, int& err, std::string& why,
                   const char* verb = "written");

// Why a folder may not be gone through (a link that mayFollow refuses), or empty.
std::string untrustedLink(const std::string& folder);
// The same for the folder that path is in, as why path cannot be read, written or removed.
std::string untrustedFolder(const std::string& path, const char* verb);

// A file or folder we just made in a folder of someone else's, as root: it becomes the folder
// owner's, so that the owner can still change it. Nothing happens otherwise.
void giveToFolderOwner(int fd, const std::string& path);
bool makeFolderOfOwner(const std::string& path);

// Makes sure that writing size bytes from offset 0 into the open regular file fd (whose fstat
// is st) cannot fail for want of space, without changing its size or content. False with errno
// when that cannot be promised.
bool reserve(int fd, const struct stat& st, off_t size);

// Tests break a change at each of its steps: the hook is asked before every write, sync,
// rename and removal below and returns 0 to go on or an errno to fail that step.
using FaultHook = int (*)();
void setFaultHook(FaultHook hook);
// False, with errno set, when the hook breaks this step.
bool step();

// unlink(), where a missing file is no failure.
bool removeFile(const std::string& path);

// Creates path anew (a leftover there is removed first) with data, synced. like: the old file
// whose owner, group and mode it takes; nullptr gives a new file the default mode and, as root,
// the folder owner's user and group (ours: files of our own bookkeeping, which stay ours).
// Returns 0, EPERM when like's owner cannot be given (the caller writes in place instead), or
// the errno of what failed, with why; nothing is left at path on failure.
int writeNewFile(const std::string& path, const QByteArray& data, const struct stat* like,
                 std::string& why, bool ours = false);
// Opens an existing regular file for writing in place and reserves room for size bytes, so
// that the write that follows cannot run out of space. 0, or the errno with why.
int openReserved(const std::string& path, off_t size, Fd& fd, std::string& why);
// Writes data over the open file, cuts it to its size and syncs it. 0, or the errno with why.
int writeInPlace(const Fd& fd, const QByteArray& data, const std::string& path, std::string& why);

// Makes renames in folder durable; some file systems refuse, which is no failure.
void syncFolder(const std::string& folder);

}  // namespace rx::fileio
