#include "skin/skin_image.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <optional>

#include "platform/messages.h"

namespace rx {

namespace {

// What tells one version of a file from the next: a rename gives a new inode, a rewrite in
// place a new change time (nanoseconds).
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec changed{};
    timespec modified{};
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

std::optional<FileStamp> stampOf(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_ctim, st.st_mtim};
}

struct CachedImage {
    FileStamp stamp;
    QImage image;
};

QMutex cacheMutex;
QHash<QString, CachedImage> cache;

// Premultiplies the way the skins were made for: integer division, alpha kept.
QImage premultiply(const QImage& decoded) {
    if (!decoded.hasAlphaChannel()) return decoded.convertToFormat(QImage::Format_RGB32);
    QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(in[x]);
            // Opaque pixels, most of a page, stay as they are.
            to[x] = a == 255 ? in[x]
                             : qRgba(qRed(in[x]) * a / 255, qGreen(in[x]) * a / 255,
                                     qBlue(in[x]) * a / 255, a);
        }
    }
    return out;
}

}  // namespace

QString skinFilePath(const QString& folder, const QString& fileName) {
    const QString direct = folder + fileName;
    if (QFileInfo::exists(direct)) return direct;
    // Skins made on Windows name their files in any case.
    const QString name = fileName.startsWith('/') ? fileName.mid(1) : fileName;
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    }
    return direct;
}

QImage loadSkinImage(const QString& path) {
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp) {
        QMutexLocker lock(&cacheMutex);
        cache.remove(path);
        return {};
    }
    {
        QMutexLocker lock(&cacheMutex);
        const auto it = cache.constFind(path);
        if (it != cache.constEnd() && it->stamp == *stamp) return it->image;
    }
    QImageReader reader(path, "png");
    const QImage decoded = reader.read();
    const QImage image = decoded.isNull() ? QImage() : premultiply(decoded);
    QMutexLocker lock(&cacheMutex);
    cache.insert(path, {*stamp, image});
    return image;
}

bool DrawSkinImage(QPainter& painter, const QString& folder, const QString& fileName, int x,
                   int y) {
    const QImage image = loadSkinImage(skinFilePath(folder, fileName));
    if (image.isNull()) return false;
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(x, y, image);
    painter.setCompositionMode(mode);
    return true;
}

bool DrawSkinImage(QPainter& painter, const QString& folder, const QString& fileName, int x, int y,
                   Messages& messages) {
    if (DrawSkinImage(painter, folder, fileName, x, y)) return true;
    messages.show("LoadPng---Load image failed.");
    return false;
}

void clearSkinImageCache() {
    QMutexLocker lock(&cacheMutex);
    cache.clear();
}

}  // namespace rx
