/*
 * Decides which folder holds the program's data files and where skins are looked up. When
 * config.bin or str.ini sits beside the executable, or there is no ../share/rx240 folder next to
 * it, the executable's folder is used as it is. Otherwise the user's config folder is made,
 * limited to its owner, and given copies of config.bin and str.ini from the shared folder; the
 * shared folder is also kept as a second place to look for skins. Problems while copying are
 * reported through an optional string, with only the first kept, and never stop the paths from
 * being returned.
 */
#include "profile/data_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "profile/atomic_file.h"

namespace rx {

namespace {

// What a user's folder starts with, copied from the installed ones.
const char* const kFactoryFiles[] = {"config.bin", "str.ini"};
// Factory files larger than 1 MiB are not copied.
constexpr qint64 kMaxFactoryFileBytes = 1 << 20;

QString joined(const QString& folder, const QString& name) {
    // Avoids a doubled slash when the folder already ends with "/", as the root "/" does.
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Gives the user's folder the factory files it lacks; a file that is there is never touched.
void prepareUserFolder(const QString& folder, const QString& shared, QString* problem) {
    if (!QDir().mkpath(folder)) {
        if (problem) *problem = QStringLiteral("the folder %1 could not be made").arg(folder);
        return;
    }
    // Owner-only access is set even when the folder already existed.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const char* name : kFactoryFiles) {
        const QString target = joined(folder, QString::fromLatin1(name));
        // A dangling link is not reported by exists() but is still present, so it is never
        // replaced by a copy.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) continue;
        const QString source = joined(shared, QString::fromLatin1(name));
        const FileReadResult read = readRegularFile(source, kMaxFactoryFileBytes);
        QString error;
        if (read.status != FileReadStatus::Ok) {
            // A missing source has no error text of its own, so one is written here.
            error = read.error.isEmpty() ? QStringLiteral("%1 is missing").arg(source) : read.error;
        } else if (!writeFileAtomically(target, read.bytes, &error)) {
            error = QStringLiteral("%1 could not be written: %2").arg(target, error);
        }
        // Only the first problem is kept; later ones are dropped.
        if (!error.isEmpty() && problem && problem->isEmpty()) *problem = error;
    }
}

}  // namespace

DataPaths::DataPaths(QString folder, QString shared)
    : folder_(QDir::cleanPath(folder)),
      shared_(shared.isEmpty() ? QString() : QDir::cleanPath(shared)) {}

DataPaths DataPaths::forExecutable(const QString& executablePath) {
    return DataPaths(QFileInfo(executablePath).absolutePath());
}

QString DataPaths::configHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, so the folder falls back to
    // ~/.config.
    return QDir::cleanPath(!xdg.isEmpty() && QDir::isAbsolutePath(xdg)
                               ? xdg
                               : QDir::homePath() + QStringLiteral("/.config"));
}

QString DataPaths::userConfigFolder() {
    return configHome() + QStringLiteral("/rx240");
}

DataPaths DataPaths::forProgram(const QString& executablePath, const QString& userFolder,
                                QString* problem) {
    const QString exeDir = QFileInfo(executablePath).absolutePath();
    const QString shared = QDir::cleanPath(exeDir + QStringLiteral("/../share/rx240"));
    // Factory files beside the executable: a build folder (or a folder set up by hand).
    const bool beside = QFileInfo::exists(joined(exeDir, QStringLiteral("config.bin"))) ||
                        QFileInfo::exists(joined(exeDir, QStringLiteral("str.ini")));
    // Files beside the executable take precedence over an installed shared folder.
    if (beside || !QFileInfo(shared).isDir()) return DataPaths(exeDir);
    prepareUserFolder(userFolder, shared, problem);
    return DataPaths(userFolder, shared);
}

DataPaths DataPaths::forRunningProgram(QString* problem) {
    const QString exe = QCoreApplication::instance()
                            ? QCoreApplication::applicationFilePath()
                            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return forProgram(exe, userConfigFolder(), problem);
}

QStringList DataPaths::skinsFolders() const {
    QStringList folders{skinsFolder()};
    // The user's skins folder comes first, so skinFolder finds a skin there before the shared one.
    if (installed()) folders << joined(shared_, QStringLiteral("Skins"));
    return folders;
}

QString DataPaths::skinFolder(const QString& skinName) const {
    if (skinName.isEmpty()) return skinsFolder();
    for (const QString& skins : skinsFolders()) {
        const QString folder = skins + u'/' + skinName;
        if (QFileInfo(folder).isDir()) return folder;
    }
    // When no folder holds the skin, the user's path is returned anyway.
    return skinsFolder() + u'/' + skinName;
}

QString DataPaths::file(const QString& name) const {
    return joined(folder_, name);
}

}  // namespace rx
