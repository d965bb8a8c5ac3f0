// Where an installed program keeps each user's files, and where one run from its build folder
// keeps them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "profile/data_paths.h"
#include "support/files.h"

namespace rx {
namespace {

// <prefix>/bin/rx240 with the factory files in <prefix>/share/rx240.
struct Installed {
    QTemporaryDir root;
    QString prefix = root.filePath("usr");
    QString exe = prefix + "/bin/rx240";
    QString shared = prefix + "/share/rx240";
    QString user = root.filePath("home/.config/rx240");
    Installed() {
        test::writeFile(exe, "program");
        test::writeFile(shared + "/config.bin", "factory config");
        test::writeFile(shared + "/str.ini", "[Skins]\nPath=Carbon\n");
        QDir().mkpath(shared + "/Skins/Carbon");
        QDir().mkpath(shared + "/Skins/Frost");
    }
};

TEST(DataPaths, AnInstalledProgramGivesEachUserAFolderOfTheirOwn) {
    Installed i;
    QString problem;
    const DataPaths paths = DataPaths::forProgram(i.exe, i.user, &problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    EXPECT_TRUE(paths.installed());
    EXPECT_EQ(paths.folder(), i.user);
    EXPECT_EQ(paths.shared(), i.shared);
    EXPECT_EQ(paths.configBin(), i.user + "/config.bin");
    EXPECT_EQ(paths.recordIni(), i.user + "/record.ini");
    // The first start gives the user the factory files, private to them.
    EXPECT_EQ(test::readFile(i.user + "/config.bin", "<missing>"), "factory config");
    EXPECT_EQ(test::readFile(i.user + "/str.ini", "<missing>"), "[Skins]\nPath=Carbon\n");
    EXPECT_EQ(QFileInfo(i.user).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // Later starts never overwrite what the user has, and bring back only what is missing.
    test::writeFile(i.user + "/config.bin", "the user's profile");
    QFile::remove(i.user + "/str.ini");
    test::writeFile(i.shared + "/config.bin", "a newer factory config");
    DataPaths::forProgram(i.exe, i.user);
    EXPECT_EQ(test::readFile(i.user + "/config.bin", "<missing>"), "the user's profile");
    EXPECT_EQ(test::readFile(i.user + "/str.ini", "<missing>"), "[Skins]\nPath=Carbon\n");
}

TEST(DataPaths, TheUsersSkinWinsOverAnInstalledOneOfTheSameName) {
    Installed i;
    const DataPaths paths = DataPaths::forProgram(i.exe, i.user);
    EXPECT_EQ(paths.skinsFolders(), (QStringList{i.user + "/Skins", i.shared + "/Skins"}));
    EXPECT_EQ(paths.skinFolder("Frost"), i.shared + "/Skins/Frost");
    QDir().mkpath(i.user + "/Skins/Frost");
    EXPECT_EQ(paths.skinFolder("Frost"), i.user + "/Skins/Frost");
    // A skin found nowhere belongs in the user's folder; the empty name is that folder.
    EXPECT_EQ(paths.skinFolder("Mine"), i.user + "/Skins/Mine");
    EXPECT_EQ(paths.skinFolder(""), i.user + "/Skins");
}

TEST(DataPaths, FromItsBuildFolderTheProgramKeepsItsFilesBesideIt) {
    Installed i;
    // Factory files beside the executable: it is not an installed program.
    test::writeFile(i.prefix + "/bin/config.bin", "beside");
    const DataPaths paths = DataPaths::forProgram(i.exe, i.user);
    EXPECT_FALSE(paths.installed());
    EXPECT_EQ(paths.folder(), i.prefix + "/bin");
    EXPECT_EQ(paths.skinsFolders(), QStringList{i.prefix + "/bin/Skins"});
    EXPECT_FALSE(QFileInfo::exists(i.user));

    // Nothing installed next to it either: beside the executable, as before.
    QTemporaryDir bare;
    test::writeFile(bare.filePath("bin/rx240"), "program");
    EXPECT_EQ(DataPaths::forProgram(bare.filePath("bin/rx240"), i.user).folder(),
              bare.filePath("bin"));
}

TEST(DataPaths, AUserFolderThatCannotBeMadeIsSaid) {
    Installed i;
    test::writeFile(i.root.filePath("home/.config"), "a file where the folder should be");
    QString problem;
    const DataPaths paths = DataPaths::forProgram(i.exe, i.user, &problem);
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_TRUE(problem.contains(i.user)) << problem.toStdString();
    EXPECT_EQ(paths.folder(), i.user);
}

TEST(DataPaths, TheUsersConfigurationFolder) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(DataPaths::userConfigFolder(), "/somewhere/config/rx240");
    // A relative setting is not valid and is not used.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(DataPaths::userConfigFolder(), QDir::homePath() + "/.config/rx240");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DataPaths::userConfigFolder(), QDir::homePath() + "/.config/rx240");
    if (!saved.isNull()) qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
}  // namespace rx
