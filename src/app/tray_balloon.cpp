/*
 * Draws and places a tooltip-style balloon whose pointed tip aims at the tray icon's rectangle on
 * the screen. balloonLayout measures the title and the wrapped text into a body rectangle plus a
 * strip for the tip. balloonShape turns that body and a tip position into one outline. place uses
 * both to size, move and mask the window, and paintEvent recomputes the same layout to draw into
 * it. showNotice stores the notice and shows it at once, or marks it waiting while no anchor is
 * known; setAnchor later releases a waiting notice or moves a visible one.
 */
#include "app/tray_balloon.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>

namespace rx {

namespace {
constexpr int kBalloonMargin = 10;
constexpr int kBalloonRadius = 7;
constexpr int kTipHeight = 12;
constexpr int kTipHalfWidth = 8;
constexpr int kTipInset = 24;  // from the balloon's near end to its tip
constexpr int kBalloonTextWidth = 320;
constexpr int kBalloonIconSize = 22;
constexpr int kTitleGap = 8;

// Rectangles are in the widget's own coordinates; body leaves out the kTipHeight strip, which lies
// below the body when above is true and above it otherwise.
struct BalloonLayout {
    QSize size;
    QRect body;
    QRect icon;
    QRect title;
    QRect text;
};

BalloonLayout balloonLayout(const QFont& font, const QString& title, const QString& text,
                            bool above) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics titleMetrics(bold);
    const QFontMetrics textMetrics(font);
    // The 4096-high box only bounds the measurement; wrapping at kBalloonTextWidth decides the
    // real height.
    const QRect textBox =
        textMetrics.boundingRect(QRect(0, 0, kBalloonTextWidth, 4096), Qt::TextWordWrap, text);
    const int headerHeight = std::max(kBalloonIconSize, titleMetrics.height());
    const int titleWidth = titleMetrics.horizontalAdvance(title) + 1;
    const int width =
        std::max(kBalloonIconSize + kTitleGap + titleWidth, textBox.width()) + 2 * kBalloonMargin;
    const int height = headerHeight + kTitleGap + textBox.height() + 2 * kBalloonMargin;
    BalloonLayout l;
    // The width is at least 2 * kTipInset (48), so a tip kTipInset from either end still lands on
    // the body; the tip's height is added to the body's.
    l.size = QSize(std::max(width, 2 * kTipInset), height + kTipHeight);
    // When above, the body starts at the top and the tip hangs beneath it; otherwise the body is
    // pushed down by kTipHeight to leave room for an upward tip.
    l.body = QRect(0, above ? 0 : kTipHeight, l.size.width(), height);
    const QPoint origin = l.body.topLeft() + QPoint(kBalloonMargin, kBalloonMargin);
    l.icon = QRect(origin + QPoint(0, (headerHeight - kBalloonIconSize) / 2),
                   QSize(kBalloonIconSize, kBalloonIconSize));
    l.title =
        QRect(origin + QPoint(kBalloonIconSize + kTitleGap, 0), QSize(titleWidth, headerHeight));
    // The text spans the full inner width, not just its measured width, so it lines up when the
    // title row is the wider one.
    l.text = QRect(origin + QPoint(0, headerHeight + kTitleGap),
                   QSize(l.size.width() - 2 * kBalloonMargin, textBox.height()));
    return l;
}

QPainterPath balloonShape(const QRect& body, int tipX, bool above) {
    // The half-pixel inset puts paintEvent's one-pixel pen on pixel centres, so the outline stays
    // inside the widget.
    const QRectF edge = QRectF(body).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(edge, kBalloonRadius, kBalloonRadius);
    // A tip close to an end (an icon at the screen's edge) leaves from a square corner.
    const qreal cornerY = above ? edge.bottom() - kBalloonRadius : edge.top();
    QPainterPath corners;
    // Example: with kTipHalfWidth 8 and kBalloonRadius 7, a tip at x 12 on a body starting at 0
    // gives 4 < 7, so the corner on the tip's side is squared off.
    if (tipX - kTipHalfWidth < body.left() + kBalloonRadius)
        corners.addRect(QRectF(edge.left(), cornerY, kBalloonRadius, kBalloonRadius));
    if (tipX + kTipHalfWidth > body.right() - kBalloonRadius)
        corners.addRect(
            QRectF(edge.right() - kBalloonRadius, cornerY, kBalloonRadius, kBalloonRadius));
    shape = shape.united(corners);
    // The arrow's base lies on the body's edge row, so the union leaves no seam between arrow and
    // body.
    const qreal base = above ? body.bottom() : body.top() + 1;
    const qreal tip = above ? body.bottom() + kTipHeight : body.top() - kTipHeight + 1;
    QPainterPath arrow;
    arrow.moveTo(tipX - kTipHalfWidth, base);
    arrow.lineTo(tipX, tip);
    arrow.lineTo(tipX + kTipHalfWidth, base);
    arrow.closeSubpath();
    return shape.united(arrow);
}
}  // namespace

TrayBalloon::TrayBalloon()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    timer_.setSingleShot(true);
    // Its time is its time, under the pointer too: a balloon from the tray menu opens right
    // under the pointer, and one that waited for the pointer to leave would stay for good.
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
}

void TrayBalloon::showNotice(const QString& title, const QString& text, const QIcon& icon, int ms) {
    title_ = title;
    text_ = text;
    icon_ = icon;
    ms_ = ms;
    // Only the latest title, text, icon and time are kept, so a notice arriving while another
    // waits replaces it.
    if (anchor_.isEmpty()) {
        // Shown now it would sit in a corner of the screen.
        waiting_ = true;
        timer_.stop();
        hide();
        return;
    }
    showNow();
}

void TrayBalloon::setAnchor(const QRect& icon) {
    anchor_ = icon;
    // An empty rectangle is stored but does nothing else; a waiting notice goes on waiting.
    if (anchor_.isEmpty()) return;
    if (waiting_)
        showNow();
    else if (isVisible())
        place();
}

void TrayBalloon::showNow() {
    waiting_ = false;
    place();
    show();
    raise();
    update();
    // The timer restarts with the full ms on each show, so a replacing notice gets its whole time.
    timer_.start(ms_);
}

void TrayBalloon::place() {
    QScreen* screen = QGuiApplication::screenAt(anchor_.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all, the area shrinks to a 1x1 rectangle at the icon; the clamp below then
    // puts the balloon's left edge at the icon's centre, below the icon.
    const QRect area = screen ? screen->geometry() : QRect(anchor_.center(), QSize(1, 1));
    const QPoint at = anchor_.center();
    // Into the screen from the icon: above one low on the screen, left of one on its right.
    above_ = at.y() > area.center().y();
    const BalloonLayout l = balloonLayout(font(), title_, text_, above_);
    const int width = l.size.width();
    // Example: icon centre at x 1900 on a 1920-wide screen with a 200-wide balloon gives x = 1900
    // - 176 = 1724, so the tip sits 24 px from the right end.
    int x = at.x() > area.center().x() ? at.x() - (width - kTipInset) : at.x() - kTipInset;
    // Keeps the balloon on the screen; the max keeps the range valid when the balloon is wider
    // than the screen, pinning it to the left edge.
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - width));
    // The tip stays at least kTipHalfWidth + 1 inside each end, so the arrow's base never leaves
    // the body, even when the clamp above moved the balloon away from the icon.
    tipX_ = std::clamp(at.x() - x, kTipHalfWidth + 1, width - kTipHalfWidth - 2);
    const int y = above_ ? anchor_.top() - l.size.height() : anchor_.bottom() + 1;
    setFixedSize(l.size);
    move(x, y);
    // The mask cuts the window to the outline, so the rounded corners and the space beside the tip
    // are not part of the window.
    setMask(QRegion(balloonShape(l.body, tipX_, above_).toFillPolygon().toPolygon()));
}

void TrayBalloon::paintEvent(QPaintEvent*) {
    // Recomputed from the same inputs as place, so the drawing matches the mask while font, title
    // and text are unchanged.
    const BalloonLayout l = balloonLayout(font(), title_, text_, above_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    p.setPen(QPen(pal.color(QPalette::ToolTipText), 1));
    p.setBrush(pal.color(QPalette::ToolTipBase));
    p.drawPath(balloonShape(l.body, tipX_, above_));
    icon_.paint(&p, l.icon);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter, title_);
    p.setFont(font());
    p.drawText(l.text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
}

// Any click on the balloon dismisses it and cancels the pending timeout.
void TrayBalloon::mousePressEvent(QMouseEvent*) {
    timer_.stop();
    hide();
}

}  // namespace rx
