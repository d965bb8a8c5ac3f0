/*
 * Tests LoadConfig and SaveConfig against real files in a temporary folder. A config.bin file is
 * built with configFileBytes: a one-byte first-run flag followed by the record, 2022 bytes in all.
 * Each test runs a load or save with a RecordedMessages sink, then checks the status, the messages
 * shown, the ProfileState and what is left on disk. An unusable file must be replaced by the
 * factory profile, and a regular one is first moved aside as a numbered .bad copy. A save must
 * never create the file, and a failed or cut-short write must leave neither a temporary nor a
 * damaged config.bin. FileSizeLimit forces those short writes.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "profile/config_file.h"
#include "profile/factory_profile.h"
#include "support/files.h"
#include "support/recorded_messages.h"

namespace rx {
namespace {

// The text and title expected when config.bin is absent; the title is empty.
const std::pair<std::string, std::string> kMissing{"Config file is not exist.", ""};

// What path is (or leads to): S_IFREG, S_IFDIR, S_IFIFO...
mode_t kindOf(const QString& path) {
    struct stat st {};
    // stat follows links, so a link to /dev/null reports S_IFCHR; the function returns 0 when stat
    // fails.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// A record where every byte differs from its neighbours, reserved bytes included.
ProfileRecord patterned() {
    ProfileRecord r;
    // Neighbours always differ by 7 mod 256, so no two adjacent bytes are equal; the values start
    // 3, 10, 17.
    for (size_t i = 0; i < ProfileRecord::kSize; ++i) r.data()[i] = uint8_t(i * 7 + 3);
    return r;
}

void expectSaveError(const test::RecordedMessages& messages) {
    // A failed save shows one message. Its text is "Error Code is: ", a possibly negative number,
    // a space and a newline, then at least one character, and its title is "NULL ==fp ".
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(std::regex_match(messages.shown[0].first, std::regex("Error Code is: -?\\d+ \n.+")))
        << messages.shown[0].first;
    EXPECT_EQ(messages.shown[0].second, "NULL ==fp ");
}

class ConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A load that blocks on a FIFO ends the program instead of hanging it.
        ::alarm(30);
    }
    // Cancels the alarm so it cannot fire during a later test.
    void TearDown() override { ::alarm(0); }

    // Where config.bin lives inside the temporary folder.
    QString path() const { return configFilePath(dir.path()); }

    void writeRaw(const QByteArray& bytes) { test::writeFile(path(), bytes); }

    QByteArray readRaw() const { return test::readFile(path(), "<unreadable>"); }

    // Files in the folder besides config.bin: a failed save must not leave a temporary behind.
    QStringList strays() const {
        QStringList names =
            QDir(dir.path())
                .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        names.removeAll(QStringLiteral("config.bin"));
        return names;
    }

    // Deleted with its contents when the fixture is destroyed, so every test starts from an empty
    // folder.
    QTemporaryDir dir;
    test::RecordedMessages messages;
    // The state that a test's loads and saves share, so a save sees what the preceding load set.
    ProfileState state;
};

TEST_F(ConfigFileTest, LoadTakesFlagAndRecordAndSavedCopy) {
    const ProfileRecord rec = patterned();
    writeRaw(configFileBytes(rec, 0));
    EXPECT_EQ(LoadConfig(dir.path(), state, messages), LoadStatus::Loaded);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(state.firstRunFlag, 0);
    EXPECT_EQ(state.record, rec);
    EXPECT_EQ(state.saved, rec);

    // The same record with flag 1: the flag is read as stored, not forced.
    writeRaw(configFileBytes(rec, 1));
    EXPECT_EQ(LoadConfig(dir.path(), state, messages), LoadStatus::Loaded);
    EXPECT_EQ(state.firstRunFlag, 1);
}

TEST_F(ConfigFileTest, LoadMissingFileReportsAndKeepsRecord) {
    state.record.setReportRate(4);
    EXPECT_EQ(LoadConfig(dir.path(), state, messages), LoadStatus::Missing);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], kMissing);
    // A missing file leaves the record untouched but still sets saved equal to it.
    EXPECT_EQ(state.record.reportRate(), 4);
    EXPECT_EQ(state.saved, state.record);
}

// Something in config.bin's place that cannot be loaded.
struct UnusableCase {
    const char* name;
    std::function<void(const QString& path)> setup;
    bool regular;        // a regular file (or a link to one): kept aside and replaced
    const char* reason;  // part of the warning
};

TEST_F(ConfigFileTest, UnusableFileIsReportedOnceAndTheFactoryProfileTakesOver) {
    const auto sized = [](qsizetype size) {
        // Writes size bytes of 0x5A, so only the length is wrong.
        return [size](const QString& path) { test::writeFile(path, QByteArray(size, char(0x5A))); };
    };
    const std::vector<UnusableCase> cases = {
        {"empty", sized(0), true, "it holds 0 bytes, not 2022"},
        {"one byte short", sized(2021), true, "it holds 2021 bytes, not 2022"},
        {"one byte over", sized(2023), true, "it holds 2023 bytes, not 2022"},
        {"far too large", sized(kMaxConfigReadBytes + 1), true, "more than 65536 bytes"},
        {"link to a short file",
         [](const QString& path) {
             const QString real = QFileInfo(path).dir().filePath("real.bin");
             test::writeFile(real, QByteArray(100, char(0x5A)));
             // The relative target resolves against the link's own folder, which is the case's
             // folder.
             ASSERT_TRUE(QFile::link("real.bin", path));
         },
         true, "it holds 100 bytes, not 2022"},
        {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, false,
         "is a folder, not a regular file"},
        {"FIFO",
         [](const QString& path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
         },
         false, "is a FIFO, not a regular file"},
        {"link to /dev/null",
         [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/null", path)); }, false,
         "is a character device, not a regular file"},
    };
    const ProfileRecord factory = factoryProfileRecord();
    for (size_t i = 0; i < cases.size(); ++i) {
        const UnusableCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case gets its own numbered folder, so one case's .bad copy cannot change the
        // numbering of the next.
        const QString folder = dir.filePath(QString::number(i));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = configFilePath(folder);
        c.setup(path);
        // Regular files are read beforehand so the .bad copy can be compared with them.
        const QByteArray original = c.regular ? test::readFile(path, "<unreadable>") : QByteArray();
        const bool wasLink = QFileInfo(path).isSymLink();
        const mode_t kind = kindOf(path);
        test::RecordedMessages shown;
        ProfileState s;
        s.record = patterned();
        // Starts at flag 0 so the test can show that a replacing load sets it to 1.
        s.firstRunFlag = 0;

        const LoadStatus status = LoadConfig(folder, s, shown);

        EXPECT_EQ(status, c.regular ? LoadStatus::Replaced : LoadStatus::Ignored);
        ASSERT_EQ(shown.shown.size(), 1u);
        const QString text = QString::fromStdString(shown.shown[0].first);
        EXPECT_EQ(shown.shown[0].second, "Warning");
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.reason))) << text.toStdString();
        // The warning must be a single line.
        EXPECT_FALSE(text.contains('\n')) << text.toStdString();
        EXPECT_EQ(s.record, factory);
        EXPECT_EQ(s.saved, factory);
        // Captions are only reset on a fresh installation.
        EXPECT_EQ(s.firstRunFlag, 1);

        const QString bad = path + ".bad";
        if (c.regular) {
            EXPECT_TRUE(text.contains("config.bin.bad")) << text.toStdString();
            EXPECT_EQ(test::readFile(bad, "<unreadable>"), original);
            EXPECT_EQ(QFileInfo(bad).isSymLink(), wasLink);
            EXPECT_EQ(test::readFile(path, "<unreadable>"), configFileBytes(factory, 1));
            EXPECT_FALSE(QFileInfo(path).isSymLink());
        } else {
            EXPECT_FALSE(QFileInfo::exists(bad));
            EXPECT_EQ(kindOf(path), kind);
            EXPECT_EQ(QFileInfo(path).isSymLink(), wasLink);
        }

        // The next OK saves the profile as usual, or refuses what is not a file.
        s.record.setReportRate(8);
        test::RecordedMessages saveShown;
        const bool saved = SaveConfig(folder, s, saveShown);
        if (c.regular) {
            EXPECT_TRUE(saved);
            EXPECT_TRUE(saveShown.shown.empty());
            const QByteArray after = test::readFile(path, "<unreadable>");
            ASSERT_EQ(after.size(), 2022);
            // The flag written is 1, and the rest matches the changed record; the .bad copy is
            // left alone.
            EXPECT_EQ(after[0], 1);
            EXPECT_EQ(after.mid(1), configFileBytes(s.record, 1).mid(1));
            EXPECT_EQ(test::readFile(bad, "<unreadable>"), original);
        } else {
            EXPECT_FALSE(saved);
            expectSaveError(saveShown);
            EXPECT_EQ(kindOf(path), kind);
            EXPECT_EQ(QFileInfo(path).isSymLink(), wasLink);
        }
        // Even after loads and saves through a link to it, /dev/null is still a character device.
        EXPECT_EQ(kindOf("/dev/null"), S_IFCHR);
    }
}

TEST_F(ConfigFileTest, EarlierBadCopiesAreNeverOverwritten) {
    test::writeFile(path() + ".bad", "the first one");
    // config.bin.bad already exists, so the two broken files must go to .bad.1 and then .bad.2.
    for (const auto& [size, name] : {std::pair{5, "config.bin.bad.1"}, {7, "config.bin.bad.2"}}) {
        const QByteArray broken(size, char(size));
        writeRaw(broken);
        test::RecordedMessages shown;
        EXPECT_EQ(LoadConfig(dir.path(), state, shown), LoadStatus::Replaced);
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_NE(shown.shown[0].first.find(name), std::string::npos) << shown.shown[0].first;
        EXPECT_EQ(test::readFile(dir.filePath(name), "<unreadable>"), broken);
    }
    EXPECT_EQ(test::readFile(path() + ".bad", "<unreadable>"), "the first one");
    EXPECT_EQ(test::readFile(path() + ".bad.1", "<unreadable>"), QByteArray(5, 5));
    // After the last replace, config.bin holds the factory profile with flag 1.
    EXPECT_EQ(readRaw(), configFileBytes(factoryProfileRecord(), 1));
}

TEST_F(ConfigFileTest, SaveWritesFlagOneAndRecordKeepingReservedBytes) {
    // The patterned record fills the reserved bytes too, so a save that dropped or rewrote them
    // would fail the mid(1) comparison.
    const ProfileRecord rec = patterned();
    writeRaw(configFileBytes(rec, 0));
    ASSERT_EQ(LoadConfig(dir.path(), state, messages), LoadStatus::Loaded);
    ASSERT_TRUE(SaveConfig(dir.path(), state, messages));
    EXPECT_TRUE(messages.shown.empty());

    const QByteArray after = readRaw();
    ASSERT_EQ(after.size(), 2022);
    EXPECT_EQ(after[0], 1);
    EXPECT_EQ(after.mid(1), configFileBytes(rec, 0).mid(1));
    // The flag as loaded is what decides the caption reset; saving does not change it.
    EXPECT_EQ(state.firstRunFlag, 0);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(",").toStdString();
}

TEST_F(ConfigFileTest, SaveReplacesWrongSizedFile) {
    // A 10-byte file is not refused on save; it is overwritten with a full-sized one.
    writeRaw(QByteArray(10, char(0x33)));
    state.record.setReportRate(8);
    ASSERT_TRUE(SaveConfig(dir.path(), state, messages));
    const QByteArray after = readRaw();
    ASSERT_EQ(after.size(), 2022);
    EXPECT_EQ(after[0], 1);
    // The report rate 8 is expected at record offset 1925, one byte past the flag.
    EXPECT_EQ(uint8_t(after[1 + 1925]), 8);
}

TEST_F(ConfigFileTest, SaveNeverCreatesTheFile) {
    // The folder is empty, so the save reports the file as missing instead of creating it.
    EXPECT_FALSE(SaveConfig(dir.path(), state, messages));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], kMissing);
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_TRUE(strays().isEmpty());
}

TEST_F(ConfigFileTest, SaveIntoFolderThatIsAFileReportsMissing) {
    const QString notADir = dir.filePath(QStringLiteral("plain"));
    {
        QFile f(notADir);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A plain file given as the folder counts as a missing config file.
    EXPECT_FALSE(SaveConfig(notADir, state, messages));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], kMissing);
}

TEST_F(ConfigFileTest, SaveOverDirectoryFailsWithErrorCode) {
    // A folder named config.bin takes the file's place, so the save fails with the error code
    // message and the folder stays.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("config.bin")));
    EXPECT_FALSE(SaveConfig(dir.path(), state, messages));
    expectSaveError(messages);
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_TRUE(strays().isEmpty()) << strays().join(",").toStdString();
}

// A file size limit stops the write even for root, which ignores folder permissions.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Saves the old limit and handler for the destructor. SIGXFSZ is ignored so that a write
        // past the limit fails with an error instead of killing the process.
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        // ok_ stays false if setrlimit fails, and the tests assert it before saving.
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST_F(ConfigFileTest, CutShortWriteIsReportedNotTakenForSuccess) {
    writeRaw(configFileBytes(patterned(), 0));
    state.record.setReportRate(2);
    bool saved = true;
    {
        // 100 bytes is far below the 2022 a save writes, so the write is cut short; the block
        // scope lifts the limit before the checks.
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.ok());
        saved = SaveConfig(dir.path(), state, messages);
    }
    EXPECT_FALSE(saved);
    expectSaveError(messages);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(",").toStdString();
}

// The cut-short temporary must never be renamed over config.bin.
TEST_F(ConfigFileTest, CutShortWriteKeepsOldFile) {
    const QByteArray old = configFileBytes(patterned(), 0);
    writeRaw(old);
    {
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.ok());
        // The result does not matter here, only that config.bin keeps its old bytes.
        SaveConfig(dir.path(), state, messages);
    }
    EXPECT_EQ(readRaw(), old);
}

}  // namespace
}  // namespace rx
