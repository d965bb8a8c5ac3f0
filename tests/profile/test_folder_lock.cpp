/*
 * Tests FolderLock, an exclusive lock on a folder that waits up to a given limit, and
 * ConfiguratorPresence, a per-folder mark naming the live process that claimed it. Competing
 * holders are a forked child driven through two pipes, a separate thread, or OtherHolder.
 * OtherHolder's own open descriptor of the folder makes flock treat it as a different owner. The
 * tests cover the timeout message, nesting within one thread and through a link, read-only
 * folders, and marks left by a dead process or ended by release.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "profile/folder_lock.h"

namespace rx {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A descriptor of the folder of its own: flock belongs to the open file, so to the lock it is
// another process.
class OtherHolder {
  public:
    // Opens the folder itself as a read-only directory. fd_ stays -1 on failure, and tryLock then
    // returns false.
    explicit OtherHolder(const QString& folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    // Closing the descriptor drops any flock taken through it.
    ~OtherHolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    // LOCK_NB makes this return false at once when anyone else holds the lock, instead of waiting.
    bool tryLock() { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    void unlock() { ::flock(fd_, LOCK_UN); }

  private:
    int fd_;
};

// True only if a separate holder could take the lock right now. The holder's destructor closes its
// descriptor, so probing leaves the lock free again.
bool freeForOthers(const QString& folder) {
    OtherHolder other(folder);
    return other.tryLock();
}

// A forked child process, talked to through a pipe each way. It leaves with _exit.
struct Child {
    // pid stays -1 when a pipe cannot be made, which the tests catch with ASSERT_GT(child.pid, 0).
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;

    // Blocks for one byte. It returns 0 on end of file or error, so a child that ended without
    // writing reads as 0.
    char receive() const {
        char c = 0;
        return ::read(fromChild, &c, 1) == 1 ? c : 0;
    }
    void send(char c) const { [[maybe_unused]] const ssize_t n = ::write(toChild, &c, 1); }
    // Reaps the child and closes the parent's pipe ends. toChild and fromChild keep their closed
    // numbers, so this is meant for one call.
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(toChild);
        ::close(fromChild);
        pid = -1;
        return status;
    }
};

// Runs body in a child with a pipe each way; body gets the child's ends.
template <typename Body>
Child fork(Body body) {
    // down carries bytes from parent to child and up from child to parent. Each side closes the
    // ends it does not use, so a read sees end of file once the other side is gone.
    int down[2];
    int up[2];
    Child child;
    if (::pipe(down) != 0 || ::pipe(up) != 0) return child;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::close(down[1]);
        ::close(up[0]);
        // The child gets the read end of down and the write end of up. _exit keeps it from
        // returning into the test runner or running atexit handlers.
        body(down[0], up[1]);
        ::_exit(0);
    }
    ::close(down[0]);
    ::close(up[1]);
    child.toChild = down[1];
    child.fromChild = up[0];
    return child;
}

char readByte(int fd) {
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : 0;
}

void writeByte(int fd, char c) {
    [[maybe_unused]] const ssize_t n = ::write(fd, &c, 1);
}

TEST(FolderLock, AnotherProcessWaitsUntilTheFirstLetsGo) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    Child child = fork([&folder](int in, int out) {
        std::optional<FolderLock> lock(std::in_place, folder);
        writeByte(out, lock->locked() ? 'L' : 'E');
        readByte(in);
        writeByte(out, 'U');  // before letting go: whoever gets it next finds this
        lock.reset();
    });
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.receive(), 'L');

    {
        const auto start = Clock::now();
        // A 200 ms limit must fail and take at least that long. The message gives the limit in
        // seconds, so 200 ms shows as 0.2 s.
        const FolderLock tooShort(folder, 200);
        EXPECT_FALSE(tooShort.locked());
        EXPECT_GE(Clock::now() - start, milliseconds(200));
        EXPECT_EQ(tooShort.error(),
                  "another program has held the lock on " + folder + " for 0.2 s");
    }

    // 'R' releases the child, which writes 'U' and then drops its lock. This FolderLock has no
    // limit, so it blocks until then.
    child.send('R');
    const FolderLock lock(folder);
    EXPECT_TRUE(lock.locked()) << lock.error().toStdString();
    // It was had only after the child was done with it.
    const int flags = ::fcntl(child.fromChild, F_GETFL);
    ::fcntl(child.fromChild, F_SETFL, flags | O_NONBLOCK);
    // fromChild is now non-blocking. If 'U' had not been written before the lock was granted,
    // receive would return 0 instead of waiting.
    EXPECT_EQ(child.receive(), 'U');
    EXPECT_EQ(child.wait(), 0);
}

TEST(FolderLock, TimeOutFailsWithALineNamingTheFolder) {
    QTemporaryDir dir;
    OtherHolder other(dir.path());
    ASSERT_TRUE(other.tryLock());
    // The lock is held through another descriptor, so 250 ms pass and the single-line error shows
    // 0.25 s.
    const FolderLock lock(dir.path(), 250);
    EXPECT_FALSE(lock.locked());
    EXPECT_EQ(lock.error(), "another program has held the lock on " + dir.path() + " for 0.25 s");
    EXPECT_FALSE(lock.error().contains('\n'));
    other.unlock();
    // Once it is unlocked, a zero limit succeeds because the lock is free on the first try.
    EXPECT_TRUE(FolderLock(dir.path(), 0).locked());
}

TEST(FolderLock, NestsWithinOneThreadAndLetsGoWithTheOutermost) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(dir.path(), dir.path() + "-link"));
    const QString link = dir.path() + "-link";
    {
        const FolderLock outer(dir.path(), 0);
        ASSERT_TRUE(outer.locked());
        {
            // A second lock on the same folder in the same thread succeeds instead of waiting on
            // itself.
            const FolderLock inner(dir.path(), 0);
            EXPECT_TRUE(inner.locked()) << inner.error().toStdString();
            // The same folder by another name is the same lock.
            const FolderLock byLink(link, 0);
            EXPECT_TRUE(byLink.locked()) << byLink.error().toStdString();
        }
        // With the inner two locks gone, the outer one still keeps others out.
        EXPECT_FALSE(freeForOthers(dir.path()));
    }
    // Only the end of the outermost lock frees the folder.
    EXPECT_TRUE(freeForOthers(dir.path()));
    QFile::remove(link);
}

TEST(FolderLock, AnotherThreadWaitsLikeAnotherProcess) {
    QTemporaryDir dir;
    std::optional<FolderLock> held(std::in_place, dir.path());
    ASSERT_TRUE(held->locked());

    bool gotIt = true;
    // Another thread does not share the nesting. With a 100 ms limit it gives up while the main
    // thread holds the lock.
    std::thread([&] { gotIt = FolderLock(dir.path(), 100).locked(); }).join();
    EXPECT_FALSE(gotIt);

    // released is set before the lock is dropped. A waiter granted the lock must therefore read
    // true, and false would mean it got in while the lock was still held.
    std::atomic<bool> released{false};
    bool releasedFirst = false;
    std::thread waiter([&] {
        const FolderLock lock(dir.path());
        gotIt = lock.locked();
        releasedFirst = released.load();
    });
    released = true;
    held.reset();
    waiter.join();
    EXPECT_TRUE(gotIt);
    EXPECT_TRUE(releasedFirst);
    EXPECT_TRUE(freeForOthers(dir.path()));
}

// Locking needs no write access. The empty listing afterwards shows that the lock left no file
// behind.
TEST(FolderLock, ReadOnlyFolderCanBeLocked) {
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    {
        const FolderLock lock(dir.path(), 0);
        EXPECT_TRUE(lock.locked()) << lock.error().toStdString();
        EXPECT_FALSE(freeForOthers(dir.path()));
    }
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
}

TEST(FolderLock, FolderThatCannotBeOpenedFails) {
    QTemporaryDir dir;
    QFile file(dir.filePath("config.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A missing path and a plain file must both fail with an error that begins with the path. The
    // text after ': ' is not checked.
    for (const QString& path : {dir.filePath("missing"), dir.filePath("config.bin")}) {
        SCOPED_TRACE(path.toStdString());
        const FolderLock lock(path, 0);
        EXPECT_FALSE(lock.locked());
        EXPECT_TRUE(lock.error().startsWith("cannot open the folder " + path + ": "))
            << lock.error().toStdString();
    }
}

TEST(ConfiguratorPresence, HolderIsTheClaimingProcessWhileItLives) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    EXPECT_EQ(ConfiguratorPresence::holder(folder), std::nullopt);
    // An id left by a configurator that is gone names nobody.
    QFile stale(QDir(folder).filePath(ConfiguratorPresence::kFileName));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("4194305\n");
    stale.close();
    EXPECT_EQ(ConfiguratorPresence::holder(folder), std::nullopt);

    Child child = fork([&folder](int in, int out) {
        ConfiguratorPresence presence;
        // The child claims the folder, then blocks on the pipe, so it stays alive until it is
        // killed.
        writeByte(out, presence.claim(folder) ? 'C' : 'E');
        readByte(in);  // until killed
    });
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.receive(), 'C');
    EXPECT_EQ(ConfiguratorPresence::holder(folder), child.pid);

    ::kill(child.pid, SIGKILL);
    // Once the child is killed and reaped, its mark names nobody, even though nothing released it.
    child.wait();
    EXPECT_EQ(ConfiguratorPresence::holder(folder), std::nullopt);
}

TEST(ConfiguratorPresence, OneClaimAtATimeAndReleaseEndsIt) {
    QTemporaryDir dir;
    ConfiguratorPresence first;
    ASSERT_TRUE(first.claim(dir.path()));
    EXPECT_TRUE(first.claimed());
    EXPECT_EQ(ConfiguratorPresence::holder(dir.path()), ::getpid());
    ConfiguratorPresence second;
    // A claim on a folder that is already claimed fails, even from the same process. After
    // release, the second claim succeeds and names this process.
    EXPECT_FALSE(second.claim(dir.path()));
    EXPECT_FALSE(second.claimed());
    first.release();
    EXPECT_FALSE(first.claimed());
    EXPECT_EQ(ConfiguratorPresence::holder(dir.path()), std::nullopt);
    EXPECT_TRUE(second.claim(dir.path()));
    EXPECT_EQ(ConfiguratorPresence::holder(dir.path()), ::getpid());
}

TEST(ConfiguratorPresence, NoPlaceForTheMarkFailsQuietly) {
    QTemporaryDir dir;
    ConfiguratorPresence presence;
    // When the mark cannot be written, claim just returns false and holder finds nothing.
    EXPECT_FALSE(presence.claim(dir.filePath("missing")));
    EXPECT_EQ(ConfiguratorPresence::holder(dir.filePath("missing")), std::nullopt);
    // Root can write into a 0555 folder, so the read-only case would not fail for root.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    EXPECT_FALSE(presence.claim(dir.path()));
    EXPECT_EQ(ConfiguratorPresence::holder(dir.path()), std::nullopt);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
}

}  // namespace
}  // namespace rx
