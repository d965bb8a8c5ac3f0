#include "profile/config_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/messages.h"
#include "profile/atomic_file.h"

namespace rx {

namespace {

constexpr char kMissingText[] = "Config file is not exist.";
constexpr char kSaveErrorCaption[] = "NULL ==fp ";

QByteArray readBack(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(kConfigFileSize + 1);
}

}  // namespace

QString configFilePath(const QString& dataDir) {
    return QDir(dataDir).filePath(QString::fromLatin1(kConfigFileName));
}

QByteArray configFileBytes(const ProfileRecord& record, uint8_t firstRunFlag) {
    QByteArray bytes;
    bytes.reserve(kConfigFileSize);
    bytes.append(static_cast<char>(firstRunFlag));
    bytes.append(reinterpret_cast<const char*>(record.data()),
                 static_cast<qsizetype>(ProfileRecord::kSize));
    return bytes;
}

LoadStatus LoadConfig(const QString& dataDir, ProfileState& state, Messages& messages) {
    const LoadStatus status = [&] {
        const QString path = configFilePath(dataDir);
        const QFileInfo info(path);
        if (!info.exists()) {
            messages.show(kMissingText);
            return LoadStatus::Missing;
        }
        // A directory or a device in its place is as good as a file of the wrong size; a FIFO
        // would block the open.
        if (!info.isFile() || info.size() != kConfigFileSize) return LoadStatus::Ignored;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return LoadStatus::Ignored;
        // Ask for one byte more than expected so a file that grew since the size check shows.
        const QByteArray bytes = file.read(kConfigFileSize + 1);
        if (bytes.size() != kConfigFileSize) return LoadStatus::Ignored;
        // Only a complete read reaches the record, never half of one.
        state.firstRunFlag = static_cast<uint8_t>(bytes[0]);
        std::copy(bytes.constBegin() + 1, bytes.constEnd(), state.record.data());
        return LoadStatus::Loaded;
    }();
    state.commit();
    return status;
}

bool SaveConfig(const QString& dataDir, const ProfileState& state, Messages& messages) {
    const QString path = configFilePath(dataDir);
    // Saving never creates the file; a missing one means the installation is incomplete.
    if (!QFileInfo::exists(path)) {
        messages.show(kMissingText);
        return false;
    }
    const QByteArray bytes = configFileBytes(state.record, 1);
    errno = 0;
    QString error;
    bool ok = writeFileAtomically(path, bytes, &error);
    // A write cut short (disk full, size limit) can still be reported as done by the
    // replacement; read it back so a short file is never taken for a saved profile.
    if (ok && readBack(path) != bytes) {
        ok = false;
        error = QStringLiteral("written file does not match");
    }
    if (!ok) {
        const int code = errno != 0 ? errno : -1;
        qWarning("config.bin not saved: %s", qUtf8Printable(error));
        messages.show("Error Code is: " + std::to_string(code) + " \n", kSaveErrorCaption);
        return false;
    }
    return true;
}

}  // namespace rx
