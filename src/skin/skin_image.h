// Skin pictures: finding them in a skin folder, decoding them with their alpha channel and
// drawing them onto a window's canvas.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;

namespace rx {

class Messages;

// The application's skin: the folder its pictures are in, its name and the caption colour.
struct SkinState {
    QString folder;  // the data folder's "Skins/" + name
    QString name;
    QColor textColour{0, 255, 0};
};

// folder + fileName ("/main.png"), the file name matched without regard to letter case.
// Returns the path of the file found, or the plain concatenation when there is none.
QString skinFilePath(const QString& folder, const QString& fileName);

// The picture at path, premultiplied as the drawing needs it (c = c * a / 255 for 32-bit
// pictures, alpha kept); a null image when it cannot be read or decoded. A decoded picture
// is kept while its file stays the same, so a replaced file shows at the next draw and a
// deleted one fails.
QImage loadSkinImage(const QString& path);

// Draws the picture at folder + fileName with its top-left corner at (x, y), blending with
// its alpha channel; a picture without one is copied. Fails silently (the main window's way).
bool DrawSkinImage(QPainter& painter, const QString& folder, const QString& fileName, int x, int y);
// The popups' way: a picture that cannot be loaded shows "LoadPng---Load image failed.".
bool DrawSkinImage(QPainter& painter, const QString& folder, const QString& fileName, int x, int y,
                   Messages& messages);

// Forgets every decoded picture (tests, skin change).
void clearSkinImageCache();

}  // namespace rx
