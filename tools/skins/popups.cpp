/*
 * Paints the background pictures of the popup dialogs. Each public function calls popupBase, which
 * takes windowBase and adds an accent rule under the chrome, a socket for the close button, one
 * content card and a footer tray. The function then paints on a fresh painter, adding framed
 * fields, prompt bands and tick-box rows at the layout table's rectangles. Last comes a popupArt
 * line drawing that sets the dialog apart. Each dialog passes its own seed, and popupBase gives
 * the card that seed plus 5.
 */
#include "popups.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "paint.h"

namespace rx::skins {

namespace {

namespace popup = layout::popup;
// Height of the chrome strip. The accent rule starts at this y, and the content card starts 10 px
// below it at y 40.
constexpr int kPopupChrome = 30;

// A large, quiet line drawing on the right of a popup, so each dialog is recognisable.
void popupArt(QPainter& p, const Palette& pal, Art art, const QPointF& at, double scale = 1) {
    // Translating to the art's centre lets every case use coordinates around the origin, and scale
    // shrinks the whole drawing. The matching restore puts back the transform, pen, brush and
    // render hint for the caller.
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    const QPointF c(0, 0);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient reaches transparent at radius 78. The 160 px square reaches 80 from the centre,
    // so its corners are painted with the transparent end colour.
    QRadialGradient halo(c, 78);
    halo.setColorAt(0, alpha(pal.accent, 40));
    halo.setColorAt(1, alpha(pal.accent, 0));
    p.fillRect(QRectF(c.x() - 80, c.y() - 80, 160, 160), halo);
    p.setPen(QPen(alpha(pal.accent, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 62, 62);
    const QColor line = alpha(pal.glyph, 150);
    const QColor hot = pal.accentBright;
    // Draws a keycap: a gradient body with a top face inset 5 px at the sides, 3 px at the top and
    // 8 px at the bottom. A 16 x 2 accent bar sits 6 px above the face's bottom. For the 64 x 60
    // Key cap at (-32, -30), the face is 54 x 49 from y -27 to 22, and the bar lies at y 16.
    auto keycap = [&](const QRectF& r) {
        p.setPen(QPen(alpha(kBlack, 150), 1));
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, mix(pal.buttonTop, kWhite, 0.12));
        g.setColorAt(1, pal.buttonBottom.darker(130));
        p.setBrush(g);
        p.drawRoundedRect(r, 6, 6);
        const QRectF top = r.adjusted(5, 3, -5, -8);
        QLinearGradient tg(top.topLeft(), top.bottomLeft());
        tg.setColorAt(0, mix(pal.buttonTop, kWhite, 0.25));
        tg.setColorAt(1, pal.buttonTop);
        p.setBrush(tg);
        p.setPen(QPen(alpha(kWhite, 60), 1));
        p.drawRoundedRect(top, 4, 4);
        p.fillRect(QRectF(top.center().x() - 8, top.bottom() - 6, 16, 2), hot);
    };
    // The round-capped 3 px outline pen shared by the Fire, Clock, Window and Palette drawings.
    QPen pen(line, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (art) {
        case Art::Key:
            keycap(QRectF(c.x() - 32, c.y() - 30, 64, 60));
            break;
        case Art::Combo:
            // Two 44 px caps at x -56..-12 and 12..56 leave a 24 px gap at the centre for the plus
            // sign.
            keycap(QRectF(c.x() - 56, c.y() - 22, 44, 42));
            keycap(QRectF(c.x() + 12, c.y() - 22, 44, 42));
            p.setPen(QPen(hot, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
            p.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
            break;
        case Art::Fire: {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 34, 34);
            p.drawEllipse(c, 16, 16);
            // Four spokes at 0, 90, 180 and 270 degrees, running from radius 24, between the two
            // rings, out past the outer ring to 46.
            for (int i = 0; i < 4; ++i) {
                const double a = i * M_PI / 2;
                const QPointF d(std::cos(a), std::sin(a));
                p.drawLine(c + d * 24, c + d * 46);
            }
            QPainterPath dot;
            dot.addEllipse(c, 4, 4);
            // The glow is painted first, so the solid dot covers its middle.
            glowPath(p, dot, hot, 3);
            p.fillPath(dot, hot);
            break;
        }
        case Art::Clock: {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The face is centred 6 px below the origin. The stem, crown and side button above it
            // and the hand all use that shifted centre.
            p.drawEllipse(c + QPointF(0, 6), 36, 36);
            p.drawLine(c + QPointF(0, -30), c + QPointF(0, -38));
            p.drawLine(c + QPointF(-8, -40), c + QPointF(8, -40));
            p.drawLine(c + QPointF(26, -22), c + QPointF(31, -27));
            p.setPen(QPen(hot, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c + QPointF(0, 6), c + QPointF(14, -8));
            p.setPen(QPen(alpha(pal.glyph, 110), 2, Qt::SolidLine, Qt::RoundCap));
            // Twelve ticks, one every 30 degrees, from radius 28 to 32 inside the 36 px face.
            for (int i = 0; i < 12; ++i) {
                const double a = i * M_PI / 6;
                const QPointF d(std::cos(a), std::sin(a));
                p.drawLine(c + QPointF(0, 6) + d * 28, c + QPointF(0, 6) + d * 32);
            }
            break;
        }
        case Art::Media: {
            const double heights[7] = {18, 34, 50, 28, 42, 22, 12};
            // Seven 8 px bars on a 12 px step from x -42, so the last bar ends at x 38. All
            // bottoms sit at y 26, just above the 2 px baseline at y 29, which spans -46..46.
            for (int i = 0; i < 7; ++i) {
                const QRectF bar(c.x() - 42 + i * 12, c.y() + 26 - heights[i], 8, heights[i]);
                QLinearGradient g(bar.topLeft(), bar.bottomLeft());
                g.setColorAt(0, hot);
                g.setColorAt(1, alpha(pal.accentDeep, 200));
                p.fillRect(bar, g);
            }
            p.fillRect(QRectF(c.x() - 46, c.y() + 29, 92, 2), alpha(pal.glyph, 120));
            break;
        }
        case Art::Window: {
            const QRectF win(c.x() - 40, c.y() - 30, 80, 60);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(win, 5, 5);
            p.drawLine(QPointF(win.left(), win.top() + 14), QPointF(win.right(), win.top() + 14));
            p.setPen(Qt::NoPen);
            // Three 5 px title bar squares on a 9 px step. Only the first is in the accent colour.
            for (int i = 0; i < 3; ++i)
                p.fillRect(QRectF(win.left() + 7 + i * 9, win.top() + 5, 5, 5),
                           i == 0 ? hot : line);
            p.setPen(QPen(alpha(pal.glyph, 110), 2, Qt::SolidLine, Qt::RoundCap));
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(win.left() + 10, win.top() + 26 + i * 9),
                           QPointF(win.right() - 10 - i * 14, win.top() + 26 + i * 9));
            break;
        }
        case Art::Palette: {
            QPainterPath blob;
            blob.addEllipse(QRectF(c.x() - 44, c.y() - 34, 88, 68));
            QPainterPath hole;
            hole.addEllipse(QRectF(c.x() + 8, c.y() + 6, 20, 16));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // Subtracting the hole from the oval leaves the palette's thumb opening as part of the
            // outline.
            p.drawPath(blob.subtracted(hole));
            // Fixed paint-dot colours, the same on every skin.
            const QColor dots[4] = {QColor(235, 60, 60), QColor(250, 190, 40), QColor(60, 200, 100),
                                    QColor(60, 150, 240)};
            const QPointF at[4] = {c + QPointF(-24, -4), c + QPointF(-12, -20), c + QPointF(8, -20),
                                   c + QPointF(24, -6)};
            p.setPen(Qt::NoPen);
            for (int i = 0; i < 4; ++i) {
                p.setBrush(dots[i]);
                p.drawEllipse(at[i], 7, 7);
            }
            break;
        }
        case Art::Macro: {
            p.setPen(QPen(alpha(pal.glyph, 130), 2, Qt::SolidLine, Qt::RoundCap));
            for (int i = 0; i < 3; ++i)
                p.drawLine(c + QPointF(-14, -12 + i * 12), c + QPointF(22, -12 + i * 12));
            QPainterPath play;
            play.moveTo(c + QPointF(-36, -14));
            play.lineTo(c + QPointF(-20, 0));
            play.lineTo(c + QPointF(-36, 14));
            play.closeSubpath();
            glowPath(p, play, hot, 2);
            p.fillPath(play, hot);
            break;
        }
    }
    p.restore();
}

// Frame of every popup: chrome strip with the emblem, a content card, the footer tray behind
// OK and Cancel, and a socket for the close button.
QImage popupBase(const Palette& pal, int h, uint32_t seed) {
    // headerBottom 0 asks for no header band, so only the chrome of kPopupChrome pixels is drawn.
    QImage img = windowBase(pal, kPopupW, h, kPopupChrome, 0, seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Accent rule under the chrome.
    QLinearGradient rule(0, 0, kPopupW, 0);
    // The rule runs full accent at the left, fades to alpha 80 at 60 % of the width and to nothing
    // at the right edge.
    rule.setColorAt(0, pal.accent);
    rule.setColorAt(0.6, alpha(pal.accent, 80));
    rule.setColorAt(1, alpha(pal.accent, 0));
    p.fillRect(QRectF(1, kPopupChrome, kPopupW - 2, 2), rule);
    // Socket around the close button at 352..370 x 6..24, covering 349..372 x 4..25.
    well(p, pal, QRect(349, 4, 24, 22), 5);
    // The card is given a title height of 0 and seed + 5, so its grain differs from the window's.
    // The card and the footer tray use fixed coordinates, so a taller picture from listPopup only
    // lengthens the window around them.
    card(p, img, pal, QRect(8, 40, kPopupW - 16, 204), 0, seed + 5);
    // Footer tray behind OK (166..271) and Cancel (270..375), y 253..274.
    well(p, pal, QRect(162, 249, 217, 29), 5);
    return img;
}

// A field the program fills with a static or an edit (dark 0x282828 controls), framed one
// pixel out; with an opener, the arrow pocket sits between the text's right and the opener's.
void field(QPainter& p, const Palette& pal, const QRect& text, int openerRight = 0) {
    // right is exclusive. Without an opener it is the text's right plus one. Example: text at x
    // 50, 100 wide, gives right 150 and a well from x 48, 104 wide. With openerRight 170 the well
    // is 124 wide, and the arrow pocket covers x 150..169.
    const int right = std::max(text.right() + 1, openerRight);
    well(p, pal, QRect(text.left() - 2, text.top() - 2, right - text.left() + 4, text.height() + 4),
         3);
    if (openerRight > text.right() + 1) {
        const QRectF arrow(text.right() + 1, text.top(), openerRight - text.right() - 1,
                           text.height());
        QLinearGradient ag(arrow.topLeft(), arrow.bottomLeft());
        ag.setColorAt(0, pal.buttonTop);
        ag.setColorAt(1, pal.buttonBottom);
        p.fillRect(arrow, ag);
        // A 1 px dark line on the last column of the text area separates it from the pocket.
        p.fillRect(QRectF(arrow.left() - 1, arrow.top(), 1, arrow.height()), alpha(kBlack, 160));
        downArrow(p, arrow, pal.glyph, 3.2);
    }
}

// QRect from the (left, top, right, bottom) form of the layout tables.
QRect ltrb(int l, int t, int r, int b) {
    // QRect's right() and bottom() are inclusive, so the exclusive table edges lose one. ltrb(45,
    // 106, 181, 125) gives a 136 x 19 rect with bottom() 124.
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// A faint accent band behind a line of prompt text.
void promptBand(QPainter& p, const Palette& pal, const QRect& r) {
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, alpha(pal.accent, 0));
    g.setColorAt(0.5, alpha(pal.accent, 36));
    g.setColorAt(1, alpha(pal.accent, 0));
    p.fillRect(r, g);
    QLinearGradient u(r.topLeft(), r.topRight());
    u.setColorAt(0, alpha(pal.accent, 0));
    u.setColorAt(0.5, alpha(pal.accent, 170));
    u.setColorAt(1, alpha(pal.accent, 0));
    // The underline uses the inclusive last row, r.bottom(), and a stronger alpha of 170 than the
    // band's 36.
    p.fillRect(QRectF(r.left(), r.bottom(), r.width(), 1), u);
}

}  // namespace

QImage singleKey(const Palette& pal) {
    QImage img = popupBase(pal, kPopupH, 41);
    QPainter p(&img);
    // The band starts 2 px above the prompt's top. Its underline falls on row 124, the prompt's
    // bottom edge.
    promptBand(p, pal, ltrb(45, 106, 181, 125));  // prompt at 45, 108, 181, 124
    field(p, pal, popup::single::kName.rect());   // captured key name
    popupArt(p, pal, Art::Key, QPointF(296, 140));
    return img;
}

QImage comboKey(const Palette& pal) {
    QImage img = popupBase(pal, kPopupH, 42);
    QPainter p(&img);
    // Only the modifier field has a drop-down pocket. The two key fields are plain framed boxes.
    field(p, pal, popup::combo::kModifier.rect(), popup::combo::kModifierOpener.right);
    field(p, pal, popup::combo::kFirstKey.rect());
    field(p, pal, popup::combo::kSecondKey.rect());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.accentBright, 2, Qt::SolidLine, Qt::RoundCap));
    // Two plus signs centred at x 90, y 102 and y 152, each with 5 px arms.
    for (int y : {102, 152}) {
        p.drawLine(QPointF(85, y), QPointF(95, y));
        p.drawLine(QPointF(90, y - 5), QPointF(90, y + 5));
    }
    popupArt(p, pal, Art::Combo, QPointF(280, 130));
    return img;
}

QImage fireKey(const Palette& pal) {
    QImage img = popupBase(pal, kPopupH, 43);
    QPainter p(&img);
    field(p, pal, popup::fire::kKeyName.rect(), popup::fire::kOpener.right);
    field(p, pal, popup::fire::kSpeed.rect());
    field(p, pal, popup::fire::kTimes.rect());
    // Illustration notes at y 190..238 across the dialog: a darker info strip.
    p.setRenderHint(QPainter::Antialiasing);
    // A dark rounded strip over 14..385 x 189..239, with a 2 px accent bar on its left from y 193
    // to 235.
    const QRectF notes(14, 189, 372, 51);
    p.fillPath(rounded(notes, 4), alpha(kBlack, 70));
    p.fillRect(QRectF(14, 193, 2, 43), pal.accent);
    popupArt(p, pal, Art::Fire, QPointF(285, 110));
    return img;
}

QImage delayTime(const Palette& pal) {
    QImage img = popupBase(pal, kPopupH, 44);
    QPainter p(&img);
    promptBand(p, pal, ltrb(14, 89, 210, 128));  // prompt and range, 14..210 x 89..129
    // Draws the same 2 px frame that field gives a field with no opener, through a direct call to
    // well.
    well(p, pal, popup::delay::kEdit.rect().adjusted(-2, -2, 2, 2), 3);  // bordered edit
    popupArt(p, pal, Art::Clock, QPointF(300, 140));
    return img;
}

QImage listPopup(const Palette& pal, Art art, int height, uint32_t seed) {
    // height sets only the window. The card and tray stay at popupBase's fixed places.
    QImage img = popupBase(pal, height, seed);
    QPainter p(&img);
    field(p, pal, popup::pick::kPicked.rect(), popup::pick::kOpener.right);
    // The list opens below (from y 145): a soft guide that it drops from here.
    QLinearGradient g(0, 146, 0, 236);
    g.setColorAt(0, alpha(kBlack, 60));
    g.setColorAt(1, alpha(kBlack, 0));
    p.fillRect(QRectF(43, 147, 108, 90), g);
    popupArt(p, pal, art, QPointF(292, 140));
    return img;
}

QImage macroKey(const Palette& pal) {
    QImage img = popupBase(pal, kPopupH, 47);
    QPainter p(&img);
    // A new painter on img starts without popupBase's antialiasing, so it is set again before the
    // rounded row fills.
    p.setRenderHint(QPainter::Antialiasing);
    promptBand(p, pal, ltrb(13, 112, 181, 129));  // prompt in the 16 px above the box
    field(p, pal, popup::macro::kName.rect(), popup::macro::kOpener.right);
    // Repeat mode rows: tick boxes at x 220..236, texts 237..390, rows from y 70, 120, 170.
    for (int m = 0; m < 3; ++m) {
        const QRectF row(212, 66 + 50 * m, 182, 40);
        p.fillPath(rounded(row, 5), alpha(kBlack, 60));
        p.setPen(QPen(alpha(kWhite, pal.highlightAlpha), 1));
        p.setBrush(Qt::NoBrush);
        // Insetting by half a pixel lays the 1 px antialiased outline on whole pixel rows instead
        // of blurring across two.
        p.drawPath(rounded(row.adjusted(0.5, 0.5, -0.5, -0.5), 5));
        well(p, pal, QRect(218, 76 + 50 * m, 20, 20), 4);
    }
    // At 0.6 scale the halo radius shrinks to about 47 px, so the drawing fits on the left of the
    // dialog rather than in the usual right-hand spot.
    popupArt(p, pal, Art::Macro, QPointF(97, 78), 0.6);
    return img;
}

QImage skinsDialog(const Palette& pal) {
    QImage img = popupBase(pal, kPopupH, 48);
    QPainter p(&img);
    // The band is 2 px inside the prompt's rows 64..94 at the top and bottom, running from y 66 to
    // 91.
    promptBand(p, pal, ltrb(12, 66, 181, 92));  // prompt at 12, 64, 181, 94
    field(p, pal, popup::skins::kSwatch.rect());
    field(p, pal, popup::skins::kName.rect(), popup::skins::kOpener.right);
    popupArt(p, pal, Art::Palette, QPointF(292, 140));
    return img;
}

QImage profilesDialog(const Palette& pal) {
    QImage img = popupBase(pal, kPopupH, 49);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // kPrompt and kNamePrompt are passed as rects directly, not through ltrb.
    promptBand(p, pal, popup::profiles::kPrompt.rect());
    field(p, pal, popup::profiles::kList.rect());
    // What OK does: three rows with their tick boxes, as the macro popup has them.
    for (const layout::Box& tick : popup::profiles::kTicks) {
        // Each row starts 8 px above its tick box, is 34 px high and spans x 206..391. The well
        // sits 2 px outside the tick box.
        const QRectF row(206, tick.top - 8, 186, 34);
        p.fillPath(rounded(row, 5), alpha(kBlack, 60));
        p.setPen(QPen(alpha(kWhite, pal.highlightAlpha), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(row.adjusted(0.5, 0.5, -0.5, -0.5), 5));
        well(p, pal, tick.rect().adjusted(-2, -2, 2, 2), 4);
    }
    promptBand(p, pal, popup::profiles::kNamePrompt.rect());
    field(p, pal, popup::profiles::kName.rect());
    return img;
}

}  // namespace rx::skins
