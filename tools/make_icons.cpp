// Draws the application icon into FOLDER/<size>x<size>/apps/rx240.png for every size desktops
// ask for, the layout of share/icons/hicolor. The shapes are those of res/rx240.svg (a 256 unit
// square); the small sizes drop the fine detail and thicken the lines so that the mouse still
// reads as a mouse at 16 pixels.
//
// Only shapes are drawn (no fonts), so no QGuiApplication and no platform plugin is needed. A
// file is rewritten only when its bytes change, so a rebuild leaves file times alone.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <algorithm>
#include <cstdio>

#include "folder_argument.h"
#include "profile/atomic_file.h"

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr double kUnits = 256.0;  // the drawing's square, as in the SVG's viewBox

const QColor kRed(0xe6, 0x28, 0x3a);
const QColor kRedBright(0xff, 0x46, 0x54);
// Small icons draw the mouse this much larger, around (128, 130), on a plate without margin.
constexpr double kSmallZoom = 1.18;

QPainterPath bodyPath() {
    QPainterPath p;
    p.moveTo(128, 42);
    p.cubicTo(170, 42, 192, 70, 192, 112);
    p.lineTo(192, 160);
    p.cubicTo(192, 195, 165, 218, 128, 218);
    p.cubicTo(91, 218, 64, 195, 64, 160);
    p.lineTo(64, 112);
    p.cubicTo(64, 70, 86, 42, 128, 42);
    p.closeSubpath();
    return p;
}

QLinearGradient vertical(double top, double bottom, const QColor& a, const QColor& b) {
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

QPen roundPen(const QColor& colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = size / kUnits;
    p.scale(scale, scale);
    // Line widths of at least this many pixels, in drawing units: thinner ones vanish when small.
    const auto atLeast = [scale](double units, double pixels) {
        return std::max(units, pixels / scale);
    };
    const bool small = size < 32;

    // Small icons use the whole square; large ones leave the margin desktops expect.
    const QRectF plate = small ? QRectF(4, 4, 248, 248) : QRectF(16, 16, 224, 224);
    const double plateRadius = small ? 40 : 48;
    p.setPen(Qt::NoPen);
    p.setBrush(
        vertical(plate.top(), plate.bottom(), QColor(0x34, 0x34, 0x3c), QColor(0x14, 0x14, 0x18)));
    p.drawRoundedRect(plate, plateRadius, plateRadius);
    if (!small) {
        p.setPen(QPen(QColor(255, 255, 255, 20), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(plate.adjusted(1, 1, -1, -1), plateRadius - 1, plateRadius - 1);

        QRadialGradient glow(128, 188, 50);
        glow.setColorAt(0, QColor(0xe6, 0x28, 0x3a, 115));
        glow.setColorAt(1, QColor(0xe6, 0x28, 0x3a, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(128, 188), 50, 50);
    }

    p.save();
    if (small) {  // a larger mouse on the full plate
        p.translate(128, 130);
        p.scale(kSmallZoom, kSmallZoom);
        p.translate(-128, -130);
    }
    const QPainterPath body = bodyPath();
    p.setPen(roundPen(kRed, atLeast(8, small ? 1.6 : 1.0) / (small ? kSmallZoom : 1.0)));
    p.setBrush(vertical(40, 220, QColor(0x2e, 0x2e, 0x35), QColor(0x19, 0x19, 0x1d)));
    p.drawPath(body);

    if (!small) {
        // A faint sheen on the left button.
        QPainterPath sheen;
        sheen.moveTo(78, 108);
        sheen.cubicTo(78, 80, 94, 58, 120, 52);
        sheen.lineTo(120, 112);
        sheen.cubicTo(104, 112, 90, 110, 78, 108);
        sheen.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 18));
        p.drawPath(sheen);

        // The gap between the buttons and the buttons' lower edge.
        QPainterPath seams;
        seams.moveTo(128, 46);
        seams.lineTo(128, 120);
        seams.moveTo(68, 116);
        seams.quadTo(128, 130, 188, 116);
        p.setPen(roundPen(kRed, 5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(seams);
    }

    // The wheel, wider when small so that it survives as a pixel or two of red.
    const double wheelWidth = small ? 36 : 20;
    const QRectF wheel(128 - wheelWidth / 2, small ? 60 : 64, wheelWidth, small ? 46 : 38);
    p.setPen(Qt::NoPen);
    p.setBrush(
        vertical(wheel.top(), wheel.bottom(), QColor(0xff, 0x5a, 0x64), QColor(0xb0, 0x14, 0x20)));
    p.drawRoundedRect(wheel, wheelWidth / 2, wheelWidth / 2);

    if (size >= 22) {  // the chevron of light on the back
        QPainterPath chevron;
        chevron.moveTo(104, 178);
        chevron.lineTo(128, 192);
        chevron.lineTo(152, 178);
        p.setPen(roundPen(kRedBright, small ? atLeast(7, 1.4) / kSmallZoom : 7));
        p.setBrush(Qt::NoBrush);
        p.drawPath(chevron);
    }
    p.restore();
    p.end();
    return image;
}

// Writes bytes to path unless the file there already holds them.
bool saveIfChanged(const QString& path, const QByteArray& bytes) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return true;
    existing.close();
    QString error;
    if (rx::writeFileAtomically(path, bytes, &error)) return true;
    std::fprintf(stderr, "rx240-icons: %s: %s\n", qPrintable(path), qPrintable(error));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "Usage: rx240-icons [--] FOLDER\n"
        "Draws the application icon into FOLDER/<size>x<size>/apps/rx240.png, creating it.\n"
        "\"--\" ends the options, for a FOLDER that starts with '-'.\n"
        "  -h, --help  show this help\n";
    const rx::FolderArgument argument =
        rx::parseFolderArgument(argc, argv, "rx240-icons", "FOLDER", kUsage);
    if (argument.folder.isEmpty()) return argument.exitCode;
    const QString root = QFile::decodeName(argument.folder);
    bool ok = true;
    for (int size : kSizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "rx240-icons: cannot create %s\n", qPrintable(folder));
            ok = false;
            continue;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!drawIcon(size).convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) {
            std::fprintf(stderr, "rx240-icons: cannot encode the %d pixel icon\n", size);
            ok = false;
            continue;
        }
        ok = saveIfChanged(folder + "/rx240.png", bytes) && ok;
    }
    return ok ? 0 : 1;
}
