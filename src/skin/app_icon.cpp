#include "skin/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace rx {

QIcon applicationIcon() {
    QIcon icon(QStringLiteral(":/rx240/rx240.png"));
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
    // A mouse outline in the maker's red, so the tray never shows an empty square.
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(230, 40, 50), 5));
    p.setBrush(QColor(30, 30, 34));
    p.drawRoundedRect(QRectF(14, 4, 36, 56), 18, 18);
    p.drawLine(QPointF(32, 6), QPointF(32, 26));
    return QIcon(pm);
}

}  // namespace rx
