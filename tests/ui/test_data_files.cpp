// The window on a data folder that a user's machine has damaged: it says so once, keeps what
// it cannot use, and an Apply sends and saves a sound profile.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QStringEncoder>

#include "profile/config_file.h"
#include "support/files.h"
#include "support/window_fixture.h"

namespace rx {
namespace {

using test::WindowFixture;

void replaceFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(DataFiles, ABrokenConfigBinIsKeptAsideAndTheFactoryProfileApplied) {
    WindowFixture f;
    const QByteArray broken(2023, '\x5A');
    replaceFile(configFilePath(f.dir.path()), broken);
    // Chinese captions as the Windows program wrote them, beside our skin settings.
    QStringEncoder gbk("GBK");
    const QByteArray chinese = "[Setting-CHS]\r\nItem1=" + QByteArray(gbk.encode(u"左键")) + "\r\n";
    replaceFile(f.dir.filePath("str.ini"), chinese + "[Skins]\r\nPath=Test\r\n");

    CMurexDlg& w = f.start();
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_NE(f.messages.shown[0].first.find("config.bin.bad"), std::string::npos)
        << f.messages.shown[0].first;
    EXPECT_EQ(test::readFile(f.dir.filePath("config.bin.bad")), broken);
    EXPECT_EQ(w.profile().record, factoryProfileRecord());

    w.onTrayClick();
    QTest::mouseClick(&w, Qt::LeftButton, {}, MainCanvas::rect(SharedControl::Apply).center());
    // The mouse gets the factory profile, not a record of zeros (every button "Left Click",
    // report rate code 0).
    EXPECT_EQ(f.mouse.memory().reportRate, factoryProfileRecord().reportRate());
    EXPECT_NE(f.mouse.memory().reportRate, 0);
    EXPECT_EQ(f.mouse.memory().keyMatrices[0], BuildKeyMatrix(factoryProfileRecord(), Mode::A));
    EXPECT_EQ(test::readFile(configFilePath(f.dir.path())),
              configFileBytes(factoryProfileRecord(), 1));
    EXPECT_EQ(test::readFile(f.dir.filePath("config.bin.bad")), broken);
    // The Chinese captions keep their bytes through an Apply under English.
    EXPECT_TRUE(test::readFile(f.dir.filePath("str.ini")).startsWith(chinese));
    EXPECT_EQ(f.messages.shown.size(), 1u);
}

TEST(DataFiles, AStrIniThatIsAFifoIsNamedAndNeverWaitedOnNorReplaced) {
    WindowFixture f;
    const QString str = f.dir.filePath("str.ini");
    ASSERT_TRUE(QFile::remove(str));
    ASSERT_EQ(::mkfifo(QFile::encodeName(str).constData(), 0600), 0);

    CMurexDlg& w = f.start();                // would block for ever on opening the FIFO
    ASSERT_EQ(f.messages.shown.size(), 2u);  // the str.ini message, then the skin fallback's
    EXPECT_NE(f.messages.shown[0].first.find("FIFO"), std::string::npos)
        << f.messages.shown[0].first;
    EXPECT_NE(f.messages.shown[0].first.find(str.toStdString()), std::string::npos);

    w.onTrayClick();
    const QByteArray configBefore = test::readFile(configFilePath(f.dir.path()));
    const size_t shownBefore = f.messages.shown.size();
    QTest::mouseClick(&w, Qt::LeftButton, {}, MainCanvas::rect(SharedControl::Apply).center());
    EXPECT_EQ(f.mouse.memory().keyMatrices[0], BuildKeyMatrix(w.profile().record, Mode::A));
    // Nothing is saved then, config.bin neither: the folder stays one profile.
    ASSERT_EQ(f.messages.shown.size(), shownBefore + 1);
    EXPECT_NE(f.messages.shown.back().first.find("is a FIFO, not a regular file"),
              std::string::npos)
        << f.messages.shown.back().first;
    EXPECT_EQ(test::readFile(configFilePath(f.dir.path())), configBefore);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(str).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace rx
