// A change of the data folder is all or nothing: killed, or out of space, at any of its steps,
// the next start finds either every old file or every new one, and none of our temporaries.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <atomic>
#include <map>

#include "profile/config_file.h"
#include "profile/data_transaction.h"
#include "profile/profile_record.h"
#include "profile/profile_save.h"
#include "support/files.h"
#include "support/unprivileged.h"

namespace rx {
namespace {

const std::array<QString, 3> kNames = {"config.bin", "str.ini", "record.ini"};

// The step at which the hook acts, and how.
std::atomic<int> stepsSeen{0};
std::atomic<int> breakAt{0};
std::atomic<int> breakWith{0};  // an errno, or SIGKILL for a kill

int countingHook() {
    const int n = ++stepsSeen;
    if (n != breakAt.load()) return 0;
    if (breakWith.load() == SIGKILL) ::raise(SIGKILL);
    return breakWith.load();
}

void armHook(int at, int with) {
    stepsSeen = 0;
    breakAt = at;
    breakWith = with;
    DataTransaction::setFaultHookForTests(countingHook);
}

void disarmHook() {
    DataTransaction::setFaultHookForTests(nullptr);
}

class DataTransactionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Reachable by the ordinary user that some tests become.
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
        folder_ = dir_.path() + "/data";
        ASSERT_TRUE(QDir().mkpath(folder_));
        // Sizes differ on purpose, so that a file cut short or mixed up shows.
        old_ = {QByteArray(2022, '\1'), "[Setting-EN]\nItem1=Left Click\n",
                "[m1]\nItemCount=1\nItem0=A   Dn\n"};
        new_ = {QByteArray(2022, '\2'), "[Setting-EN]\nItem1=Right Click\n[Setting-CHS]\nItem1=x\n",
                "[m1]\nItemCount=3\nItem0=A   Dn\nItem1=50 ms\nItem2=A   Up\n[m2]\n"};
        for (size_t i = 0; i < kNames.size(); ++i) test::writeFile(path(i), old_[i]);
    }
    void TearDown() override { disarmHook(); }

    QString path(size_t i) const { return folder_ + "/" + kNames[i]; }

    std::array<QByteArray, 3> files() const {
        return {test::readFile(path(0), "<missing>"), test::readFile(path(1), "<missing>"),
                test::readFile(path(2), "<missing>")};
    }
    // "old", "new", or which file is on which side.
    std::string onDisk() const {
        const auto now = files();
        if (now == old_) return "old";
        if (now == new_) return "new";
        std::string mixed = "mixed:";
        for (size_t i = 0; i < now.size(); ++i)
            mixed += " " + kNames[i].toStdString() +
                     (now[i] == old_[i]   ? " old"
                      : now[i] == new_[i] ? " new"
                                          : " other");
        return mixed;
    }

    // Every temporary of ours, in the folder and beside the files that links lead to.
    QStringList temporaries(const QStringList& moreFolders = {}) const {
        QStringList found;
        for (const QString& folder : QStringList{folder_} + moreFolders)
            for (const QString& name :
                 QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (isDataFolderTemporary(name)) found << folder + "/" + name;
        return found;
    }

    bool commitNew() {
        DataTransaction tx(folder_);
        for (size_t i = 0; i < kNames.size(); ++i) tx.put(path(i), new_[i]);
        const bool ok = tx.commit();
        lastError_ = tx.error();
        return ok;
    }

    // Runs body in a child, with the hook killing it at step `at`. True when the child was
    // killed there, false when it finished before reaching it.
    bool killedAt(int at, const std::function<void()>& body) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            armHook(at, SIGKILL);
            body();
            ::_exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    QTemporaryDir dir_;
    QString folder_;
    std::array<QByteArray, 3> old_;
    std::array<QByteArray, 3> new_;
    QString lastError_;
};

TEST_F(DataTransactionTest, CommitReplacesEveryFileAndLeavesNothingBehind) {
    ASSERT_TRUE(commitNew()) << lastError_.toStdString();
    EXPECT_EQ(onDisk(), "new");
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(' ').toStdString();
}

TEST_F(DataTransactionTest, KillAtAnyStepLeavesOneSideAfterTheNextStart) {
    std::map<QString, int> sides;
    int at = 1;
    for (; at < 200; ++at) {
        if (!killedAt(at, [&] { commitNew(); })) break;
        // The next start of either program, a reader too.
        QString error;
        ASSERT_TRUE(recoverDataFolder(folder_, &error)) << error.toStdString();
        const std::string side = onDisk();
        ASSERT_TRUE(side == "old" || side == "new") << side << " after a kill at step " << at;
        ++sides[QString::fromStdString(side)];
        EXPECT_TRUE(temporaries().isEmpty())
            << "step " << at << ": " << temporaries().join(' ').toStdString();
        for (size_t i = 0; i < kNames.size(); ++i) test::writeFile(path(i), old_[i]);
    }
    ASSERT_LT(at, 200) << "the change never finished";
    // Both sides of the moment of change were reached.
    EXPECT_GT(sides["old"], 3);
    EXPECT_GT(sides["new"], 0);
}

TEST_F(DataTransactionTest, KillWhileRecoveringIsRecoveredByTheStartAfter) {
    // A kill at every step of the change, then at every step of its recovery.
    for (int at = 1;; ++at) {
        if (!killedAt(at, [&] { commitNew(); })) break;
        for (int again = 1;; ++again) {
            const bool killed = killedAt(again, [&] { recoverDataFolder(folder_); });
            ASSERT_TRUE(recoverDataFolder(folder_));
            const std::string side = onDisk();
            ASSERT_TRUE(side == "old" || side == "new")
                << side << " after kills at steps " << at << " and " << again;
            ASSERT_TRUE(temporaries().isEmpty());
            if (!killed) break;
            // Back to the state of the first kill for the next recovery step.
            for (size_t i = 0; i < kNames.size(); ++i) test::writeFile(path(i), old_[i]);
            ASSERT_TRUE(killedAt(at, [&] { commitNew(); }));
        }
        for (size_t i = 0; i < kNames.size(); ++i) test::writeFile(path(i), old_[i]);
    }
}

TEST_F(DataTransactionTest, FailureAtAnyStepChangesNothingOrIsCompletedAtTheNextStart) {
    for (const int err : {ENOSPC, EIO}) {
        for (size_t i = 0; i < kNames.size(); ++i) test::writeFile(path(i), old_[i]);
        int at = 1;
        for (; at < 200; ++at) {
            armHook(at, err);
            const bool ok = commitNew();
            const bool reached = stepsSeen >= at;
            disarmHook();
            if (!reached) {
                ASSERT_TRUE(ok);
                break;
            }
            ASSERT_TRUE(recoverDataFolder(folder_));
            const std::string side = onDisk();
            ASSERT_TRUE(side == "old" || side == "new") << side << ", step " << at;
            // A commit that says it failed is never the new state unless it said it would be
            // completed; one that says it succeeded always is.
            if (ok) {
                EXPECT_EQ(side, "new") << "step " << at;
            } else if (side == "new") {
                EXPECT_TRUE(lastError_.contains("will be completed")) << lastError_.toStdString();
            } else {
                EXPECT_TRUE(lastError_.contains("nothing was changed")) << lastError_.toStdString();
            }
            EXPECT_TRUE(temporaries().isEmpty());
            for (size_t i = 0; i < kNames.size(); ++i) test::writeFile(path(i), old_[i]);
        }
        ASSERT_LT(at, 200);
    }
}

TEST_F(DataTransactionTest, FullFileSystemChangesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
    const QString small = dir_.path() + "/small";
    ASSERT_TRUE(QDir().mkpath(small));
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    struct Unmount {
        QString at;
        ~Unmount() { ::umount2(QFile::encodeName(at).constData(), MNT_DETACH); }
    } unmount{small};
    folder_ = small;
    for (size_t i = 0; i < kNames.size(); ++i) test::writeFile(path(i), old_[i]);
    // Fill what is left, then ask for more than fits.
    {
        QFile filler(small + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    new_[2] = QByteArray(16 * 1024, 'r');
    EXPECT_FALSE(commitNew());
    EXPECT_TRUE(lastError_.contains("nothing was changed")) << lastError_.toStdString();
    EXPECT_EQ(onDisk(), "old");
    EXPECT_TRUE(temporaries().isEmpty());

    // The same in a folder that cannot be written, where the files are written in place.
    ASSERT_EQ(::chmod(QFile::encodeName(small).constData(), 0755), 0);
    for (size_t i = 0; i < kNames.size(); ++i)
        ASSERT_EQ(::chmod(QFile::encodeName(path(i)).constData(), 0666), 0);
    const int status = test::runUnprivileged([&] {
        const bool ok = commitNew();
        if (ok) return 1;
        if (!lastError_.contains("cannot be reserved")) return 2;
        return onDisk() == "old" ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(onDisk(), "old");
}

TEST_F(DataTransactionTest, FolderThatCannotBeWrittenIsWrittenInPlaceWhenAllFits) {
    for (size_t i = 0; i < kNames.size(); ++i)
        ASSERT_EQ(::chmod(QFile::encodeName(path(i)).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder_).constData(), 0555), 0);
    const int status = test::runUnprivileged([&] {
        if (!commitNew()) return 1;
        return onDisk() == "new" ? 0 : 2;
    });
    ::chmod(QFile::encodeName(folder_).constData(), 0755);
    EXPECT_EQ(status, 0) << lastError_.toStdString();
    EXPECT_EQ(onDisk(), "new");
    EXPECT_TRUE(temporaries().isEmpty());
}

TEST_F(DataTransactionTest, LeftoversAreRemovedAndOthersFilesKept) {
    const QStringList leftovers = {".config.bin.rx240-tmp", ".rx240-stage-0", ".rx240-plan",
                                   ".rx240-journal.tmp"};
    for (const QString& name : leftovers) test::writeFile(folder_ + "/" + name, "x");
    test::writeFile(folder_ + "/.hidden", "mine");
    test::writeFile(folder_ + "/notes.rx240-tmp", "mine too");
    ASSERT_TRUE(recoverDataFolder(folder_));
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(' ').toStdString();
    EXPECT_EQ(test::readFile(folder_ + "/.hidden", "<missing>"), "mine");
    EXPECT_EQ(test::readFile(folder_ + "/notes.rx240-tmp", "<missing>"), "mine too");
    EXPECT_EQ(onDisk(), "old");
}

TEST_F(DataTransactionTest, JournalNamingFilesNotOursActsOnNothing) {
    const QString victim = dir_.path() + "/victim";
    test::writeFile(victim, "keep");
    test::writeFile(dir_.path() + "/.victim.rx240-tmp", "attacker");
    const QByteArray planted =
        "rx240-journal 1\nR " + QFile::encodeName(victim).toPercentEncoding("/.-_") + "\nC " +
        QFile::encodeName(victim).toPercentEncoding("/.-_") + " config.bin\nend 2\n";
    test::writeFile(folder_ + "/.rx240-journal", planted);
    recoverDataFolder(folder_);
    EXPECT_EQ(test::readFile(victim, "<missing>"), "keep");
    EXPECT_EQ(onDisk(), "old");
    // Nor does a removal of a file outside the folder, or of one of ours.
    const QByteArray removals =
        "rx240-journal 1\nD " + QFile::encodeName(victim).toPercentEncoding("/.-_") + "\nD " +
        QFile::encodeName(folder_ + "/data/../../victim").toPercentEncoding("/.-_") + "\nend 2\n";
    test::writeFile(folder_ + "/.rx240-journal", removals);
    recoverDataFolder(folder_);
    EXPECT_EQ(test::readFile(victim, "<missing>"), "keep");
}

// A file of a folder in the data folder (a named profile) written and another removed in the
// same change as the data files: a kill at any step leaves all of the old or all of the new.
TEST_F(DataTransactionTest, RemovalsAndFilesOfASubfolderAreOneChangeWithTheRest) {
    const QString profiles = folder_ + "/profiles";
    ASSERT_TRUE(QDir().mkpath(profiles));
    const QString gone = profiles + "/Old.json", made = profiles + "/New.json";
    const auto reset = [&] {
        for (size_t i = 0; i < kNames.size(); ++i) test::writeFile(path(i), old_[i]);
        test::writeFile(gone, "{old}");
        QFile::remove(made);
    };
    const auto commit = [&] {
        DataTransaction tx(folder_);
        for (size_t i = 0; i < kNames.size(); ++i) tx.put(path(i), new_[i]);
        tx.put(made, "{new}");
        tx.remove(gone);
        return tx.commit();
    };
    const auto side = [&] {
        const std::string files = onDisk();
        const bool oldProfiles = QFile::exists(gone) && !QFile::exists(made);
        const bool newProfiles = !QFile::exists(gone) && test::readFile(made) == "{new}";
        if (files == "old" && oldProfiles) return std::string("old");
        if (files == "new" && newProfiles) return std::string("new");
        return files + (oldProfiles ? " profiles old" : newProfiles ? " profiles new" : " mixed");
    };
    reset();
    ASSERT_TRUE(commit());
    EXPECT_EQ(side(), "new");
    std::map<std::string, int> sides;
    int at = 1;
    for (; at < 200; ++at) {
        reset();
        if (!killedAt(at, [&] { commit(); })) break;
        ASSERT_TRUE(recoverDataFolder(folder_));
        const std::string now = side();
        ASSERT_TRUE(now == "old" || now == "new") << now << " after a kill at step " << at;
        ++sides[now];
        EXPECT_TRUE(temporaries({profiles}).isEmpty()) << "step " << at;
    }
    ASSERT_LT(at, 200);
    EXPECT_GT(sides["old"], 3);
    EXPECT_GT(sides["new"], 0);

    // A removal of a file that is gone already is done; a put after a removal wins.
    reset();
    QFile::remove(gone);
    {
        DataTransaction tx(folder_);
        tx.remove(gone);
        tx.remove(made);
        tx.put(made, "{again}");
        ASSERT_TRUE(tx.commit()) << tx.error().toStdString();
    }
    EXPECT_EQ(test::readFile(made), "{again}");
    // Nothing outside the folder's own files and folders, nor a folder, is removed.
    const QString outside = dir_.path() + "/outside.json";
    test::writeFile(outside, "keep");
    for (const QString& target : {outside, profiles}) {
        DataTransaction tx(folder_);
        tx.remove(target);
        EXPECT_FALSE(tx.commit()) << target.toStdString();
        EXPECT_TRUE(QFileInfo::exists(target));
    }
}

TEST_F(DataTransactionTest, LinksOfOthersAreNotFollowedByRootOrStrangers) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
    // A folder of another user, whose str.ini leads to a file of root's elsewhere.
    const QString rootsFile = dir_.path() + "/roots-file";
    test::writeFile(rootsFile, "root's");
    const QByteArray strIni = QFile::encodeName(path(1));
    QFile::remove(path(1));
    ASSERT_EQ(::symlink(QFile::encodeName(rootsFile).constData(), strIni.constData()), 0);
    ASSERT_EQ(::lchown(strIni.constData(), test::kNobody, test::kNobody), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder_).constData(), test::kNobody, test::kNobody), 0);
    EXPECT_FALSE(commitNew());
    EXPECT_TRUE(lastError_.contains(QString::fromUtf8(strIni))) << lastError_.toStdString();
    EXPECT_TRUE(lastError_.contains("not followed")) << lastError_.toStdString();
    EXPECT_EQ(test::readFile(rootsFile, "<missing>"), "root's");
    EXPECT_EQ(test::readFile(path(0), "<missing>"), old_[0]);

    // The same link made by root is followed.
    ASSERT_EQ(::lchown(strIni.constData(), 0, 0), 0);
    EXPECT_TRUE(commitNew()) << lastError_.toStdString();
    EXPECT_EQ(test::readFile(rootsFile, "<missing>"), new_[1]);
    EXPECT_TRUE(QFileInfo(path(1)).isSymLink());
}

TEST_F(DataTransactionTest, LinkToAnotherFolderIsReplacedThereAndStaysALink) {
    const QString elsewhere = dir_.path() + "/dotfiles";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    test::writeFile(elsewhere + "/str.ini", old_[1]);
    QFile::remove(path(1));
    ASSERT_TRUE(QFile::link(elsewhere + "/str.ini", path(1)));
    for (int at = 1;; ++at) {
        if (!killedAt(at, [&] { commitNew(); })) break;
        ASSERT_TRUE(recoverDataFolder(folder_));
        const std::string side = onDisk();
        ASSERT_TRUE(side == "old" || side == "new") << side << ", step " << at;
        ASSERT_TRUE(temporaries({elsewhere}).isEmpty()) << "step " << at;
        ASSERT_TRUE(QFileInfo(path(1)).isSymLink());
        for (size_t i = 0; i < kNames.size(); ++i) test::writeFile(path(i), old_[i]);
    }
    ASSERT_TRUE(commitNew());
    EXPECT_EQ(test::readFile(elsewhere + "/str.ini", "<missing>"), new_[1]);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// What OK and Apply save (config.bin and every language's button names) is one change too.
TEST(ProfileSave, KillAtAnyStepLeavesTheProfileAndItsNamesTogether) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    ProfileRecord before;
    ProfileRecord after;
    after.setFunctionType(Mode::A, 1, uint8_t(FunctionType::KeyOff));
    test::writeFile(folder + "/config.bin", configFileBytes(before, 1));
    test::writeFile(folder + "/str.ini", "[Setting-EN]\nItem2=Right Click\n");
    const QByteArray oldStr = test::readFile(folder + "/str.ini", "<missing>");
    ButtonCaptions captions;
    captions.modeA[1] = "Key Off";
    const SavedCaptions names{folder + "/str.ini", Language::English, &captions};

    int at = 1;
    for (;; ++at) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            armHook(at, SIGKILL);
            saveProfile(folder, after, names, nullptr);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status);
        ASSERT_TRUE(recoverDataFolder(folder));
        const QByteArray config = test::readFile(folder + "/config.bin", "<missing>");
        const QByteArray str = test::readFile(folder + "/str.ini", "<missing>");
        const bool old = config == configFileBytes(before, 1) && str == oldStr;
        const bool saved = config == configFileBytes(after, 1) && str.contains("Item2=Key Off") &&
                           str.contains("[Setting-CHS]") && str.contains("[Setting-CHT]");
        ASSERT_TRUE(old || saved) << "step " << at << ": config.bin and str.ini disagree";
        if (!killed) {
            EXPECT_TRUE(saved);
            break;
        }
        test::writeFile(folder + "/config.bin", configFileBytes(before, 1));
        test::writeFile(folder + "/str.ini", oldStr);
    }
    EXPECT_GT(at, 5);
}

}  // namespace
}  // namespace rx
