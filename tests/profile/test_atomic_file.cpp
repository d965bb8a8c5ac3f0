/*
 * Checks writeFileAtomically and readRegularFile against real files, links, FIFOs, sockets,
 * devices and folders inside a QTemporaryDir. A save follows symbolic links to the file they end
 * at. It refuses anything that is not a regular file, with a one-line error that names the path.
 * It keeps the mode, and as root the owner, of a file it replaces, and leaves behind no entry
 * whose name holds rx240-tmp. Where it may not create files beside the target, or the file belongs
 * to another user, it rewrites the file in place. A read accepts only regular files, counts bytes
 * against a limit and reports Missing, TooLarge, NotRegular or Failed; table tests run each case
 * in a fresh folder, and runAsOtherUser forks a child that drops to user 65534 when run as root.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "profile/atomic_file.h"
#include "support/files.h"

namespace rx {
namespace {

constexpr uid_t kNobody = 65534;

// The effective uid decides permission checks, and root passes them all, so several tests change
// course on it.
bool isRoot() {
    return ::geteuid() == 0;
}

// Paths go to the POSIX calls in the local 8-bit encoding that QFile uses for file names.
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Does not follow a final link. On failure the mode is 0, so every S_IS test is false and a
// missing entry cannot pass for a file or a link.
struct stat lstatOf(const QString& path) {
    struct stat st {};
    if (::lstat(encoded(path).constData(), &st) != 0) st.st_mode = 0;
    return st;
}

// Follows links, so a link to a FIFO gives the FIFO's mode; failure gives mode 0, as with lstatOf.
struct stat statOf(const QString& path) {
    struct stat st {};
    if (::stat(encoded(path).constData(), &st) != 0) st.st_mode = 0;
    return st;
}

// The target is stored as given, so a relative target resolves against the link's own folder.
bool symlinkTo(const QString& target, const QString& link) {
    return ::symlink(encoded(target).constData(), encoded(link).constData()) == 0;
}

// Opening a FIFO blocks until its other end is opened, which is why SetUp arms an alarm.
bool makeFifo(const QString& path) {
    return ::mkfifo(encoded(path).constData(), 0644) == 0;
}

// A socket file left behind by a bound and closed socket.
bool makeSocket(const QString& path) {
    // The path must leave room in sun_path for the terminating zero that addr{} supplies, so a
    // name of sizeof sun_path bytes or more is refused. bind creates the file, and close does not
    // remove it.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = encoded(path);
    if (name.size() >= qsizetype(sizeof addr.sun_path)) return false;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

// Temporaries anywhere below folder: a save must never leave one behind.
QStringList temporaries(const QString& folder) {
    // Matches anywhere in the name, taking in hidden and system entries and subfolders, so a
    // leftover such as .config.bin.rx240-tmp is found.
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*rx240-tmp*")},
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
}

// Runs body in a child process, as user 65534 when we are root (root passes every permission
// check), and returns its exit status, or -1 when it did not exit normally.
int runAsOtherUser(const std::function<int()>& body) {
    // Flushes stdio buffers first, or the child would write its copy of them out a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    // The child ends with _exit, so it runs no atexit handlers or static destructors inherited
    // from the test process.
    if (pid == 0) {
        // Groups are dropped first and the gid before the uid, since once setresuid drops root the
        // other two calls would be refused. A failed drop exits with 100, which no body here
        // returns. Without root, the child runs as the same user.
        if (isRoot() &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0)) {
            ::_exit(100);
        }
        ::_exit(body());
    }
    int status = 0;
    // A child killed by a signal, such as the alarm, counts as -1, just like a failed wait.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class AtomicFileTest : public ::testing::Test {
  public:
    // SIGALRM's default action ends the process, so a FIFO open that blocks stops the run after 30
    // seconds instead of hanging it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A read or write that blocks (a FIFO) ends the program instead of hanging it.
        ::alarm(30);
    }
    // Cancels the alarm so it cannot fire during a later test.
    void TearDown() override { ::alarm(0); }

    // Relative to the current folder, which nextFolder moves for each case.
    QString at(const QString& name) const { return folder + "/" + name; }

    // A fresh empty folder for the next case of a table.
    void nextFolder(int i) {
        // Creates case0, case1 and so on under the temporary dir, so no case sees another case's
        // links, FIFOs or files.
        folder = dir.filePath(QStringLiteral("case%1").arg(i));
        ASSERT_TRUE(QDir().mkdir(folder));
    }

    // Returns the bare name, not the path, since setups hand back names that the loop passes
    // through at().
    QString make(const char* name, const QByteArray& bytes) {
        test::writeFile(at(name), bytes);
        return name;
    }
    // A failed link is reported under its name, but the name is still returned so the case goes
    // on.
    QString link(const QString& target, const char* name) {
        EXPECT_TRUE(symlinkTo(target, at(name))) << name;
        return name;
    }

    QTemporaryDir dir;
    // Declared after dir, so dir already exists when its path is taken.
    QString folder = dir.path();
    // data is 260 bytes and old is 800, so a save that rewrites in place must also cut the file
    // short.
    const QByteArray data = QByteArray("new contents\n").repeated(20);
    const QByteArray old = QByteArray("old\n").repeated(200);
};

// ---------------------------------------------------------------------------------------------
// Writing

struct WriteCase {
    // Shown by SCOPED_TRACE for any failure within that case.
    const char* name;
    // Builds the scene in the folder; returns the name handed to writeFileAtomically.
    std::function<QString(AtomicFileTest&)> setup;
    // Where the data must end up, or nullptr when the save must be refused.
    const char* written;
    // Entries that must still be symbolic links afterwards.
    std::vector<const char*> links;
    // Part of the error of a refused save.
    const char* error;
};

TEST_F(AtomicFileTest, FollowsLinksAndRefusesWhatIsNotARegularFile) {
    const std::vector<WriteCase> cases = {
        {"regular file", [](AtomicFileTest& t) { return t.make("f", t.old); }, "f", {}, nullptr},
        {"new file", [](AtomicFileTest&) { return QStringLiteral("f"); }, "f", {}, nullptr},
        {"link to a regular file",
         [](AtomicFileTest& t) {
             t.make("f", t.old);
             return t.link("f", "l");
         },
         "f",
         {"l"},
         nullptr},
        {"link into another folder",
         [](AtomicFileTest& t) {
             EXPECT_TRUE(QDir(t.folder).mkdir("sub"));
             t.make("sub/f", t.old);
             return t.link("sub/f", "l");
         },
         "sub/f",
         {"l"},
         nullptr},
        {"link chain, relative and absolute",
         [](AtomicFileTest& t) {
             t.make("f", t.old);
             t.link("f", "b");
             return t.link(t.at("b"), "a");
         },
         "f",
         {"a", "b"},
         nullptr},
        {"dangling link",
         [](AtomicFileTest& t) { return t.link("target", "l"); },
         "target",
         {"l"},
         nullptr},
        {"FIFO",
         [](AtomicFileTest& t) {
             EXPECT_TRUE(makeFifo(t.at("p")));
             return QStringLiteral("p");
         },
         nullptr,
         {},
         "is a FIFO, not a regular file; nothing was written"},
        {"link to a FIFO",
         [](AtomicFileTest& t) {
             EXPECT_TRUE(makeFifo(t.at("p")));
             return t.link("p", "l");
         },
         nullptr,
         {"l"},
         "is a FIFO, not a regular file; nothing was written"},
        {"link to /dev/null",
         [](AtomicFileTest& t) { return t.link("/dev/null", "l"); },
         nullptr,
         {"l"},
         "is a character device, not a regular file; nothing was written"},
        {"folder",
         [](AtomicFileTest& t) {
             EXPECT_TRUE(QDir(t.folder).mkdir("d"));
             return QStringLiteral("d");
         },
         nullptr,
         {},
         "is a folder, not a regular file; nothing was written"},
        {"socket",
         [](AtomicFileTest& t) {
             EXPECT_TRUE(makeSocket(t.at("s")));
             return QStringLiteral("s");
         },
         nullptr,
         {},
         "is a socket, not a regular file; nothing was written"},
        {"link loop",
         [](AtomicFileTest& t) {
             t.link("b", "a");
             return t.link("a", "b");
         },
         nullptr,
         {"a", "b"},
         "symbolic links"},
    };
    // /dev/null is checked before and after every case: a save through the link to it must neither
    // write there nor replace it with a regular file.
    const struct stat devNull = statOf("/dev/null");
    ASSERT_TRUE(S_ISCHR(devNull.st_mode));

    for (size_t i = 0; i < cases.size(); ++i) {
        const WriteCase& c = cases[i];
        SCOPED_TRACE(c.name);
        nextFolder(int(i));
        const QString path = at(c.setup(*this));
        // Taken through links, so the after stat is compared with the same thing, such as the FIFO
        // behind a link rather than the link itself.
        const struct stat before = statOf(path);

        QString error;
        // Cleared so that a refused save is shown to set errno itself; the value is read at once,
        // before other calls can change it.
        errno = 0;
        const bool ok = writeFileAtomically(path, data, &error);
        const int err = errno;

        if (c.written) {
            EXPECT_TRUE(ok) << error.toStdString();
            EXPECT_TRUE(error.isEmpty());
            EXPECT_EQ(test::readFile(at(c.written), "<unreadable>"), data);
            // lstat here: the target itself must now be a regular file, not a link.
            EXPECT_TRUE(S_ISREG(lstatOf(at(c.written)).st_mode));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(err, 0);
            // The error names the path as it was handed in, which for a link is the link, and
            // stays on one line.
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
            EXPECT_FALSE(error.contains('\n'));
            // Whatever was there is still the same thing.
            const struct stat after = statOf(path);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_size, before.st_size);
        }
        // Links stay links: the save writes through them instead of putting a file in their place.
        for (const char* l : c.links) EXPECT_TRUE(S_ISLNK(lstatOf(at(l)).st_mode)) << l;
        EXPECT_TRUE(temporaries(folder).isEmpty()) << temporaries(folder).join(',').toStdString();
        const struct stat null = statOf("/dev/null");
        EXPECT_TRUE(S_ISCHR(null.st_mode));
        EXPECT_EQ(null.st_rdev, devNull.st_rdev);
    }
}

TEST_F(AtomicFileTest, NewFileGetsTheDefaultModeAndAnOldOneKeepsItsMode) {
    // The mask is changed only around this save, so the new file is shown to take its mode from
    // the umask while later steps use the usual mask.
    const mode_t oldMask = ::umask(027);
    EXPECT_TRUE(writeFileAtomically(at("new"), data));
    ::umask(oldMask);
    EXPECT_EQ(lstatOf(at("new")).st_mode & 07777, 0640u);

    test::writeFile(at("f"), old);
    // An unusual mode, so finding it again after the save shows that the old file's mode was
    // carried over.
    ASSERT_EQ(::chmod(encoded(at("f")).constData(), 0604), 0);
    EXPECT_TRUE(writeFileAtomically(at("f"), data));
    EXPECT_EQ(lstatOf(at("f")).st_mode & 07777, 0604u);
    EXPECT_EQ(test::readFile(at("f"), "<unreadable>"), data);
}

TEST_F(AtomicFileTest, RootKeepsTheOwnerOfTheFileItReplaces) {
    if (!isRoot()) GTEST_SKIP() << "needs root to hand a file to another user";
    const QString f = at("config.bin");
    test::writeFile(f, old);
    // The inode changes below, so the new file belongs to user 65534 only because the save gave it
    // the old owner.
    ASSERT_EQ(::chown(encoded(f).constData(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(encoded(f).constData(), 0640), 0);
    const ino_t oldInode = lstatOf(f).st_ino;

    QString error;
    ASSERT_TRUE(writeFileAtomically(f, data, &error)) << error.toStdString();
    const struct stat st = lstatOf(f);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test::readFile(f, "<unreadable>"), data);
    // Replaced through the temporary, not rewritten in place.
    EXPECT_NE(st.st_ino, oldInode);
}

// A folder we may not create files in, holding a file we may write: the file is rewritten in
// place, truncated to the new size.
TEST_F(AtomicFileTest, ReadOnlyFolderIsWrittenInPlace) {
    // QTemporaryDir makes its folder private to us; 0755 lets the other user reach into it.
    ASSERT_EQ(::chmod(encoded(dir.path()).constData(), 0755), 0);
    const QString folder = at("ro");
    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    const QString f = folder + "/config.bin";
    test::writeFile(f, old);  // longer than data: the rest must go
    ASSERT_EQ(::chmod(encoded(f).constData(), 0644), 0);
    // As root, the file goes to user 65534, who may write it but may not create files in the
    // root-owned folder. Otherwise the folder is made read-only even to its owner.
    if (isRoot()) {
        ASSERT_EQ(::chown(encoded(f).constData(), kNobody, kNobody), 0);
    } else {
        ASSERT_EQ(::chmod(encoded(folder).constData(), 0555), 0);
    }
    // The same inode afterwards shows the file was rewritten, not replaced.
    const ino_t inode = lstatOf(f).st_ino;

    const int status = runAsOtherUser([&] {
        QString error;
        if (writeFileAtomically(f, data, &error)) return 0;
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    });
    ::chmod(encoded(folder).constData(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::readFile(f, "<unreadable>"), data);
    const struct stat st = lstatOf(f);
    EXPECT_EQ(st.st_ino, inode);
    // The owner is unchanged: 65534 as root, our own uid otherwise.
    EXPECT_EQ(st.st_uid, isRoot() ? kNobody : ::geteuid());
    EXPECT_TRUE(temporaries(dir.path()).isEmpty());
}

// Someone else's file in a folder everybody may write: a save by another user must not make
// the file theirs.
TEST_F(AtomicFileTest, FileOfAnotherUserIsWrittenInPlaceToKeepItsOwner) {
    if (!isRoot()) GTEST_SKIP() << "needs root to create a file of another user";
    // Anybody may create files here, so a temporary could be made and renamed. The root-owned file
    // must still be written in place, or it would end up owned by 65534.
    ASSERT_EQ(::chmod(encoded(dir.path()).constData(), 0777), 0);
    const QString f = at("config.bin");
    test::writeFile(f, old);
    ASSERT_EQ(::chmod(encoded(f).constData(), 0666), 0);

    const int status = runAsOtherUser([&] { return writeFileAtomically(f, data) ? 0 : 1; });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::readFile(f, "<unreadable>"), data);
    const struct stat st = lstatOf(f);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_TRUE(temporaries(dir.path()).isEmpty());
}

TEST_F(AtomicFileTest, LeftoverTemporaryIsRemovedAtTheNextSave) {
    test::writeFile(at("config.bin"), old);
    // A leftover temporary beside config.bin, such as a save cut short by a crash could leave.
    test::writeFile(at(".config.bin.rx240-tmp"), "left by a crash");
    ASSERT_TRUE(writeFileAtomically(at("config.bin"), data));
    EXPECT_EQ(test::readFile(at("config.bin"), "<unreadable>"), data);
    EXPECT_TRUE(temporaries(dir.path()).isEmpty());
}

// A file size limit stops the write even for root.
TEST_F(AtomicFileTest, WriteCutShortKeepsTheOldFileAndNoTemporary) {
    const QString f = at("config.bin");
    test::writeFile(f, old);
    // 2022 bytes against a limit of 100, so the write stops part-way.
    const QByteArray big(2022, 'x');
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ would end the process; with it ignored, the write fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString error;
    const bool ok = writeFileAtomically(f, big, &error);
    // Read before setrlimit and signal can change errno.
    const int err = errno;
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(err, EFBIG);
    EXPECT_TRUE(error.contains(f)) << error.toStdString();
    // The 800 old bytes survive and the partly written temporary is gone.
    EXPECT_EQ(test::readFile(f, "<unreadable>"), old);
    EXPECT_TRUE(temporaries(dir.path()).isEmpty());
}

TEST_F(AtomicFileTest, MissingFolderFailsWithTheReason) {
    // The folder does not exist, so neither a temporary nor the file can be created.
    const QString f = at("nowhere/config.bin");
    QString error;
    EXPECT_FALSE(writeFileAtomically(f, data, &error));
    EXPECT_TRUE(error.contains(f)) << error.toStdString();
    // The reason is the system's text for ENOENT, in the locale's encoding.
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(ENOENT))))
        << error.toStdString();
}

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadCase {
    const char* name;
    std::function<QString(AtomicFileTest&)> setup;
    qint64 maxBytes;
    // For Ok, bytes must equal the whole file; for any other status they must be empty.
    FileReadStatus status;
    const char* error;  // part of the error; nullptr for none
};

TEST_F(AtomicFileTest, ReadsOnlyRegularFilesWithinTheLimit) {
    // 100 bytes, to sit exactly at a limit of 100 and, with one more, just past it.
    const QByteArray hundred = QByteArray("0123456789").repeated(10);
    // At the edges: 100 bytes at a limit of 100 are Ok and 101 are TooLarge, and an empty file at
    // limit 0 is Ok while one byte is not. 30000 bytes pass at kMaxIniFileBytes, and /dev/zero,
    // which never ends, is refused as a character device.
    const std::vector<ReadCase> cases = {
        {"exactly the limit", [&](AtomicFileTest& t) { return t.make("f", hundred); }, 100,
         FileReadStatus::Ok, nullptr},
        {"one byte over the limit", [&](AtomicFileTest& t) { return t.make("f", hundred + "!"); },
         100, FileReadStatus::TooLarge, "limit of 100 bytes"},
        {"empty file", [](AtomicFileTest& t) { return t.make("f", {}); }, 0, FileReadStatus::Ok,
         nullptr},
        {"one byte over a zero limit", [](AtomicFileTest& t) { return t.make("f", "x"); }, 0,
         FileReadStatus::TooLarge, "limit of 0 bytes"},
        {"larger file", [&](AtomicFileTest& t) { return t.make("f", hundred.repeated(300)); },
         kMaxIniFileBytes, FileReadStatus::Ok, nullptr},
        {"link to a regular file",
         [&](AtomicFileTest& t) {
             t.make("f", hundred);
             return t.link("f", "l");
         },
         100, FileReadStatus::Ok, nullptr},
        {"missing", [](AtomicFileTest&) { return QStringLiteral("none"); }, 100,
         FileReadStatus::Missing, nullptr},
        {"dangling link", [](AtomicFileTest& t) { return t.link("none", "l"); }, 100,
         FileReadStatus::Missing, nullptr},
        {"below a regular file",
         [&](AtomicFileTest& t) {
             // A regular file used as a folder counts as missing, like a path that does not exist.
             t.make("f", hundred);
             return QStringLiteral("f/str.ini");
         },
         100, FileReadStatus::Missing, nullptr},
        {"FIFO",
         [](AtomicFileTest& t) {
             EXPECT_TRUE(makeFifo(t.at("p")));
             return QStringLiteral("p");
         },
         100, FileReadStatus::NotRegular, "is a FIFO, not a regular file"},
        {"link to a FIFO",
         [](AtomicFileTest& t) {
             EXPECT_TRUE(makeFifo(t.at("p")));
             return t.link("p", "l");
         },
         100, FileReadStatus::NotRegular, "is a FIFO, not a regular file"},
        {"link to /dev/zero", [](AtomicFileTest& t) { return t.link("/dev/zero", "l"); },
         kMaxIniFileBytes, FileReadStatus::NotRegular, "is a character device, not a regular file"},
        {"folder",
         [](AtomicFileTest& t) {
             EXPECT_TRUE(QDir(t.folder).mkdir("d"));
             return QStringLiteral("d");
         },
         100, FileReadStatus::NotRegular, "is a folder, not a regular file"},
        {"socket",
         [](AtomicFileTest& t) {
             EXPECT_TRUE(makeSocket(t.at("s")));
             return QStringLiteral("s");
         },
         100, FileReadStatus::NotRegular, "is a socket, not a regular file"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const ReadCase& c = cases[i];
        SCOPED_TRACE(c.name);
        nextFolder(int(i));
        const QString path = at(c.setup(*this));
        // Bytes are expected only for Ok; any other status gives none.
        const QByteArray expected =
            c.status == FileReadStatus::Ok ? test::readFile(path, "<unreadable>") : QByteArray();

        const FileReadResult r = readRegularFile(path, c.maxBytes);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.bytes, expected);
        if (c.error) {
            // Errors begin with the path and stay on one line.
            EXPECT_TRUE(r.error.startsWith(path)) << r.error.toStdString();
            EXPECT_TRUE(r.error.contains(QLatin1String(c.error))) << r.error.toStdString();
            EXPECT_FALSE(r.error.contains('\n'));
        } else {
            EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        }
    }
}

// /proc files claim a size of 0 and are longer than the first buffer: the limit is counted in
// bytes read, not taken from the size.
TEST(ReadRegularFile, SizeIsCountedNotTrusted) {
    const QString smaps = QStringLiteral("/proc/self/smaps");
    // Skipped where /proc is not mounted or smaps is absent.
    if (!S_ISREG(statOf(smaps).st_mode)) GTEST_SKIP() << "no /proc/self/smaps";
    // The read must go past 4096 bytes and stop at the final newline, even though stat reports the
    // size as 0.
    const FileReadResult all = readRegularFile(smaps, kMaxIniFileBytes);
    ASSERT_EQ(all.status, FileReadStatus::Ok) << all.error.toStdString();
    EXPECT_GT(all.bytes.size(), 4096);
    EXPECT_TRUE(all.bytes.contains("Size:"));
    EXPECT_TRUE(all.bytes.endsWith('\n'));

    // At 100 bytes the counted limit trips, though the reported size is 0.
    EXPECT_EQ(readRegularFile(smaps, 100).status, FileReadStatus::TooLarge);
}

TEST_F(AtomicFileTest, UnreadableFileFailsWithTheReason) {
    // Lets the other user reach the file. Mode 0000 stops even its owner from reading it, and as
    // root 0600 keeps user 65534 out.
    ASSERT_EQ(::chmod(encoded(dir.path()).constData(), 0755), 0);
    const QString f = at("str.ini");
    test::writeFile(f, old);
    ASSERT_EQ(::chmod(encoded(f).constData(), isRoot() ? 0600 : 0000), 0);
    // Compared as text in the locale's encoding.
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));

    // Each failed check returns its own code, so the exit status tells which check failed.
    const int status = runAsOtherUser([&] {
        const FileReadResult r = readRegularFile(f, kMaxIniFileBytes);
        if (r.status != FileReadStatus::Failed) return 1;
        if (!r.bytes.isEmpty()) return 2;
        if (!r.error.startsWith(f) || !r.error.contains(denied)) return 3;
        return 0;
    });
    ::chmod(encoded(f).constData(), 0600);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace rx
