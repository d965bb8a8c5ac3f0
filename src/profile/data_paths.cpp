#include "profile/data_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace rx {

DataPaths::DataPaths(QString folder) : folder_(QDir::cleanPath(folder)) {}

DataPaths DataPaths::forExecutable(const QString& executablePath) {
    return DataPaths(QFileInfo(executablePath).absolutePath());
}

DataPaths DataPaths::forRunningProgram() {
    if (QCoreApplication::instance()) return DataPaths(QCoreApplication::applicationDirPath());
    return forExecutable(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}

QString DataPaths::file(const QString& name) const {
    return folder_.endsWith(u'/') ? folder_ + name : folder_ + u'/' + name;
}

QString DataPaths::skinFolder(const QString& skinName) const {
    return skinName.isEmpty() ? skinsFolder() : skinsFolder() + u'/' + skinName;
}

}  // namespace rx
