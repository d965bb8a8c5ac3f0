// Where the program's files live: one data folder, decided at start-up and handed to the core.
#pragma once

#include <QString>

namespace rx {

class DataPaths {
  public:
    explicit DataPaths(QString folder);

    // The folder that holds the executable, whatever the executable is called; the files are
    // never derived from the executable's own name, so a renamed program cannot end up writing
    // over itself.
    static DataPaths forExecutable(const QString& executablePath);
    // The running program's folder (the application object's, else /proc/self/exe).
    static DataPaths forRunningProgram();

    const QString& folder() const { return folder_; }
    QString configBin() const { return file(QStringLiteral("config.bin")); }
    QString strIni() const { return file(QStringLiteral("str.ini")); }
    QString recordIni() const { return file(QStringLiteral("record.ini")); }
    QString skinsFolder() const { return file(QStringLiteral("Skins")); }
    // The folder of one skin; an empty name gives the Skins folder itself.
    QString skinFolder(const QString& skinName) const;

  private:
    QString file(const QString& name) const;
    QString folder_;
};

}  // namespace rx
