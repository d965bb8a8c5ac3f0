// Skin pictures: finding them in a skin folder, decoding them with their alpha channel and
// drawing them onto a window's canvas.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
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

// A picture may come with a twice as large drawing of itself, "name@2x.png" beside "name.png"
// (Qt's naming), for canvases with more device pixels than logical ones. It is no picture of
// its own: the 1x file must be there and gives the picture's size, and the @2x file is used
// only when it is exactly twice that size and decodes; otherwise the 1x file is scaled.
inline constexpr int kHiResScale = 2;
// "/main.png" -> "/main@2x.png".
QString hiResFileName(const QString& fileName);

// The device pixels of a canvas of ratio (device pixels per logical one) that a logical size
// covers, whole pixels up.
QSize devicePixelSize(QSize logical, qreal ratio);
// The logical size of a picture or canvas made for its own devicePixelRatio().
QSize logicalSize(const QImage& image);
// Every device pixel a logical rectangle touches on a canvas of ratio.
QRect devicePixelRect(const QRect& logical, qreal ratio);
// Shows the part rect (logical) of a canvas made for its devicePixelRatio() at rect of a
// window: one to one when the window has the canvas's ratio, else scaled smoothly.
void drawCanvasPart(QPainter& painter, const QRect& rect, const QImage& canvas);

// The picture folder + fileName for a canvas of ratio: above 1 from its @2x file when usable,
// else from the 1x file, and scaled smoothly to the canvas's pixels where their ratios differ
// (the @2x file at 1.25 and 1.5: smaller sharp art looks better than larger blurred art). Its
// devicePixelRatio() is ratio, so it is drawn at logical coordinates. Kept as loadSkinImage
// keeps pictures, once per ratio in use; only the file drawn from is decoded.
QImage loadSkinImageAt(const QString& folder, const QString& fileName, qreal ratio,
                       QString* problem = nullptr);
// The same, not kept: every call decodes (the main window's canvas, made once).
QImage decodeSkinImageAt(const QString& folder, const QString& fileName, qreal ratio,
                         QString* problem = nullptr);

// Draws the picture at folder + fileName with its top-left corner at (x, y), blending with
// its alpha channel; a picture without one is copied. The picture is the one for the device
// pixel ratio of the painter's canvas (see loadSkinImageAt), and at a fractional ratio its
// corner goes to the nearest device pixel, so it stays sharp. Fails silently (the main
// window's way).
bool DrawSkinImage(QPainter& painter, const QString& folder, const QString& fileName, int x, int y);
// The popups' way: a picture that cannot be loaded shows "LoadPng---Load image failed.".
bool DrawSkinImage(QPainter& painter, const QString& folder, const QString& fileName, int x, int y,
                   Messages& messages);

// How many pictures have been decoded in this process (the start-up cost is none).
uint64_t skinImageDecodeCount();
// The files whose decoded pictures are kept ("/d/x@2x.png"; one scaled to a ratio other than
// its own reads "/d/x.png at 1.5x"), and their bytes.
QStringList cachedSkinImages();
qint64 cachedSkinImageBytes();
// Forgets every decoded picture.
void clearSkinImageCache();
// Changes the budget (tests); returns the one before.
qint64 setSkinImageCacheBudget(qint64 bytes);

}  // namespace rx
