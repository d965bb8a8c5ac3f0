/*
 * Supplies the window icon, taken from the resource or drawn as a fallback, and a tray icon drawn
 * at six sizes. Every drawing is sized from a 16-pixel design scaled by size / 16.
 */
#include "skin/app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace rx {

QIcon applicationIcon() {
    QIcon icon(QStringLiteral(":/rx240/rx240.png"));
    // A resource that fails to load yields a null icon or one with no sizes; either case falls
    // through to the drawn one.
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
    // A mouse outline in the maker's red, so the tray never shows an empty square.
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(230, 40, 50), 5));
    p.setBrush(QColor(30, 30, 34));
    // A corner radius of 18, half the 36-pixel width, makes the top and bottom full half-circles.
    p.drawRoundedRect(QRectF(14, 4, 36, 56), 18, 18);
    p.drawLine(QPointF(32, 6), QPointF(32, 26));
    return QIcon(pm);
}

QIcon trayIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const double unit = size / 16.0;
        // At least a pixel of edge, also at 16 pixels.
        const double edge = std::max(1.0, unit);
        // The body is inset vertically by half the pen width so the outline stays inside the
        // pixmap: at 16 pixels, with edge 1, it runs from 1.25 to 14.75 and the pen reaches 15.25.
        const QRectF body(3.5 * unit, 0.75 * unit + edge / 2, 9 * unit, 14.5 * unit - edge);
        QLinearGradient red(0, body.top(), 0, body.bottom());
        red.setColorAt(0, QColor(0xff, 0x46, 0x54));
        red.setColorAt(1, QColor(0xc8, 0x1e, 0x2e));
        p.setPen(QPen(QColor(255, 255, 255, 235), edge));
        p.setBrush(red);
        p.drawRoundedRect(body, body.width() / 2, body.width() / 2.2);
        // The split between the buttons and the wheel, dark on the red.
        p.setPen(QPen(QColor(40, 8, 12), std::max(1.0, unit * 0.75), Qt::SolidLine, Qt::FlatCap));
        const double middle = body.center().x();
        // The line sits at 42% of the body's height, pulled in by half the edge at each end so it
        // meets the outline and does not cover it.
        p.drawLine(QPointF(body.left() + edge / 2, body.top() + body.height() * 0.42),
                   QPointF(body.right() - edge / 2, body.top() + body.height() * 0.42));
        p.drawLine(QPointF(middle, body.top() + edge / 2),
                   QPointF(middle, body.top() + body.height() * 0.42));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 235));
        // The wheel is 1.8 units wide, centred on the split, with radius 0.9 units, so its ends
        // are fully round.
        p.drawRoundedRect(
            QRectF(middle - 0.9 * unit, body.top() + 2.2 * unit, 1.8 * unit, 3.2 * unit),
            0.9 * unit, 0.9 * unit);
        // Painting is ended before the pixmap is added, so the icon gets the finished picture.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

}  // namespace rx
