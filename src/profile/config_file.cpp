#include "profile/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/messages.h"
#include "profile/atomic_file.h"
#include "profile/data_transaction.h"
#include "profile/factory_profile.h"
#include "profile/file_io.h"
#include "profile/folder_lock.h"
#include "profile/profile_save.h"

namespace rx {

namespace {

constexpr char kMissingText[] = "Config file is not exist.";
constexpr char kSaveErrorCaption[] = "NULL ==fp ";
constexpr char kWarningCaption[] = "Warning";
// config.bin.bad, then config.bin.bad.1 to config.bin.bad.99.
constexpr int kMaxBadCopies = 100;

QByteArray readBack(const QString& path) {
    const FileReadResult read = readRegularFile(path, kConfigFileSize);
    return read.status == FileReadStatus::Ok ? read.bytes : QByteArray();
}

// Why a config.bin that is there cannot be used, as "it ...".
QString unusableReason(const QString& path, const FileReadResult& read) {
    switch (read.status) {
        case FileReadStatus::Ok:
            return QStringLiteral("it holds %1 bytes, not %2")
                .arg(read.bytes.size())
                .arg(kConfigFileSize);
        case FileReadStatus::TooLarge:
            return QStringLiteral("it holds more than %1 bytes, not %2")
                .arg(kMaxConfigReadBytes)
                .arg(kConfigFileSize);
        default:
            // The reader's own text starts with the path, which the message names already.
            return read.error.startsWith(path) ? QStringLiteral("it") + read.error.mid(path.size())
                                               : read.error;
    }
}

// Renames path to the first free config.bin.bad name without ever replacing one. Returns the
// name taken, or an empty string with why set.
QString keepAside(const QString& path, QString& why) {
    const QByteArray from = QFile::encodeName(path);
    for (int i = 0; i < kMaxBadCopies; ++i) {
        const QString name = QString::fromLatin1(kConfigFileName) + QStringLiteral(".bad") +
                             (i == 0 ? QString() : QStringLiteral(".%1").arg(i));
        const QByteArray to = QFile::encodeName(QFileInfo(path).dir().filePath(name));
        int result =
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without no-replace renames: look first instead.
            struct stat st {};
            if (::lstat(to.constData(), &st) == 0) continue;
            result = ::rename(from.constData(), to.constData());
        }
        if (result == 0) return name;
        if (errno != EEXIST) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
    }
    why =
        QStringLiteral("config.bin.bad to config.bin.bad.%1 are all taken").arg(kMaxBadCopies - 1);
    return {};
}

// Handles a config.bin that is there but unusable; see the header.
LoadStatus replaceUnusable(const QString& path, const FileReadResult& read, ProfileState& state,
                           Messages& messages) {
    state.record = factoryProfileRecord();
    state.firstRunFlag = 1;
    QString text =
        QStringLiteral("config.bin (%1) is unusable: %2. ").arg(path, unusableReason(path, read));
    const auto done = [&](LoadStatus status) {
        messages.show(text.toStdString(), kWarningCaption);
        return status;
    };

    // Only regular files are moved: a device or a FIFO is not ours to move or copy.
    // Nor is a link that could not be read through (one not to be followed): it stays.
    struct stat st {};
    struct stat link {};
    const QByteArray native = QFile::encodeName(path);
    const bool linkNotRead = read.status == FileReadStatus::Failed &&
                             ((::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode)) ||
                              !fileio::untrustedFolder(native.toStdString(), "read").empty());
    if (read.status == FileReadStatus::NotRegular || linkNotRead ||
        ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        text += QStringLiteral(
            "It was left as it is and nothing is written to it; the factory profile is used "
            "instead, but OK and Apply cannot save it until config.bin is removed.");
        return done(LoadStatus::Ignored);
    }
    // Moved aside and replaced under the folder's lock, as every writer of the folder does.
    const FolderLock lock(QFileInfo(path).absolutePath());
    if (!lock.locked()) {
        text += QStringLiteral(
                    "It could not be kept aside (%1); the factory profile is used instead and "
                    "replaces it at the next OK or Apply.")
                    .arg(lock.error());
        return done(LoadStatus::Ignored);
    }
    QString why;
    const QString kept = keepAside(path, why);
    if (kept.isEmpty()) {
        text += QStringLiteral(
                    "It could not be kept aside (%1); the factory profile is used instead and "
                    "replaces it at the next OK or Apply.")
                    .arg(why);
        return done(LoadStatus::Ignored);
    }
    DataTransaction tx(QFileInfo(path).absolutePath());
    tx.put(path, configFileBytes(state.record, 1));
    if (!tx.commit()) {
        why = tx.error();
        // Put it back, so that the folder is as it was and a later save can replace it.
        const QString keptPath = QFileInfo(path).dir().filePath(kept);
        ::rename(QFile::encodeName(keptPath).constData(), QFile::encodeName(path).constData());
        text += QStringLiteral(
                    "A factory config.bin could not be written (%1), so it was left as it is; "
                    "the factory profile is used instead and replaces it at the next OK or "
                    "Apply.")
                    .arg(why);
        return done(LoadStatus::Ignored);
    }
    text += QStringLiteral(
                "It was kept as %1; the factory profile is used instead and was saved as a new "
                "config.bin.")
                .arg(kept);
    return done(LoadStatus::Replaced);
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
        // Never blocks on a FIFO nor reads a device; see readRegularFile.
        const FileReadResult read = readRegularFile(path, kMaxConfigReadBytes);
        if (read.status == FileReadStatus::Missing) {
            messages.show(kMissingText);
            return LoadStatus::Missing;
        }
        if (read.status != FileReadStatus::Ok || read.bytes.size() != kConfigFileSize) {
            return replaceUnusable(path, read, state, messages);
        }
        // Only a complete read reaches the record, never half of one.
        state.firstRunFlag = static_cast<uint8_t>(read.bytes[0]);
        std::copy(read.bytes.constBegin() + 1, read.bytes.constEnd(), state.record.data());
        return LoadStatus::Loaded;
    }();
    state.commit();
    return status;
}

bool stageConfig(DataTransaction& tx, const ProfileRecord& record, QString* error) {
    const QString path = configFilePath(tx.folder());
    // Saving never creates the file; a missing one means the installation is incomplete.
    if (!QFileInfo::exists(path)) {
        if (error) *error = QString::fromLatin1(kMissingText);
        return false;
    }
    tx.put(path, configFileBytes(record, 1));
    return true;
}

bool SaveConfig(const QString& dataDir, const ProfileState& state, Messages& messages,
                const SavedCaptions& names, DataTransaction* tx) {
    const QString path = configFilePath(dataDir);
    if (!QFileInfo::exists(path) && !(tx && tx->staged(path))) {
        messages.show(kMissingText);
        return false;
    }
    // Another of our processes may be saving into the same folder.
    std::optional<DataTransaction> own;
    if (!tx) {
        own.emplace(dataDir);
        if (!own->locked()) {
            messages.show("config.bin was not saved: " + own->error().toStdString(),
                          kSaveErrorCaption);
            return false;
        }
        tx = &*own;
    }
    errno = 0;
    QString error;
    bool ok = stageProfile(*tx, state.record, names, &error) && tx->commit();
    if (!ok && error.isEmpty()) error = tx->error();
    // Read it back: what the next start loads must be what was meant to be saved.
    if (ok && readBack(path) != configFileBytes(state.record, 1)) {
        ok = false;
        error = QStringLiteral("%1 does not hold what was written").arg(path);
    }
    if (!ok) {
        const int code = errno != 0 ? errno : -1;
        qWarning("the profile was not saved: %s", qUtf8Printable(error));
        messages.show("Error Code is: " + std::to_string(code) + " \n" + error.toStdString(),
                      kSaveErrorCaption);
        return false;
    }
    return true;
}

}  // namespace rx
