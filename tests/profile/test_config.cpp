#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "profile/config_file.h"

namespace rx {
namespace {

struct RecordingMessages : Messages {
    std::vector<std::pair<std::string, std::string>> shown;
    void show(const std::string& text, const std::string& caption) override {
        shown.emplace_back(text, caption);
    }
};

const std::pair<std::string, std::string> kMissing{"Config file is not exist.", ""};

// A record where every byte differs from its neighbours, reserved bytes included.
ProfileRecord patterned() {
    ProfileRecord r;
    for (size_t i = 0; i < ProfileRecord::kSize; ++i) r.data()[i] = uint8_t(i * 7 + 3);
    return r;
}

class ConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path() const { return configFilePath(dir.path()); }

    void writeRaw(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QByteArray readRaw() const {
        QFile f(path());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }

    // Files in the folder besides config.bin: a failed save must not leave a temporary behind.
    QStringList strays() const {
        QStringList names =
            QDir(dir.path())
                .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        names.removeAll(QStringLiteral("config.bin"));
        return names;
    }

    QTemporaryDir dir;
    RecordingMessages messages;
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

    writeRaw(configFileBytes(rec, 1));
    EXPECT_EQ(LoadConfig(dir.path(), state, messages), LoadStatus::Loaded);
    EXPECT_EQ(state.firstRunFlag, 1);
}

TEST_F(ConfigFileTest, LoadMissingFileReportsAndKeepsRecord) {
    state.record.setReportRate(4);
    EXPECT_EQ(LoadConfig(dir.path(), state, messages), LoadStatus::Missing);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], kMissing);
    EXPECT_EQ(state.record.reportRate(), 4);
    EXPECT_EQ(state.saved, state.record);
}

TEST_F(ConfigFileTest, LoadWrongSizeIsSilentlyIgnored) {
    for (qsizetype size :
         {qsizetype(0), qsizetype(1), qsizetype(2021), qsizetype(2023), qsizetype(4096)}) {
        QByteArray bytes(size, char(0x5A));
        writeRaw(bytes);
        ProfileState s;
        s.firstRunFlag = 9;
        EXPECT_EQ(LoadConfig(dir.path(), s, messages), LoadStatus::Ignored) << size;
        EXPECT_EQ(s.record, ProfileRecord{}) << size;
        EXPECT_EQ(s.firstRunFlag, 9) << size;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ConfigFileTest, LoadDirectoryInPlaceOfFileIsIgnored) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("config.bin")));
    EXPECT_EQ(LoadConfig(dir.path(), state, messages), LoadStatus::Ignored);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(state.record, ProfileRecord{});
}

TEST_F(ConfigFileTest, SaveWritesFlagOneAndRecordKeepingReservedBytes) {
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
    writeRaw(QByteArray(10, char(0x33)));
    state.record.setReportRate(8);
    ASSERT_TRUE(SaveConfig(dir.path(), state, messages));
    const QByteArray after = readRaw();
    ASSERT_EQ(after.size(), 2022);
    EXPECT_EQ(after[0], 1);
    EXPECT_EQ(uint8_t(after[1 + 1925]), 8);
}

TEST_F(ConfigFileTest, SaveNeverCreatesTheFile) {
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
    EXPECT_FALSE(SaveConfig(notADir, state, messages));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], kMissing);
}

void expectSaveError(const RecordingMessages& messages) {
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(std::regex_match(messages.shown[0].first, std::regex("Error Code is: -?\\d+ \n")))
        << messages.shown[0].first;
    EXPECT_EQ(messages.shown[0].second, "NULL ==fp ");
}

TEST_F(ConfigFileTest, SaveOverDirectoryFailsWithErrorCode) {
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
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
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
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.ok());
        saved = SaveConfig(dir.path(), state, messages);
    }
    EXPECT_FALSE(saved);
    expectSaveError(messages);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(",").toStdString();
}

// writeFileAtomically does not see the failed flush inside QSaveFile::commit (Qt 6.4) and
// renames the cut-short temporary over config.bin. Enable once it checks flush() first.
TEST_F(ConfigFileTest, CutShortWriteKeepsOldFile) {
    const QByteArray old = configFileBytes(patterned(), 0);
    writeRaw(old);
    {
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.ok());
        SaveConfig(dir.path(), state, messages);
    }
    EXPECT_EQ(readRaw(), old);
}

}  // namespace
}  // namespace rx
