/*
 * Paints the shared parts of the skin pictures: colour helpers, a repeatable grain, a box blur,
 * and the shadows, glows, wells, cards, dividers and window base that the window painters build
 * on. Each picture is a premultiplied ARGB image whose device pixel ratio is the palette scale, so
 * callers draw in logical pixels while the pixel passes (blur, texture) work on device pixels and
 * convert radii and weave sizes with scaleOf. Shadows and glows are painted on a padded scratch
 * layer, blurred, then drawn back; windowBase and card run QPainter drawing and in-place texture
 * passes in a fixed order.
 */
#include "paint.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <vector>

namespace rx::skins {

namespace {

// Position hash: the same "random" grain every run.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    // Each coordinate and the seed are scaled by its own odd constant and xor-ed, then xor-shifts
    // and a multiply spread the bits, so neighbouring pixels get unrelated values while the same
    // (x, y, seed) always gives the same result.
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

void vGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// A rectangle whose 1-px outline lands exactly on pixel rows and columns.
QRectF crisp(const QRect& r) {
    // Pulling each edge in by half a pixel puts a 1-px pen on pixel centres: QRect(0, 0, 10, 10)
    // becomes 0.5..9.5, so the outline fills columns 0 and 9 exactly instead of blurring over two.
    return QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
}

// Device pixels per logical pixel of a picture or of the picture a painter paints on.
int scaleOf(const QImage& img) {
    return qRound(img.devicePixelRatio());
}
int scaleOf(const QPainter& p) {
    // A painter with no device counts as scale 1.
    return p.device() ? qRound(p.device()->devicePixelRatio()) : 1;
}

// Three box-blur passes approximate a gaussian; used for shadows and glows only. radius is in
// logical pixels: the same softness at every scale.
void blur(QImage& img, int logicalRadius) {
    // Example: a logical radius 2 on a scale-2 image gives 4 device pixels, a window of 9 pixels.
    const int radius = logicalRadius * scaleOf(img);
    if (radius < 1) return;
    const int w = img.width(), h = img.height();
    // One buffer holds a copy of the current row or column: px writes results in place, and the
    // running sum must still read the unblurred values.
    std::vector<uint32_t> line(static_cast<size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto px = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(l))[i]
                                  : reinterpret_cast<QRgb*>(img.scanLine(i))[l];
            };
            for (int i = 0; i < n; ++i) line[static_cast<size_t>(i)] = px(i);
            int sum[4] = {0, 0, 0, 0};
            auto add = [&](int i, int sign) {
                // Pixels past the ends add nothing but the divisor stays 2r + 1, so the image
                // fades toward transparent at its borders; the scratch layers are padded for that.
                if (i < 0 || i >= n) return;
                const uint32_t c = line[static_cast<size_t>(i)];
                // Channels are summed separately from the packed word: alpha in the top byte, then
                // red, green, blue; sum[0] is alpha and goes last into qRgba.
                sum[0] += sign * static_cast<int>(c >> 24);
                sum[1] += sign * static_cast<int>((c >> 16) & 0xff);
                sum[2] += sign * static_cast<int>((c >> 8) & 0xff);
                sum[3] += sign * static_cast<int>(c & 0xff);
            };
            // Primes the window for output pixel 0, which covers indices -radius..radius.
            for (int i = -radius; i <= radius; ++i) add(i, 1);
            const int div = 2 * radius + 1;
            for (int i = 0; i < n; ++i) {
                px(i) = qRgba(sum[1] / div, sum[2] / div, sum[3] / div, sum[0] / div);
                // Slides the window one step: the pixel leaving on the left is taken out and the
                // one entering on the right is added, so each pixel costs constant work whatever
                // the radius.
                add(i - radius, -1);
                add(i + radius + 1, 1);
            }
        }
    };
    // Three horizontal-then-vertical box passes; each widens the spread by the radius, which is
    // why callers pad by three times the spread.
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

// Surface grain over area (logical pixels). Carbon: a 2x2 twill of short fibres, each shaded
// along its length, plus grain. Frost: fine grain and faint diagonal brushing. The weave and
// the brushing keep their logical size at every scale; the grain is one per device pixel.
void texture(QImage& img, const QRect& area, Texture kind, double strength, uint32_t seed) {
    const int s = scaleOf(img);
    const QRect r =
        QRect(area.topLeft() * s, area.size() * s).intersected(QRect(QPoint(), img.size()));
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            double d;
            // Grain is an integer from -3 to 3 per device pixel.
            const double grain =
                static_cast<int>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) %
                                 7) -
                3;
            if (kind == Texture::CarbonWeave) {
                const int lx = x / s, ly = y / s;
                // The weave works on logical pixels in 4 x 4 blocks; blocks alternate direction
                // like a checkerboard. Example: logical (5, 2) gives block (1, 0), an odd sum, so
                // vertical fibres; along = 5 % 4 = 1 gives shade 4, minus 1.5.
                const int bx = lx / 4, by = ly / 4;
                const bool horizontal = ((bx + by) & 1) == 0;
                const int along = horizontal ? ly % 4 : lx % 4;
                static const double shade[4] = {-5, 4, 3, -6};
                d = shade[along] + (horizontal ? 1.5 : -1.5) + grain * 0.6;
            } else {
                // Frost lightens one diagonal band one logical pixel wide in every five, since x +
                // y is constant along a diagonal.
                d = grain * 0.9 + (((x + y) % (5 * s) < s) ? 1.6 : 0.0);
            }
            d *= strength;
            const QRgb c = row[x];
            const int a = qAlpha(c);
            // Fully transparent pixels are left untouched.
            if (a == 0) continue;
            auto ch = [&](int v) {
                // The offset is scaled by alpha because colours are premultiplied, and the result
                // is clamped to 0..alpha so the pixel stays valid. Example: alpha 128 and d = 4
                // add 2 to each channel.
                return std::clamp(static_cast<int>(std::lround(v + d * a / 255.0)), 0, a);
            };
            row[x] = qRgba(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)), a);
        }
    }
}

// 1-px highlight along the top edge of a rounded rectangle, fading at both ends.
void topHighlight(QPainter& p, const QRectF& r, double radius, int a) {
    QLinearGradient g(r.left(), 0, r.right(), 0);
    g.setColorAt(0, alpha(kWhite, 0));
    g.setColorAt(0.15, alpha(kWhite, a));
    g.setColorAt(0.85, alpha(kWhite, a));
    g.setColorAt(1, alpha(kWhite, 0));
    p.setPen(QPen(QBrush(g), 1));
    // Drawn 1.5 below the top so the line fills the row under the outline, inset by the corner
    // radius so it stays off the curves; the gradient fades it over the outer 15% at each end.
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5),
               QPointF(r.right() - radius, r.top() + 1.5));
}

}  // namespace

QColor mix(const QColor& a, const QColor& b, double t) {
    // Linear blend of every channel including alpha: t = 0 gives a, t = 1 gives b; mixing black
    // and white at 0.5 gives 128, as lround rounds 127.5 up.
    auto ch = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()),
                  ch(a.alpha(), b.alpha()));
}

QColor alpha(QColor c, int a) {
    c.setAlpha(std::clamp(a, 0, 255));
    return c;
}

QImage newImage(int w, int h, int scale) {
    // The device pixel ratio lets callers paint in logical coordinates; the transparent fill
    // matters because texture skips zero-alpha pixels and the blur treats them as empty.
    QImage img(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    return img;
}

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void softShadow(QPainter& p, const QRectF& r, double radius, int spread, QPointF offset,
                const QColor& colour) {
    // Enough room for three blur passes of the spread plus a small margin: spread 5 gives 17
    // pixels each side.
    const int pad = spread * 3 + 2;
    const QRect area = r.toAlignedRect().adjusted(-pad, -pad, pad, pad);
    QImage layer = newImage(area.width(), area.height(), scaleOf(p));
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        // The layer is shifted so the shape is painted at its own logical coordinates inside the
        // padded area.
        lp.translate(-area.topLeft());
        lp.fillPath(rounded(r, radius), colour);
    }
    blur(layer, spread);
    // Only the blurred copy is drawn, moved by offset; callers paint the shape itself afterwards.
    p.drawImage(area.topLeft() + offset, layer);
}

void glowPath(QPainter& p, const QPainterPath& path, const QColor& colour, int spread,
              double width) {
    // A stroke reaches past the path by up to its width, so the width joins the blur padding.
    const int pad = spread * 3 + 4 + static_cast<int>(width);
    const QRect area = path.boundingRect().toAlignedRect().adjusted(-pad, -pad, pad, pad);
    QImage layer = newImage(area.width(), area.height(), scaleOf(p));
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.translate(-area.topLeft());
        // A positive width strokes the outline with round caps and joins; otherwise the path is
        // filled. The glow is drawn back unshifted, and callers then paint the sharp path on top.
        if (width > 0)
            lp.strokePath(path, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            lp.fillPath(path, colour);
    }
    blur(layer, spread);
    p.drawImage(area.topLeft(), layer);
}

void well(QPainter& p, const Palette& pal, const QRect& r, double radius) {
    const QRectF rf = crisp(r);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = rounded(rf, radius);
    p.fillPath(path, pal.well);
    p.save();
    p.setClipPath(path);
    // An inner shadow fades out over the top 6 pixels, or half the height for shallow wells,
    // clipped to the rounded shape.
    QLinearGradient inner(rf.topLeft(), rf.topLeft() + QPointF(0, std::min(6.0, rf.height() / 2)));
    inner.setColorAt(0, alpha(kBlack, 110));
    inner.setColorAt(1, alpha(kBlack, 0));
    p.fillRect(rf, inner);
    p.restore();
    p.setPen(QPen(pal.wellBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(QPen(alpha(kWhite, pal.highlightAlpha), 1));
    // A light line one pixel below the bottom edge, inset by the radius, reads as the lip of a
    // recess.
    p.drawLine(QPointF(rf.left() + radius, rf.bottom() + 1),
               QPointF(rf.right() - radius, rf.bottom() + 1));
}

void downArrow(QPainter& p, const QRectF& r, const QColor& c, double size) {
    const QPointF m = r.center();
    QPainterPath tri;
    // A downward triangle 2 x size wide and 1.1 x size tall around the centre: size 3.2 gives 6.4
    // by about 3.5.
    tri.moveTo(m.x() - size, m.y() - size * 0.45);
    tri.lineTo(m.x() + size, m.y() - size * 0.45);
    tri.lineTo(m.x(), m.y() + size * 0.65);
    tri.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(tri, c);
}

QPainterPath emblem(const QPointF& at, double s) {
    QPainterPath path;
    path.moveTo(at + QPointF(0, 0));
    path.lineTo(at + QPointF(s * 0.55, 0));
    path.lineTo(at + QPointF(s * 1.05, s * 0.5));
    path.lineTo(at + QPointF(s * 0.55, s));
    path.lineTo(at + QPointF(0, s));
    path.lineTo(at + QPointF(s * 0.5, s * 0.5));
    path.closeSubpath();
    QPainterPath second;
    const QPointF o = at + QPointF(s * 0.62, 0);
    second.moveTo(o);
    second.lineTo(o + QPointF(s * 0.3, 0));
    second.lineTo(o + QPointF(s * 0.8, s * 0.5));
    second.lineTo(o + QPointF(s * 0.3, s));
    second.lineTo(o + QPointF(0, s));
    second.lineTo(o + QPointF(s * 0.5, s * 0.5));
    second.closeSubpath();
    // Two pointed shapes side by side, the second starting at 0.62 s, merged into one path about
    // 1.42 s wide and s tall with its top left at the given point.
    return path.united(second);
}

// ---------------------------------------------------------------------------------------------
// Shared building blocks of the window pictures

QImage windowBase(const Palette& pal, int w, int h, int chromeHeight, int headerBottom,
                  uint32_t seed) {
    QImage img = newImage(w, h, pal.scale);
    {
        QPainter p(&img);
        vGradient(p, QRectF(0, 0, w, h), pal.bodyTop, pal.bodyBottom);
    }
    texture(img, QRect(0, 0, w, h), pal.texture, 1.0, seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A wide soft light from the upper left keeps the body from looking flat.
    QRadialGradient light(QPointF(w * 0.3, h * 0.15), w * 0.8);
    light.setColorAt(0, alpha(kWhite, pal.texture == Texture::Frost ? 46 : 16));
    light.setColorAt(1, alpha(kWhite, 0));
    p.fillRect(QRect(0, 0, w, h), light);

    // A zero or negative header bottom leaves out the header band and its decorations.
    if (headerBottom > 0) {
        const QRectF band(0, chromeHeight, w, headerBottom - chromeHeight);
        vGradient(p, band, pal.headerTop, pal.headerBottom);
        // Angular "speed" cuts on the right of the band.
        for (int i = 0; i < 5; ++i) {
            QPainterPath cut;
            // Five slanted strips 26 pixels apart, growing more opaque to the right: in an
            // 880-wide window they start at x 500, 526 ... 604.
            const double x = w - 380 + i * 26;
            cut.moveTo(x, band.bottom());
            cut.lineTo(x + 44, band.top());
            cut.lineTo(x + 52, band.top());
            cut.lineTo(x + 8, band.bottom());
            cut.closeSubpath();
            p.fillPath(cut, alpha(kWhite, 6 + i * 3));
        }
        QPainterPath slab;
        slab.moveTo(w - 220, band.bottom());
        slab.lineTo(w - 180, band.top() + 18);
        slab.lineTo(w, band.top() + 18);
        slab.lineTo(w, band.bottom());
        slab.closeSubpath();
        QLinearGradient sg(w - 220, 0, w, 0);
        sg.setColorAt(0, alpha(pal.accent, 0));
        sg.setColorAt(1, alpha(pal.accent, 40));
        p.fillPath(slab, sg);
        // Accent rule under the band, brightest on the left where the title sits.
        QLinearGradient rule(0, 0, w, 0);
        rule.setColorAt(0, alpha(pal.accent, 0));
        rule.setColorAt(0.08, pal.accent);
        rule.setColorAt(0.55, alpha(pal.accent, 160));
        rule.setColorAt(1, alpha(pal.accent, 0));
        QPainterPath line;
        line.addRect(QRectF(0, headerBottom - 2, w, 2));
        glowPath(p, line, alpha(pal.accent, 120), 3);
        p.fillRect(QRectF(0, headerBottom - 2, w, 2), rule);
        p.fillRect(QRectF(0, headerBottom, w, 1), alpha(kBlack, 120));
        // The band gets its own lighter grain with the next seed, so it does not repeat the body's
        // pattern.
        texture(img, band.toRect(), pal.texture, 0.6, seed + 1);
    }

    // Title bar.
    const QRectF chrome(0, 0, w, chromeHeight);
    // The title bar is painted after the band, so it lies on top wherever they meet.
    vGradient(p, chrome, pal.chromeTop, pal.chromeBottom);
    p.fillRect(QRectF(0, chromeHeight - 1, w, 1), alpha(kBlack, 150));
    p.fillRect(QRectF(0, 1, w, 1), alpha(kWhite, pal.highlightAlpha + 20));
    // The emblem is 42% of the bar height and centred vertically: a 28-pixel bar gives about 11.8.
    const double es = chromeHeight * 0.42;
    const QPainterPath mark = emblem(QPointF(12, (chromeHeight - es) / 2), es);
    glowPath(p, mark, alpha(pal.accent, 160), 2);
    p.fillPath(mark, pal.accent);
    // A row of small slanted ticks after the emblem: a quiet brand detail, not text.
    for (int i = 0; i < 3; ++i) {
        QPainterPath t;
        // Ticks start 6 pixels after the emblem's 2 x size span, 7 apart, with alpha falling 110,
        // 80, 50.
        const double x = 12 + es * 2.0 + 6 + i * 7, y0 = chromeHeight / 2.0 - 4;
        t.moveTo(x + 3, y0);
        t.lineTo(x + 6, y0);
        t.lineTo(x + 3, y0 + 8);
        t.lineTo(x, y0 + 8);
        t.closeSubpath();
        p.fillPath(t, alpha(pal.chromeGlyph, 110 - i * 30));
    }

    // Outer frame: dark line, then a light inner line; filled pixel rows and columns, which
    // scale exactly (the inner line's corner pixel is lit twice, as where two lines cross).
    p.setRenderHint(QPainter::Antialiasing, false);
    // Antialiasing is off here so the integer rectangles fill whole pixel rows and columns.
    for (const QRect& edge :
         {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
        p.fillRect(edge, pal.frame);
    p.fillRect(QRect(1, 1, w - 2, 1), alpha(kWhite, pal.highlightAlpha));
    p.fillRect(QRect(1, 1, 1, h - 2), alpha(kWhite, pal.highlightAlpha));
    return img;
}

void card(QPainter& p, QImage& img, const Palette& pal, const QRect& r, int titleHeight,
          uint32_t seed) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rf = crisp(r);
    const double radius = 6;
    // The shadow goes down first, so the card body covers its centre and only the blurred rim
    // shows.
    softShadow(p, rf, radius, 5, QPointF(0, 3), alpha(kBlack, pal.shadowAlpha));
    const QPainterPath path = rounded(rf, radius);
    QLinearGradient g(rf.topLeft(), rf.bottomLeft());
    g.setColorAt(0, pal.cardTop);
    g.setColorAt(1, pal.cardBottom);
    p.fillPath(path, g);
    if (titleHeight > 0) {
        p.save();
        // The title strip and its decorations are clipped to the card outline so they follow the
        // rounded top corners.
        p.setClipPath(path);
        const QRectF strip(rf.left(), rf.top(), rf.width(), titleHeight);
        QLinearGradient tg(strip.topLeft(), strip.bottomLeft());
        tg.setColorAt(0, pal.cardTitleTop);
        tg.setColorAt(1, pal.cardTitleBottom);
        p.fillRect(strip, tg);
        // Divider under the strip: dark line, then accent fading to the right.
        p.fillRect(QRectF(rf.left(), strip.bottom(), rf.width(), 1), alpha(kBlack, 140));
        QLinearGradient ag(rf.left(), 0, rf.right(), 0);
        ag.setColorAt(0, alpha(pal.accent, 220));
        ag.setColorAt(0.45, alpha(pal.accent, 40));
        ag.setColorAt(1, alpha(pal.accent, 0));
        p.fillRect(QRectF(rf.left(), strip.bottom() + 1, rf.width(), 1), ag);
        // Accent marker before the title.
        const QRectF marker(rf.left() + 5, strip.top() + titleHeight * 0.28, 3, titleHeight * 0.44);
        QPainterPath mp;
        mp.addRect(marker);
        glowPath(p, mp, alpha(pal.accent, 200), 2);
        p.fillRect(marker, pal.accentBright);
        // Corner notch at the top right.
        QPainterPath notch;
        notch.moveTo(rf.right() - 34, rf.top());
        notch.lineTo(rf.right(), rf.top());
        notch.lineTo(rf.right(), rf.top() + 10);
        notch.lineTo(rf.right() - 24, rf.top() + 10);
        notch.closeSubpath();
        p.fillPath(notch, alpha(pal.accent, 70));
        p.restore();
    }
    // Grain goes on after the fills but before the border and highlight, so those lines stay
    // crisp; the 1-pixel inset keeps it off the outer edge.
    texture(img, r.adjusted(1, 1, -1, -1), pal.texture, 0.35, seed);
    p.setPen(QPen(pal.cardBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    topHighlight(p, rf, radius, pal.highlightAlpha + 10);
}

void divider(QPainter& p, const Palette& pal, int x0, int x1, int y) {
    QLinearGradient g(x0, 0, x1, 0);
    g.setColorAt(0, alpha(kBlack, 0));
    g.setColorAt(0.5, alpha(kBlack, 130));
    g.setColorAt(1, alpha(kBlack, 0));
    // A dark line with a light line under it, both strongest in the middle and fading to nothing
    // at x0 and x1.
    p.fillRect(QRectF(x0, y, x1 - x0, 1), g);
    QLinearGradient h(x0, 0, x1, 0);
    h.setColorAt(0, alpha(kWhite, 0));
    h.setColorAt(0.5, alpha(kWhite, pal.highlightAlpha));
    h.setColorAt(1, alpha(kWhite, 0));
    p.fillRect(QRectF(x0, y + 1, x1 - x0, 1), h);
}

}  // namespace rx::skins
