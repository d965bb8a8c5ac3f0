#include "skin/skin_image.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QtMath>
#include <atomic>
#include <cmath>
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

// Only regular files: a FIFO in a picture's place would block the reader for ever.
std::optional<FileStamp> stampOf(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_ctim, st.st_mtim};
}

struct CachedImage {
    FileStamp stamp;
    // Of the @2x file beside it when one was there, used or not: a change of it counts too.
    std::optional<FileStamp> hiRes;
    QImage image;
    QString listed;  // the file decoded, and the ratio it was scaled to when not its own
    uint64_t lastUse = 0;
};

struct Cache {
    QMutex mutex;
    QString folder;  // the one skin folder whose pictures are kept
    QHash<QString, CachedImage> images;
    qint64 bytes = 0;
    qint64 budget = kSkinImageCacheBudget;
    uint64_t tick = 0;

    void clear() {
        images.clear();
        bytes = 0;
    }
    // Drops the least recently drawn pictures, but never keep, until the rest fits the budget.
    void trim(const QString& keep) {
        while (bytes > budget) {
            auto oldest = images.end();
            for (auto it = images.begin(); it != images.end(); ++it)
                if (it.key() != keep && (oldest == images.end() || it->lastUse < oldest->lastUse))
                    oldest = it;
            if (oldest == images.end()) return;
            bytes -= oldest->image.sizeInBytes();
            images.erase(oldest);
        }
    }
};

Cache& cache() {
    static Cache instance;
    return instance;
}

std::atomic<uint64_t> decodeCount{0};

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return QDir::cleanPath(slash < 0 ? QString() : path.left(slash));
}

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

// The header of a file already known to be a regular file.
SkinPictureHeader readHeader(QImageReader& reader, int maxSide = kMaxSkinPictureSide) {
    SkinPictureHeader header;
    header.size = reader.canRead() ? reader.size() : QSize();
    if (!header.size.isValid() || header.size.isEmpty()) {
        header.problem = QStringLiteral("it is not a PNG picture");
    } else if (header.size.width() > maxSide || header.size.height() > maxSide) {
        header.problem = QStringLiteral(
                             "it is %1 x %2 pixels, more than the %3 x %3 a skin "
                             "picture may have")
                             .arg(header.size.width())
                             .arg(header.size.height())
                             .arg(maxSide);
    }
    return header;
}

QImage decode(const QString& path, QString* problem) {
    auto fail = [problem](const QString& why) {
        if (problem) *problem = why;
        return QImage();
    };
    if (!stampOf(path)) return fail(QStringLiteral("it is missing"));
    QImageReader reader(path, "png");
    const SkinPictureHeader header = readHeader(reader);
    if (!header.usable()) return fail(header.problem);
    ++decodeCount;
    const QImage decoded = reader.read();
    if (decoded.isNull()) return fail(QStringLiteral("it could not be decoded"));
    QImage image = premultiply(decoded);
    // The reader takes "@2x" in a name for a ratio of 2; a picture is drawn at its own here.
    image.setDevicePixelRatio(1);
    return image;
}

// Ratios of 1 and less draw the 1x picture as it is; the painter scales it down.
bool hiResCanvas(qreal ratio) {
    return ratio > 1 && std::isfinite(ratio);
}

struct Resolved {
    QImage image;
    QString listed;
};

// The @2x file at hiResPath when it is exactly twice the size of the 1x file at path and
// decodes, else the 1x file; then scaled to ratio unless it was drawn for it.
Resolved decodeAt(const QString& path, const QString& hiResPath, qreal ratio, QString* problem) {
    QImage picture;
    QString source;
    int scale = 1;
    if (stampOf(hiResPath)) {
        const SkinPictureHeader base = readSkinPictureHeader(path);
        QImageReader reader(hiResPath, "png");
        const SkinPictureHeader header = readHeader(reader, kMaxSkinPictureSide * kHiResScale);
        if (base.usable() && header.usable() && header.size == base.size * kHiResScale) {
            ++decodeCount;
            const QImage decoded = reader.read();
            // A broken @2x file only costs sharpness: the 1x picture stands in.
            if (!decoded.isNull()) {
                picture = premultiply(decoded);
                source = hiResPath;
                scale = kHiResScale;
            }
        }
    }
    if (picture.isNull()) {
        picture = decode(path, problem);
        if (picture.isNull()) return {};
        source = path;
    }
    if (ratio == scale) {
        picture.setDevicePixelRatio(ratio);
        return {picture, source};
    }
    const QSize logical = picture.size() / scale;
    QImage scaled = picture.scaled(devicePixelSize(logical, ratio), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return {scaled, QStringLiteral("%1 at %2x").arg(source).arg(ratio)};
}

QString cacheKey(const QString& path, qreal ratio) {
    return hiResCanvas(ratio) ? path + u'\n' + QString::number(ratio) : path;
}

// The cache's way of getting a picture: kept while its files stay the same. hiResPath is
// empty for the 1x picture as it is.
QImage loadKept(const QString& path, const QString& hiResPath, qreal ratio, QString* problem) {
    Cache& c = cache();
    const QString folder = folderOf(path);
    const QString key = cacheKey(path, ratio);
    const std::optional<FileStamp> stamp = stampOf(path);
    const std::optional<FileStamp> hiRes = hiResPath.isEmpty() ? std::nullopt : stampOf(hiResPath);
    {
        QMutexLocker lock(&c.mutex);
        // Another skin: its predecessor's pictures go before any of the new one is decoded.
        if (folder != c.folder) {
            c.clear();
            c.folder = folder;
        }
        const auto it = c.images.find(key);
        if (it != c.images.end()) {
            if (stamp && it->stamp == *stamp && it->hiRes == hiRes) {
                it->lastUse = ++c.tick;
                return it->image;
            }
            c.bytes -= it->image.sizeInBytes();
            c.images.erase(it);
        }
    }
    if (!stamp) {
        if (problem) *problem = QStringLiteral("it is missing");
        return {};
    }
    Resolved resolved;
    if (hiResPath.isEmpty())
        resolved = {decode(path, problem), path};
    else
        resolved = decodeAt(path, hiResPath, ratio, problem);
    const QImage& image = resolved.image;
    if (image.isNull()) return image;
    QMutexLocker lock(&c.mutex);
    // The skin may have changed while this one was decoded: then it is not kept.
    if (folder != c.folder || image.sizeInBytes() > c.budget) return image;
    auto it = c.images.find(key);
    if (it != c.images.end()) c.bytes -= it->image.sizeInBytes();
    c.images.insert(key, {*stamp, hiRes, image, resolved.listed, ++c.tick});
    c.bytes += image.sizeInBytes();
    c.trim(key);
    return image;
}

}  // namespace

QString hiResFileName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString suffix = QStringLiteral("@%1x").arg(kHiResScale);
    if (dot < 0 || dot < fileName.lastIndexOf(u'/')) return fileName + suffix;
    return fileName.left(dot) + suffix + fileName.mid(dot);
}

QSize devicePixelSize(QSize logical, qreal ratio) {
    // Products such as 0.1 * 30 come out a hair above the whole number they are.
    constexpr qreal kSlack = 1e-6;
    return QSize(qCeil(logical.width() * ratio - kSlack), qCeil(logical.height() * ratio - kSlack));
}

QSize logicalSize(const QImage& image) {
    const qreal ratio = image.devicePixelRatio();
    if (!hiResCanvas(ratio)) return image.size();
    // Made with devicePixelSize, whose whole pixels up add less than one logical pixel.
    constexpr qreal kSlack = 1e-6;
    return QSize(qFloor(image.width() / ratio + kSlack), qFloor(image.height() / ratio + kSlack));
}

QString skinFilePath(const QString& folder, const QString& fileName) {
    // No folder, no pictures: not the root folder's, nor the working folder's.
    if (folder.isEmpty()) return {};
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

SkinPictureHeader readSkinPictureHeader(const QString& path) {
    if (!stampOf(path)) return {QSize(), QStringLiteral("it is missing")};
    QImageReader reader(path, "png");
    return readHeader(reader);
}

QImage decodeSkinImage(const QString& path, QString* problem) {
    return decode(path, problem);
}

QRect devicePixelRect(const QRect& logical, qreal ratio) {
    return QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio,
                  logical.height() * ratio)
        .toAlignedRect();
}

void drawCanvasPart(QPainter& painter, const QRect& rect, const QImage& canvas) {
    const qreal ratio = canvas.devicePixelRatio();
    painter.save();
    // A window moved to a screen of another ratio shows the canvas scaled until it is redrawn.
    if (painter.device() && painter.device()->devicePixelRatio() != ratio)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        QRectF(rect), canvas,
        QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio));
    painter.restore();
}

QImage loadSkinImage(const QString& path, QString* problem) {
    return loadKept(path, QString(), 1, problem);
}

QImage loadSkinImageAt(const QString& folder, const QString& fileName, qreal ratio,
                       QString* problem) {
    const QString path = skinFilePath(folder, fileName);
    if (!hiResCanvas(ratio)) return loadKept(path, QString(), 1, problem);
    return loadKept(path, skinFilePath(folder, hiResFileName(fileName)), ratio, problem);
}

QImage decodeSkinImageAt(const QString& folder, const QString& fileName, qreal ratio,
                         QString* problem) {
    const QString path = skinFilePath(folder, fileName);
    if (!hiResCanvas(ratio)) return decode(path, problem);
    return decodeAt(path, skinFilePath(folder, hiResFileName(fileName)), ratio, problem).image;
}

bool DrawSkinImage(QPainter& painter, const QString& folder, const QString& fileName, int x,
                   int y) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QImage image = loadSkinImageAt(folder, fileName, ratio);
    if (image.isNull()) return false;
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Only a 1x picture on a canvas of fewer pixels is scaled by the painter.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    if (image.devicePixelRatio() != ratio) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // On a whole device pixel, so a picture made for the canvas is copied, never resampled.
    const qreal scale = image.devicePixelRatio();
    painter.drawImage(QPointF(std::round(x * scale) / scale, std::round(y * scale) / scale), image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.setCompositionMode(mode);
    return true;
}

bool DrawSkinImage(QPainter& painter, const QString& folder, const QString& fileName, int x, int y,
                   Messages& messages) {
    if (DrawSkinImage(painter, folder, fileName, x, y)) return true;
    messages.show("LoadPng---Load image failed.");
    return false;
}

uint64_t skinImageDecodeCount() {
    return decodeCount.load();
}

QStringList cachedSkinImages() {
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    QStringList paths;
    for (const CachedImage& kept : c.images) paths << kept.listed;
    paths.sort();
    return paths;
}

qint64 cachedSkinImageBytes() {
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    return c.bytes;
}

void clearSkinImageCache() {
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    c.clear();
    c.folder.clear();
}

qint64 setSkinImageCacheBudget(qint64 bytes) {
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    const qint64 before = c.budget;
    c.budget = bytes;
    c.trim(QString());
    return before;
}

}  // namespace rx
