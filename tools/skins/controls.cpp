/*
 * Paints the small control pictures of a skin from a Palette, each into a new image made by
 * newImage at the fixed logical size given in the header, except cell, whose size the caller
 * passes. Every function follows one order: fill a rounded body with a vertical gradient, then
 * save, clip to the body, add gloss, glow or inner shadow, and restore, then stroke the outline,
 * then draw a one-pixel highlight line, and last any glyph or arrow, so that it lies on top. The
 * over, lit or ticked flag swaps the palette's neutral colours for its accent colours. drawGlyph
 * is shared by the title-bar and page buttons.
 */
#include "controls.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

#include "paint.h"

namespace rx::skins {

namespace {

// Every offset is a fraction of the box width s, so one icon fits both the 18 and the 40 pixel
// buttons. For Close on an 18 box centred at 9, the arms reach ±0.22 × 18 = ±3.96, spanning about
// 5.04 to 12.96. Callers pass the stroke weight.
void drawGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& c, double weight) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF m = box.center();
    const double s = box.width();
    QPen pen(c, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // No brush, so the stroked lines and chevron paths are never filled.
    p.setBrush(Qt::NoBrush);
    switch (g) {
        case Glyph::Close:
            p.drawLine(m + QPointF(-s * 0.22, -s * 0.22), m + QPointF(s * 0.22, s * 0.22));
            p.drawLine(m + QPointF(-s * 0.22, s * 0.22), m + QPointF(s * 0.22, -s * 0.22));
            break;
        case Glyph::Min:
            // Min is one horizontal bar, 0.16 s below the centre.
            p.drawLine(m + QPointF(-s * 0.24, s * 0.16), m + QPointF(s * 0.24, s * 0.16));
            break;
        case Glyph::Skins: {
            // A painter's palette: a rounded blob with a thumb hole and three colour dots.
            QPainterPath pal;
            pal.addEllipse(QRectF(m.x() - s * 0.3, m.y() - s * 0.26, s * 0.6, s * 0.52));
            QPainterPath hole;
            hole.addEllipse(QRectF(m.x() + s * 0.04, m.y() + s * 0.02, s * 0.16, s * 0.14));
            // The palette and its dots are filled shapes with no outline. This leaves the pen off
            // and the brush set to the last dot colour when the function returns.
            p.setPen(Qt::NoPen);
            // Subtracting the hole leaves it transparent, so the button face shows through it.
            p.fillPath(pal.subtracted(hole), c);
            const QColor dots[3] = {QColor(230, 60, 60), QColor(60, 200, 90), QColor(60, 140, 235)};
            const QPointF at[3] = {m + QPointF(-s * 0.15, -s * 0.08),
                                   m + QPointF(-s * 0.01, -s * 0.15),
                                   m + QPointF(-s * 0.15, s * 0.1)};
            for (int i = 0; i < 3; ++i) {
                p.setBrush(dots[i]);
                // The dot radius is 0.065 s, about 1.17 pixels on an 18 pixel button.
                p.drawEllipse(at[i], s * 0.065, s * 0.065);
            }
            break;
        }
        case Glyph::PrevPage:
        case Glyph::NextPage: {
            // dir mirrors every x offset: PrevPage's tip sits at m.x − 0.09 s and points left,
            // NextPage's at m.x + 0.09 s.
            const double dir = g == Glyph::PrevPage ? -1 : 1;
            QPainterPath chev;
            chev.moveTo(m + QPointF(-dir * s * 0.09, -s * 0.18));
            chev.lineTo(m + QPointF(dir * s * 0.09, 0));
            chev.lineTo(m + QPointF(-dir * s * 0.09, s * 0.18));
            p.drawPath(chev);
            // A copy of the chevron, shifted 0.13 s against its direction (5.2 pixels on a 40
            // button) and drawn at alpha 110, gives the faint trailing half of the double chevron.
            QPen faint = pen;
            faint.setColor(alpha(c, 110));
            p.setPen(faint);
            QPainterPath chev2 = chev.translated(-dir * s * 0.13, 0);
            p.drawPath(chev2);
            break;
        }
    }
}

}  // namespace

QImage textButton(const Palette& pal, bool over) {
    const int w = 105, h = 21;
    QImage img = newImage(w, h, pal.scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so it covers exactly one row
    // and column at each edge.
    const QRectF r(0.5, 0.5, w - 1, h - 1);
    const QPainterPath path = rounded(r, 4);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (over) {
        // Kept deeper than the raw accent: the light caption is drawn over it.
        g.setColorAt(0, mix(pal.accent, pal.accentBright, 0.1));
        g.setColorAt(0.5, mix(pal.accent, pal.accentDeep, 0.45));
        g.setColorAt(1, mix(pal.accent, pal.accentDeep, 0.85));
    } else {
        g.setColorAt(0, pal.buttonTop);
        g.setColorAt(0.5, mix(pal.buttonTop, pal.buttonBottom, 0.55));
        g.setColorAt(1, pal.buttonBottom);
    }
    p.fillPath(path, g);
    // The clip keeps the gloss and glow inside the rounded corners. It is restored before the
    // outline, which would otherwise be cut in half at the edge.
    p.save();
    p.setClipPath(path);
    // Glassy upper half.
    QLinearGradient gloss(0, 0, 0, h / 2.0);
    gloss.setColorAt(0, alpha(kWhite, over ? 70 : 38));
    gloss.setColorAt(1, alpha(kWhite, over ? 12 : 6));
    p.fillRect(QRectF(0, 0, w, h / 2.0), gloss);
    if (over) {
        // Hot core glow rising from the bottom edge.
        QRadialGradient core(QPointF(w / 2.0, h + 4), w * 0.55);
        core.setColorAt(0, alpha(pal.accentBright, 150));
        core.setColorAt(1, alpha(pal.accentBright, 0));
        p.fillRect(QRect(0, 0, w, h), core);
    }
    p.restore();
    p.setPen(QPen(over ? pal.accentDeep.darker(140) : pal.buttonBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(QPen(alpha(kWhite, over ? 140 : pal.highlightAlpha + 30), 1));
    // Inset 4 at each end, the same as the corner radius, so the highlight stays off the rounded
    // corners.
    p.drawLine(QPointF(4, 1.5), QPointF(w - 4, 1.5));
    if (!over) {
        // A short accent tick at the bottom centre hints at the hover colour.
        p.fillRect(QRectF(w / 2.0 - 9, h - 3, 18, 1), alpha(pal.accent, 150));
    }
    return img;
}

QImage chromeButton(const Palette& pal, Glyph g, bool over) {
    const int s = 18;
    QImage img = newImage(s, s, pal.scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, s - 1, s - 1);
    const QPainterPath path = rounded(r, 4);
    const bool danger = g == Glyph::Close;
    // Exit turns to a warm red in every skin; the other buttons light in the accent.
    const QColor hot = danger ? QColor(222, 44, 52) : pal.accent;
    QLinearGradient grad(r.topLeft(), r.bottomLeft());
    if (over) {
        // When lit, the top is mixed 28% toward white and the bottom darkened, both from hot, so
        // Close glows red and the others glow in the accent.
        grad.setColorAt(0, mix(hot, kWhite, 0.28));
        grad.setColorAt(1, hot.darker(125));
    } else {
        grad.setColorAt(0, mix(pal.chromeButton, kWhite, 0.08));
        grad.setColorAt(1, pal.chromeButton.darker(118));
    }
    p.fillPath(path, grad);
    p.setPen(QPen(over ? hot.darker(160) : alpha(kBlack, 110), 1));
    p.drawPath(path);
    p.setPen(QPen(alpha(kWhite, over ? 120 : pal.highlightAlpha + 30), 1));
    p.drawLine(QPointF(3.5, 1.5), QPointF(s - 3.5, 1.5));
    drawGlyph(p, g, QRectF(0, 0, s, s), over ? kWhite : pal.chromeGlyph, 1.8);
    return img;
}

QImage pageButton(const Palette& pal, Glyph g, bool over) {
    const int s = 40;
    QImage img = newImage(s, s, pal.scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(1.5, 1.5, s - 3, s - 3);
    // The glow is drawn first, so the ring and face painted afterwards cover its inner part.
    if (over) glowPath(p, rounded(outer.adjusted(2, 2, -2, -2), 8), alpha(pal.accent, 200), 2);
    const QPainterPath ring = rounded(outer, 8);
    QLinearGradient rg(outer.topLeft(), outer.bottomLeft());
    rg.setColorAt(0, mix(pal.buttonTop, kWhite, 0.1));
    rg.setColorAt(1, pal.buttonBottom.darker(130));
    p.fillPath(ring, rg);
    // The face sits 3 pixels inside the ring: the ring spans 1.5 to 38.5, so the face starts at
    // 4.5 and is 31 wide.
    const QRectF face = outer.adjusted(3, 3, -3, -3);
    const QPainterPath fp = rounded(face, 6);
    QLinearGradient fg(face.topLeft(), face.bottomLeft());
    if (over) {
        fg.setColorAt(0, mix(pal.accent, pal.accentBright, 0.3));
        fg.setColorAt(1, pal.accentDeep);
    } else {
        fg.setColorAt(0, pal.buttonBottom);
        fg.setColorAt(1, mix(pal.buttonBottom, kBlack, 0.35));
    }
    p.fillPath(fp, fg);
    p.save();
    p.setClipPath(fp);
    // The gloss fades from the face's top to its vertical centre, leaving the lower half without
    // gloss.
    QLinearGradient gloss(face.topLeft(), QPointF(face.left(), face.center().y()));
    gloss.setColorAt(0, alpha(kWhite, over ? 80 : 40));
    gloss.setColorAt(1, alpha(kWhite, 0));
    p.fillRect(face, gloss);
    p.restore();
    p.setPen(QPen(alpha(kBlack, 160), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ring);
    p.setPen(QPen(over ? pal.accentBright : alpha(pal.accent, 150), 1));
    p.drawPath(fp);
    drawGlyph(p, g, QRectF(0, 0, s, s), over ? kWhite : pal.glyph, 3.0);
    return img;
}

QImage buttonBox(const Palette& pal, bool over) {
    const int w = 211, h = 21;
    QImage img = newImage(w, h, pal.scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, w - 1, h - 1);
    const QPainterPath path = rounded(r, 3);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, over ? mix(pal.well, pal.accent, 0.16) : pal.well);
    g.setColorAt(1, over ? mix(pal.well, pal.accent, 0.06) : mix(pal.well, pal.cardTop, 0.4));
    p.fillPath(path, g);
    p.save();
    p.setClipPath(path);
    // Number pocket.
    QLinearGradient ng(0, 0, 0, h);
    ng.setColorAt(0, over ? pal.accent : mix(pal.cardTitleTop, pal.accent, 0.25));
    ng.setColorAt(1, over ? pal.accentDeep : mix(pal.cardTitleBottom, pal.accentDeep, 0.25));
    // The number pocket covers x 0 to 20, with a dark 1-pixel separator at x 20.
    p.fillRect(QRectF(0, 0, 20, h), ng);
    p.fillRect(QRectF(20, 0, 1, h), alpha(kBlack, 160));
    // Arrow pocket.
    QLinearGradient ag(0, 0, 0, h);
    ag.setColorAt(0, mix(pal.buttonTop, over ? pal.accent : pal.buttonTop, 0.5));
    ag.setColorAt(1, mix(pal.buttonBottom, over ? pal.accentDeep : pal.buttonBottom, 0.5));
    // The arrow pocket covers x 192 to 211, with its separator at x 191.
    p.fillRect(QRectF(w - 19, 0, 19, h), ag);
    p.fillRect(QRectF(w - 20, 0, 1, h), alpha(kBlack, 150));
    // Inner top shadow of the text field.
    QLinearGradient inner(0, 0, 0, 5);
    inner.setColorAt(0, alpha(kBlack, 90));
    inner.setColorAt(1, alpha(kBlack, 0));
    // The shadow starts at 21 and is w − 41 = 170 wide, so it ends at 191 and fills exactly the
    // field between the two separators.
    p.fillRect(QRectF(21, 0, w - 41, 5), inner);
    p.restore();
    p.setPen(QPen(over ? pal.accent : pal.wellBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(QPen(alpha(kWhite, over ? 110 : pal.highlightAlpha + 10), 1));
    // The highlight runs only over the two pockets (2 to 19 and 193 to 209), not over the text
    // field.
    p.drawLine(QPointF(2, 1.5), QPointF(19, 1.5));
    p.drawLine(QPointF(w - 18, 1.5), QPointF(w - 2, 1.5));
    downArrow(p, QRectF(w - 19, 0, 19, h), over ? kWhite : pal.glyph, 4);
    return img;
}

QImage smallBox(const Palette& pal) {
    const int w = 85, h = 15;
    QImage img = newImage(w, h, pal.scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, w - 1, h - 1);
    const QPainterPath path = rounded(r, 3);
    p.fillPath(path, pal.well);
    p.save();
    p.setClipPath(path);
    QLinearGradient ag(0, 0, 0, h);
    ag.setColorAt(0, pal.buttonTop);
    ag.setColorAt(1, pal.buttonBottom);
    // The static text ends 16 pixels before the box's right edge: the arrow lives there.
    p.fillRect(QRectF(w - 16, 0, 16, h), ag);
    p.fillRect(QRectF(w - 17, 0, 1, h), alpha(kBlack, 150));
    p.restore();
    p.setPen(QPen(pal.wellBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(QPen(alpha(pal.accent, 170), 1));
    // The accent underline runs along the bottom row from 3 to 66, stopping short of the
    // separator.
    p.drawLine(QPointF(3, h - 0.5), QPointF(w - 19, h - 0.5));
    downArrow(p, QRectF(w - 16, 0, 16, h), pal.glyph, 3.2);
    return img;
}

QImage cell(const Palette& pal, int w, int h, bool lit, int gapRight, double radius) {
    QImage img = newImage(w, h, pal.scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // gapRight shrinks only the drawn body and leaves the image width alone. A 24 pixel slider
    // segment with a gap of 2 gets a body from 0.5 to 21.5, and the remaining columns stay
    // transparent.
    const QRectF r(0.5, 0.5, w - 1 - gapRight, h - 1);
    const QPainterPath path = rounded(r, radius);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (lit) {
        g.setColorAt(0, mix(pal.accentBright, kWhite, 0.2));
        g.setColorAt(0.45, pal.accent);
        g.setColorAt(1, pal.accentDeep);
    } else {
        g.setColorAt(0, pal.cellOff.darker(140));
        g.setColorAt(1, pal.cellOff);
    }
    p.fillPath(path, g);
    p.save();
    p.setClipPath(path);
    if (lit) {
        // The radius is 0.6 of the longer side: 41.4 for a 70 × 11 cell, so the white core fades
        // out before reaching the ends.
        QRadialGradient core(r.center(), std::max(r.width(), r.height()) * 0.6);
        core.setColorAt(0, alpha(kWhite, 90));
        core.setColorAt(1, alpha(kWhite, 0));
        p.fillRect(r, core);
    } else {
        // Unlit cells get a dark shadow across their top 4 rows, on top of a gradient that is
        // darker at the top, so they read as sunken.
        QLinearGradient inner(0, 0, 0, 4);
        inner.setColorAt(0, alpha(kBlack, 120));
        inner.setColorAt(1, alpha(kBlack, 0));
        p.fillRect(r, inner);
    }
    p.restore();
    p.setPen(QPen(lit ? pal.accentDeep.darker(150) : alpha(kBlack, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(QPen(alpha(kWhite, lit ? 170 : pal.highlightAlpha), 1));
    // Lit cells get their highlight on the top row and unlit ones on the bottom row, which reads
    // as a lower lip. Both are inset by the radius to clear the corners.
    if (lit)
        p.drawLine(QPointF(r.left() + radius, 1.5), QPointF(r.right() - radius, 1.5));
    else
        p.drawLine(QPointF(r.left() + radius, h - 0.5), QPointF(r.right() - radius, h - 0.5));
    return img;
}

QImage tickBox(const Palette& pal, bool ticked) {
    const int s = 16;
    QImage img = newImage(s, s, pal.scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1.5 inset leaves a free ring for the outer lip, which is stroked at 0.5.
    const QRectF r(1.5, 1.5, s - 3, s - 3);
    const QPainterPath path = rounded(r, 2.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (ticked) {
        g.setColorAt(0, mix(pal.accent, pal.accentBright, 0.3));
        g.setColorAt(1, pal.accentDeep);
    } else {
        g.setColorAt(0, pal.well);
        g.setColorAt(1, mix(pal.well, pal.cellOff, 0.6));
    }
    // Outer lip so the box reads on both dark and light surfaces.
    p.setPen(QPen(alpha(kWhite, pal.highlightAlpha + 20), 1));
    p.setBrush(Qt::NoBrush);
    // The lip is stroked before the body is filled, so the body covers the inner half of the lip.
    p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), 3.5, 3.5);
    p.fillPath(path, g);
    p.setPen(QPen(ticked ? pal.accentDeep.darker(160) : alpha(kBlack, 220), 1));
    p.drawPath(path);
    if (ticked) {
        p.setPen(QPen(alpha(kWhite, 120), 1));
        p.drawLine(QPointF(4, 2.5), QPointF(12, 2.5));
        QPainterPath check;
        // The check's points are fixed pixel coordinates for the 16 × 16 box, not fractions of its
        // size.
        check.moveTo(4.2, 8.2);
        check.lineTo(6.9, 10.9);
        check.lineTo(11.9, 4.9);
        p.setPen(QPen(alpha(kBlack, 90), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A thicker, dark copy 0.8 pixels lower is drawn first, so the white check on top has a
        // shadow beneath it.
        p.drawPath(check.translated(0, 0.8));
        p.setPen(QPen(kWhite, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(check);
    } else {
        // The gradient runs from y 2 to 6, just inside the body's top edge at 1.5, and is clipped
        // to the body.
        QLinearGradient inner(0, 2, 0, 6);
        inner.setColorAt(0, alpha(kBlack, 110));
        inner.setColorAt(1, alpha(kBlack, 0));
        p.save();
        p.setClipPath(path);
        p.fillRect(r, inner);
        p.restore();
    }
    return img;
}

}  // namespace rx::skins
