// Where the program's files live, decided at start-up and handed to the core.
//
// Run from its build folder the program keeps everything beside its executable. Installed
// (its executable in <prefix>/bin, the factory files and default skins in
// <prefix>/share/rx240), each user's files live in the user's configuration folder
// ($XDG_CONFIG_HOME/rx240, ~/.config/rx240 by default), made from the factory files at the
// first start; skins are looked for in the user's Skins folder first, then the installed one.
#pragma once

#include <QString>
#include <QStringList>

namespace rx {

class DataPaths {
  public:
    // folder: the user's files; shared: the installed factory files and skins, if any.
    explicit DataPaths(QString folder, QString shared = {});

    // The folder that holds the executable, whatever the executable is called; the files are
    // never derived from the executable's own name, so a renamed program cannot end up writing
    // over itself.
    static DataPaths forExecutable(const QString& executablePath);
    // The paths of the program at executablePath: beside it when the factory files are there
    // (a build folder), else the installed layout with the user's folder userFolder, which is
    // made and given the factory files it lacks. problem (if given) says what could not be
    // made; the paths are returned all the same.
    static DataPaths forProgram(const QString& executablePath, const QString& userFolder,
                                QString* problem = nullptr);
    // The running program's paths (the application object's executable, else /proc/self/exe).
    static DataPaths forRunningProgram(QString* problem = nullptr);
    // $XDG_CONFIG_HOME, or ~/.config (a relative setting is not valid and is not used).
    static QString configHome();
    // $XDG_CONFIG_HOME/rx240, or ~/.config/rx240.
    static QString userConfigFolder();

    const QString& folder() const { return folder_; }
    const QString& shared() const { return shared_; }
    bool installed() const { return !shared_.isEmpty(); }
    QString configBin() const { return file(QStringLiteral("config.bin")); }
    QString strIni() const { return file(QStringLiteral("str.ini")); }
    QString recordIni() const { return file(QStringLiteral("record.ini")); }
    // The user's Skins folder (where a skin of one's own goes).
    QString skinsFolder() const { return file(QStringLiteral("Skins")); }
    // Every Skins folder, the user's first: a skin of the user's wins over an installed one
    // of the same name.
    QStringList skinsFolders() const;
    // The folder of one skin, where it is found; an empty name gives the user's Skins folder.
    QString skinFolder(const QString& skinName) const;

  private:
    QString file(const QString& name) const;
    QString folder_;
    QString shared_;
};

}  // namespace rx
