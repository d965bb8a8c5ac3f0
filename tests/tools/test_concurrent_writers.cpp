// Our processes share the data folder: applies running at the same time, each in its own
// language, must keep every language's captions.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "profile/factory_profile.h"
#include "profile/ini_file.h"

namespace {

// Three rounds repeat the same race, each on a fresh temporary folder; SCOPED_TRACE tags any
// failure with the round it came from.
TEST(ConcurrentWriters, AppliesInThreeLanguagesAtOnceKeepEverySection) {
    // The locales and the sections are listed in the same order, but the checks below only require
    // every section to be present, not which run wrote it.
    const char* const locales[] = {"en_US.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8"};
    const QStringList sections = {"Setting-EN", "Setting-CHS", "Setting-CHT"};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        {
            // The inner block closes both files before any process starts, so rx240ctl reads
            // complete bytes.
            QFile config(dir.filePath("config.bin"));
            ASSERT_TRUE(config.open(QIODevice::WriteOnly));
            config.write(rx::factoryConfigBin());
            QFile str(dir.filePath("str.ini"));
            ASSERT_TRUE(str.open(QIODevice::WriteOnly));
            // str.ini starts with the Skins section alone, so every Setting section found
            // afterwards was written by one of the runs.
            str.write("[Skins]\nPath=Carbon\n");
        }
        // All three processes start before any is waited on, so their applies overlap; each
        // QProcess lives behind a unique_ptr, so it keeps its address while the vector grows.
        std::vector<std::unique_ptr<QProcess>> runs;
        for (const char* locale : locales) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // LC_ALL overrides every other locale variable and picks the language of that run.
            env.insert("LC_ALL", locale);
            p->setProcessEnvironment(env);
            p->start(QStringLiteral(RX_BIN_DIR "/rx240ctl"),
                     {"--virtual", "apply", "--dir", dir.path()});
            runs.push_back(std::move(p));
        }
        for (auto& p : runs) {
            // Waiting in start order still collects every run, since a process that already ended
            // returns at once; each wait is bounded at 30000 ms.
            ASSERT_TRUE(p->waitForFinished(30000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
        const rx::IniDocument doc = rx::IniFile(dir.filePath("str.ini")).load();
        for (const QString& section : sections) {
            EXPECT_TRUE(doc.hasSection(section)) << section.toStdString();
            // A section with fewer than 24 keys means one run's write was partly lost to
            // another's.
            EXPECT_EQ(doc.keys(section).size(), 24) << section.toStdString();
        }
        EXPECT_EQ(doc.value("Skins", "Path"), "Carbon");
    }
}

}  // namespace
