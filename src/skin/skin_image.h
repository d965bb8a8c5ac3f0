// Skin pictures: finding them in a skin folder, decoding them with their alpha channel and
// drawing them onto a window's canvas.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>

class QPainter;

namespace rx {

class Messages;

// The application's skin: the folder its pictures are in, its name and the caption colour.
struct SkinState {
    QString folder;  // the data folder's "Skins/" + name
    QString name;
    QColor textColour{0, 255, 0};
};

// The largest picture a skin may have, per side: larger than any screen the window could be
// shown on. A larger picture is refused before it is decoded (4096 x 4096 decodes to 64 MiB).
inline constexpr int kMaxSkinPictureSide = 4096;
// What the decoded pictures may hold at most. Each can be decoded again from its file, so past
// this the least recently drawn ones are dropped.
inline constexpr qint64 kSkinImageCacheBudget = qint64(256) << 20;

// folder + fileName ("/main.png"), the file name matched without regard to letter case.
// Returns the path of the file found, or the plain concatenation when there is none; no
// folder (an empty one) gives no path.
QString skinFilePath(const QString& folder, const QString& fileName);

// What a picture's header says, read without decoding the picture.
struct SkinPictureHeader {
    QSize size;
    QString problem;  // empty when the picture can be decoded and is not too large
    bool usable() const { return problem.isEmpty(); }
};
SkinPictureHeader readSkinPictureHeader(const QString& path);

// The picture at path, premultiplied as the drawing needs it (c = c * a / 255 for 32-bit
// pictures, alpha kept); a null image when it cannot be read, is too large or cannot be
// decoded, and then problem (when given) says why. Not kept: every call decodes.
QImage decodeSkinImage(const QString& path, QString* problem = nullptr);

// As decodeSkinImage, but a decoded picture is kept while its file stays the same, so a
// replaced file shows at the next draw and a deleted one fails. Only the pictures of one skin
// folder are kept: a picture from another folder drops them first, so memory follows the skin
// in use.
QImage loadSkinImage(const QString& path, QString* problem = nullptr);

// Draws the picture at folder + fileName with its top-left corner at (x, y), blending with
// its alpha channel; a picture without one is copied. Fails silently (the main window's way).
bool DrawSkinImage(QPainter& painter, const QString& folder, const QString& fileName, int x, int y);
// The popups' way: a picture that cannot be loaded shows "LoadPng---Load image failed.".
bool DrawSkinImage(QPainter& painter, const QString& folder, const QString& fileName, int x, int y,
                   Messages& messages);

// How many pictures have been decoded in this process (the start-up cost is none).
uint64_t skinImageDecodeCount();
// The paths whose decoded pictures are kept, and their bytes.
QStringList cachedSkinImages();
qint64 cachedSkinImageBytes();
// Forgets every decoded picture.
void clearSkinImageCache();
// Changes the budget (tests); returns the one before.
qint64 setSkinImageCacheBudget(qint64 bytes);

}  // namespace rx
