// Draws the default skins ("Carbon" and "Frost") into SKINS_FOLDER/<name>/ at build time, so
// that the look of the program lives in reviewable code instead of binary art.
//
// Every picture is sized for the client rectangles the program draws it at; those numbers are
// repeated here on purpose (the art has to line up with them), each table next to the picture
// it decorates. No text is baked into any picture: every caption is drawn by the program in the
// user's language and colour. The factory caption colour is a light grey (235, 235, 235) and
// popups draw in white, so every surface that carries text is kept dark enough for light text,
// the Frost skin included (it is light in its frame and chrome, slate where text goes).
//
// Only shapes are drawn (no fonts), so no QGuiApplication and no platform plugin is needed:
// the generator runs in any build environment. The output is deterministic: all "noise" comes
// from a hash of the pixel position, and a file is rewritten only when its bytes change.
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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "folder_argument.h"
#include "skin/layout.h"
#include "skin/skin_files.h"

namespace {

// Every control sits where the program draws and hit-tests it.
namespace layout = rx::layout;

// ---------------------------------------------------------------------------------------------
// Palettes

enum class Texture { CarbonWeave, Frost };

struct Palette {
    QString name;
    Texture texture;
    QColor bodyTop, bodyBottom;      // window body behind the cards
    QColor chromeTop, chromeBottom;  // title bar strip
    QColor headerTop, headerBottom;  // band under the title bar; the page title goes there
    QColor frame;                    // outer window border
    QColor cardTop, cardBottom;      // group cards
    QColor cardTitleTop, cardTitleBottom;
    QColor cardBorder;
    QColor well, wellBorder;  // recessed fields, lists and cell grooves
    QColor accent, accentBright, accentDeep;
    QColor buttonTop, buttonBottom, buttonBorder;
    QColor glyph;                  // icon colour on buttons in their normal state
    QColor chromeGlyph;            // icon colour on the title bar buttons
    QColor chromeButton;           // face of the title bar buttons
    QColor cellOff;                // unlit slider / DPI cell
    QColor mouseTop, mouseBottom;  // the mouse illustration's shell
    int highlightAlpha;            // strength of 1-px top highlights
    int shadowAlpha;               // strength of soft shadows
};

Palette carbon() {
    Palette p;
    p.name = "Carbon";
    p.texture = Texture::CarbonWeave;
    p.bodyTop = QColor(27, 28, 32);
    p.bodyBottom = QColor(14, 15, 17);
    p.chromeTop = QColor(40, 42, 47);
    p.chromeBottom = QColor(24, 25, 29);
    p.headerTop = QColor(30, 31, 36);
    p.headerBottom = QColor(18, 19, 22);
    p.frame = QColor(6, 6, 7);
    p.cardTop = QColor(36, 38, 43);
    p.cardBottom = QColor(24, 25, 29);
    p.cardTitleTop = QColor(48, 50, 56);
    p.cardTitleBottom = QColor(34, 35, 40);
    p.cardBorder = QColor(8, 8, 10);
    p.well = QColor(11, 12, 14);
    p.wellBorder = QColor(4, 4, 5);
    p.accent = QColor(226, 36, 46);
    p.accentBright = QColor(255, 92, 96);
    p.accentDeep = QColor(120, 14, 20);
    p.buttonTop = QColor(62, 64, 71);
    p.buttonBottom = QColor(33, 34, 39);
    p.buttonBorder = QColor(5, 5, 6);
    p.glyph = QColor(205, 208, 214);
    p.chromeGlyph = QColor(196, 199, 205);
    p.chromeButton = QColor(52, 54, 60);
    p.cellOff = QColor(44, 46, 52);
    p.mouseTop = QColor(58, 60, 66);
    p.mouseBottom = QColor(16, 17, 19);
    p.highlightAlpha = 34;
    p.shadowAlpha = 170;
    return p;
}

Palette frost() {
    Palette p;
    p.name = "Frost";
    p.texture = Texture::Frost;
    p.bodyTop = QColor(150, 166, 184);
    p.bodyBottom = QColor(112, 128, 147);
    p.chromeTop = QColor(236, 242, 247);
    p.chromeBottom = QColor(199, 211, 223);
    p.headerTop = QColor(70, 88, 108);
    p.headerBottom = QColor(48, 62, 79);
    p.frame = QColor(84, 100, 118);
    p.cardTop = QColor(76, 92, 110);
    p.cardBottom = QColor(58, 71, 87);
    p.cardTitleTop = QColor(92, 110, 130);
    p.cardTitleBottom = QColor(72, 88, 106);
    p.cardBorder = QColor(44, 55, 68);
    p.well = QColor(33, 42, 53);
    p.wellBorder = QColor(24, 31, 40);
    p.accent = QColor(22, 196, 226);
    p.accentBright = QColor(140, 238, 255);
    p.accentDeep = QColor(8, 92, 118);
    p.buttonTop = QColor(104, 124, 146);
    p.buttonBottom = QColor(66, 82, 101);
    p.buttonBorder = QColor(36, 46, 58);
    p.glyph = QColor(236, 244, 250);
    p.chromeGlyph = QColor(58, 74, 92);
    p.chromeButton = QColor(214, 224, 233);
    p.cellOff = QColor(70, 86, 104);
    p.mouseTop = QColor(226, 234, 242);
    p.mouseBottom = QColor(128, 146, 166);
    p.highlightAlpha = 70;
    p.shadowAlpha = 120;
    return p;
}

// ---------------------------------------------------------------------------------------------
// Small helpers

QColor mix(const QColor& a, const QColor& b, double t) {
    auto ch = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()),
                  ch(a.alpha(), b.alpha()));
}

QColor alpha(QColor c, int a) {
    c.setAlpha(std::clamp(a, 0, 255));
    return c;
}

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

QImage newImage(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Position hash: the same "random" grain every run.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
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

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A rectangle whose 1-px outline lands exactly on pixel rows and columns.
QRectF crisp(const QRect& r) {
    return QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
}

// Three box-blur passes approximate a gaussian; used for shadows and glows only.
void blur(QImage& img, int radius) {
    if (radius < 1) return;
    const int w = img.width(), h = img.height();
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
                if (i < 0 || i >= n) return;
                const uint32_t c = line[static_cast<size_t>(i)];
                sum[0] += sign * static_cast<int>(c >> 24);
                sum[1] += sign * static_cast<int>((c >> 16) & 0xff);
                sum[2] += sign * static_cast<int>((c >> 8) & 0xff);
                sum[3] += sign * static_cast<int>(c & 0xff);
            };
            for (int i = -radius; i <= radius; ++i) add(i, 1);
            const int div = 2 * radius + 1;
            for (int i = 0; i < n; ++i) {
                px(i) = qRgba(sum[1] / div, sum[2] / div, sum[3] / div, sum[0] / div);
                add(i - radius, -1);
                add(i + radius + 1, 1);
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

// Soft shadow of a rounded shape, drawn under it with an offset.
void softShadow(QPainter& p, const QRectF& r, double radius, int spread, QPointF offset,
                const QColor& colour) {
    const int pad = spread * 3 + 2;
    const QRect area = r.toAlignedRect().adjusted(-pad, -pad, pad, pad);
    QImage layer = newImage(area.width(), area.height());
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.translate(-area.topLeft());
        lp.fillPath(rounded(r, radius), colour);
    }
    blur(layer, spread);
    p.drawImage(area.topLeft() + offset, layer);
}

// Glow: a blurred copy of a path in a colour, added on top.
void glowPath(QPainter& p, const QPainterPath& path, const QColor& colour, int spread,
              double width = 0) {
    const int pad = spread * 3 + 4 + static_cast<int>(width);
    const QRect area = path.boundingRect().toAlignedRect().adjusted(-pad, -pad, pad, pad);
    QImage layer = newImage(area.width(), area.height());
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.translate(-area.topLeft());
        if (width > 0)
            lp.strokePath(path, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            lp.fillPath(path, colour);
    }
    blur(layer, spread);
    p.drawImage(area.topLeft(), layer);
}

// Surface grain. Carbon: a 2x2 twill of short fibres, each shaded along its length, plus
// grain. Frost: fine grain and faint diagonal brushing.
void texture(QImage& img, const QRect& area, Texture kind, double strength, uint32_t seed) {
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            double d;
            const double grain =
                static_cast<int>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) %
                                 7) -
                3;
            if (kind == Texture::CarbonWeave) {
                const int bx = x / 4, by = y / 4;
                const bool horizontal = ((bx + by) & 1) == 0;
                const int along = horizontal ? y % 4 : x % 4;
                static const double shade[4] = {-5, 4, 3, -6};
                d = shade[along] + (horizontal ? 1.5 : -1.5) + grain * 0.6;
            } else {
                d = grain * 0.9 + (((x + y) % 5 == 0) ? 1.6 : 0.0);
            }
            d *= strength;
            const QRgb c = row[x];
            const int a = qAlpha(c);
            if (a == 0) continue;
            auto ch = [&](int v) {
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
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5),
               QPointF(r.right() - radius, r.top() + 1.5));
}

// A recessed field: dark fill, inner shadow at the top, a faint light lip at the bottom.
void well(QPainter& p, const Palette& pal, const QRect& r, double radius = 3) {
    const QRectF rf = crisp(r);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = rounded(rf, radius);
    p.fillPath(path, pal.well);
    p.save();
    p.setClipPath(path);
    QLinearGradient inner(rf.topLeft(), rf.topLeft() + QPointF(0, std::min(6.0, rf.height() / 2)));
    inner.setColorAt(0, alpha(kBlack, 110));
    inner.setColorAt(1, alpha(kBlack, 0));
    p.fillRect(rf, inner);
    p.restore();
    p.setPen(QPen(pal.wellBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(QPen(alpha(kWhite, pal.highlightAlpha), 1));
    p.drawLine(QPointF(rf.left() + radius, rf.bottom() + 1),
               QPointF(rf.right() - radius, rf.bottom() + 1));
}

// The small down arrow of drop-down boxes, centred in r.
void downArrow(QPainter& p, const QRectF& r, const QColor& c, double size) {
    const QPointF m = r.center();
    QPainterPath tri;
    tri.moveTo(m.x() - size, m.y() - size * 0.45);
    tri.lineTo(m.x() + size, m.y() - size * 0.45);
    tri.lineTo(m.x(), m.y() + size * 0.65);
    tri.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(tri, c);
}

// The maker's chevron mark, used as an emblem on the title strips.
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
    return path.united(second);
}

// ---------------------------------------------------------------------------------------------
// Shared building blocks of the window pictures

// Body, chrome and frame of any skinned window of the given size. headerBottom > 0 adds the
// dark band the main window's page title is drawn on.
QImage windowBase(const Palette& pal, int w, int h, int chromeHeight, int headerBottom,
                  uint32_t seed) {
    QImage img = newImage(w, h);
    {
        QPainter p(&img);
        vGradient(p, QRectF(0, 0, w, h), pal.bodyTop, pal.bodyBottom);
    }
    texture(img, img.rect(), pal.texture, 1.0, seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A wide soft light from the upper left keeps the body from looking flat.
    QRadialGradient light(QPointF(w * 0.3, h * 0.15), w * 0.8);
    light.setColorAt(0, alpha(kWhite, pal.texture == Texture::Frost ? 46 : 16));
    light.setColorAt(1, alpha(kWhite, 0));
    p.fillRect(img.rect(), light);

    if (headerBottom > 0) {
        const QRectF band(0, chromeHeight, w, headerBottom - chromeHeight);
        vGradient(p, band, pal.headerTop, pal.headerBottom);
        // Angular "speed" cuts on the right of the band.
        for (int i = 0; i < 5; ++i) {
            QPainterPath cut;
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
        texture(img, band.toRect(), pal.texture, 0.6, seed + 1);
    }

    // Title bar.
    const QRectF chrome(0, 0, w, chromeHeight);
    vGradient(p, chrome, pal.chromeTop, pal.chromeBottom);
    p.fillRect(QRectF(0, chromeHeight - 1, w, 1), alpha(kBlack, 150));
    p.fillRect(QRectF(0, 1, w, 1), alpha(kWhite, pal.highlightAlpha + 20));
    const double es = chromeHeight * 0.42;
    const QPainterPath mark = emblem(QPointF(12, (chromeHeight - es) / 2), es);
    glowPath(p, mark, alpha(pal.accent, 160), 2);
    p.fillPath(mark, pal.accent);
    // A row of small slanted ticks after the emblem: a quiet brand detail, not text.
    for (int i = 0; i < 3; ++i) {
        QPainterPath t;
        const double x = 12 + es * 2.0 + 6 + i * 7, y0 = chromeHeight / 2.0 - 4;
        t.moveTo(x + 3, y0);
        t.lineTo(x + 6, y0);
        t.lineTo(x + 3, y0 + 8);
        t.lineTo(x, y0 + 8);
        t.closeSubpath();
        p.fillPath(t, alpha(pal.chromeGlyph, 110 - i * 30));
    }

    // Outer frame: dark line, then a light inner line.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(pal.frame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(alpha(kWhite, pal.highlightAlpha));
    p.drawLine(1, 1, w - 2, 1);
    p.drawLine(1, 1, 1, h - 2);
    return img;
}

// A group card with a title strip of titleHeight pixels (the program writes the group title
// into it) and an accent marker at its left.
void card(QPainter& p, QImage& img, const Palette& pal, const QRect& r, int titleHeight,
          uint32_t seed) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rf = crisp(r);
    const double radius = 6;
    softShadow(p, rf, radius, 5, QPointF(0, 3), alpha(kBlack, pal.shadowAlpha));
    const QPainterPath path = rounded(rf, radius);
    QLinearGradient g(rf.topLeft(), rf.bottomLeft());
    g.setColorAt(0, pal.cardTop);
    g.setColorAt(1, pal.cardBottom);
    p.fillPath(path, g);
    if (titleHeight > 0) {
        p.save();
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
    texture(img, r.adjusted(1, 1, -1, -1), pal.texture, 0.35, seed);
    p.setPen(QPen(pal.cardBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    topHighlight(p, rf, radius, pal.highlightAlpha + 10);
}

// A thin horizontal divider inside a card.
void divider(QPainter& p, const Palette& pal, int x0, int x1, int y) {
    QLinearGradient g(x0, 0, x1, 0);
    g.setColorAt(0, alpha(kBlack, 0));
    g.setColorAt(0.5, alpha(kBlack, 130));
    g.setColorAt(1, alpha(kBlack, 0));
    p.fillRect(QRectF(x0, y, x1 - x0, 1), g);
    QLinearGradient h(x0, 0, x1, 0);
    h.setColorAt(0, alpha(kWhite, 0));
    h.setColorAt(0.5, alpha(kWhite, pal.highlightAlpha));
    h.setColorAt(1, alpha(kWhite, 0));
    p.fillRect(QRectF(x0, y + 1, x1 - x0, 1), h);
}

// ---------------------------------------------------------------------------------------------
// Buttons and cells

// A text button (OK, Apply, Cancel, Default, Mode A/B, New, Delete, Confirm): 105 x 21 in
// every window. "over" is also the look of the current mode, so it reads as "active".
QImage textButton(const Palette& pal, bool over) {
    const int w = 105, h = 21;
    QImage img = newImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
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
        p.fillRect(img.rect(), core);
    }
    p.restore();
    p.setPen(QPen(over ? pal.accentDeep.darker(140) : pal.buttonBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(QPen(alpha(kWhite, over ? 140 : pal.highlightAlpha + 30), 1));
    p.drawLine(QPointF(4, 1.5), QPointF(w - 4, 1.5));
    if (!over) {
        // A short accent tick at the bottom centre hints at the hover colour.
        p.fillRect(QRectF(w / 2.0 - 9, h - 3, 18, 1), alpha(pal.accent, 150));
    }
    return img;
}

// Square title-bar buttons (18 x 18): skins, hide, exit; the exit picture also closes popups.
enum class Glyph { Close, Min, Skins, PrevPage, NextPage };

void drawGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& c, double weight) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF m = box.center();
    const double s = box.width();
    QPen pen(c, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (g) {
        case Glyph::Close:
            p.drawLine(m + QPointF(-s * 0.22, -s * 0.22), m + QPointF(s * 0.22, s * 0.22));
            p.drawLine(m + QPointF(-s * 0.22, s * 0.22), m + QPointF(s * 0.22, -s * 0.22));
            break;
        case Glyph::Min:
            p.drawLine(m + QPointF(-s * 0.24, s * 0.16), m + QPointF(s * 0.24, s * 0.16));
            break;
        case Glyph::Skins: {
            // A painter's palette: a rounded blob with a thumb hole and three colour dots.
            QPainterPath pal;
            pal.addEllipse(QRectF(m.x() - s * 0.3, m.y() - s * 0.26, s * 0.6, s * 0.52));
            QPainterPath hole;
            hole.addEllipse(QRectF(m.x() + s * 0.04, m.y() + s * 0.02, s * 0.16, s * 0.14));
            p.setPen(Qt::NoPen);
            p.fillPath(pal.subtracted(hole), c);
            const QColor dots[3] = {QColor(230, 60, 60), QColor(60, 200, 90), QColor(60, 140, 235)};
            const QPointF at[3] = {m + QPointF(-s * 0.15, -s * 0.08),
                                   m + QPointF(-s * 0.01, -s * 0.15),
                                   m + QPointF(-s * 0.15, s * 0.1)};
            for (int i = 0; i < 3; ++i) {
                p.setBrush(dots[i]);
                p.drawEllipse(at[i], s * 0.065, s * 0.065);
            }
            break;
        }
        case Glyph::PrevPage:
        case Glyph::NextPage: {
            const double dir = g == Glyph::PrevPage ? -1 : 1;
            QPainterPath chev;
            chev.moveTo(m + QPointF(-dir * s * 0.09, -s * 0.18));
            chev.lineTo(m + QPointF(dir * s * 0.09, 0));
            chev.lineTo(m + QPointF(-dir * s * 0.09, s * 0.18));
            p.drawPath(chev);
            QPen faint = pen;
            faint.setColor(alpha(c, 110));
            p.setPen(faint);
            QPainterPath chev2 = chev.translated(-dir * s * 0.13, 0);
            p.drawPath(chev2);
            break;
        }
    }
}

QImage chromeButton(const Palette& pal, Glyph g, bool over) {
    const int s = 18;
    QImage img = newImage(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, s - 1, s - 1);
    const QPainterPath path = rounded(r, 4);
    const bool danger = g == Glyph::Close;
    // Exit turns to a warm red in every skin; the other buttons light in the accent.
    const QColor hot = danger ? QColor(222, 44, 52) : pal.accent;
    QLinearGradient grad(r.topLeft(), r.bottomLeft());
    if (over) {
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

// Page buttons (40 x 40): round glossy badges with a double chevron.
QImage pageButton(const Palette& pal, Glyph g, bool over) {
    const int s = 40;
    QImage img = newImage(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(1.5, 1.5, s - 3, s - 3);
    if (over) glowPath(p, rounded(outer.adjusted(2, 2, -2, -2), 8), alpha(pal.accent, 200), 2);
    const QPainterPath ring = rounded(outer, 8);
    QLinearGradient rg(outer.topLeft(), outer.bottomLeft());
    rg.setColorAt(0, mix(pal.buttonTop, kWhite, 0.1));
    rg.setColorAt(1, pal.buttonBottom.darker(130));
    p.fillPath(ring, rg);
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

// The seven button boxes of the key page (211 x 21): a dark field with a number pocket on the
// left (the program writes "1".."7" into its 20 pixels) and an arrow pocket on the right.
QImage buttonBox(const Palette& pal, bool over) {
    const int w = 211, h = 21;
    QImage img = newImage(w, h);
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
    p.fillRect(QRectF(0, 0, 20, h), ng);
    p.fillRect(QRectF(20, 0, 1, h), alpha(kBlack, 160));
    // Arrow pocket.
    QLinearGradient ag(0, 0, 0, h);
    ag.setColorAt(0, mix(pal.buttonTop, over ? pal.accent : pal.buttonTop, 0.5));
    ag.setColorAt(1, mix(pal.buttonBottom, over ? pal.accentDeep : pal.buttonBottom, 0.5));
    p.fillRect(QRectF(w - 19, 0, 19, h), ag);
    p.fillRect(QRectF(w - 20, 0, 1, h), alpha(kBlack, 150));
    // Inner top shadow of the text field.
    QLinearGradient inner(0, 0, 0, 5);
    inner.setColorAt(0, alpha(kBlack, 90));
    inner.setColorAt(1, alpha(kBlack, 0));
    p.fillRect(QRectF(21, 0, w - 41, 5), inner);
    p.restore();
    p.setPen(QPen(over ? pal.accent : pal.wellBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(QPen(alpha(kWhite, over ? 110 : pal.highlightAlpha + 10), 1));
    p.drawLine(QPointF(2, 1.5), QPointF(19, 1.5));
    p.drawLine(QPointF(w - 18, 1.5), QPointF(w - 2, 1.5));
    downArrow(p, QRectF(w - 19, 0, 19, h), over ? kWhite : pal.glyph, 4);
    return img;
}

// The small drop-down box of the lighting panel and of the LED stage (85 x 15): both boxes
// share one file; 15 rows fit the mode box (15 high) and the stage box (16 high).
QImage smallBox(const Palette& pal) {
    const int w = 85, h = 15;
    QImage img = newImage(w, h);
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
    p.drawLine(QPointF(3, h - 0.5), QPointF(w - 19, h - 0.5));
    downArrow(p, QRectF(w - 16, 0, 16, h), pal.glyph, 3.2);
    return img;
}

// Cells that light up: report rate (70 x 11), DPI level / LED bit (16 x 16) and the advanced
// page's slider segments (24 x 11, laid edge to edge, so each keeps a 2-px gap on its right).
QImage cell(const Palette& pal, int w, int h, bool lit, int gapRight, double radius) {
    QImage img = newImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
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
        QRadialGradient core(r.center(), std::max(r.width(), r.height()) * 0.6);
        core.setColorAt(0, alpha(kWhite, 90));
        core.setColorAt(1, alpha(kWhite, 0));
        p.fillRect(r, core);
    } else {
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
    if (lit)
        p.drawLine(QPointF(r.left() + radius, 1.5), QPointF(r.right() - radius, 1.5));
    else
        p.drawLine(QPointF(r.left() + radius, h - 0.5), QPointF(r.right() - radius, h - 0.5));
    return img;
}

// Tick boxes (16 x 16), clear and ticked.
QImage tickBox(const Palette& pal, bool ticked) {
    const int s = 16;
    QImage img = newImage(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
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
    p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), 3.5, 3.5);
    p.fillPath(path, g);
    p.setPen(QPen(ticked ? pal.accentDeep.darker(160) : alpha(kBlack, 220), 1));
    p.drawPath(path);
    if (ticked) {
        p.setPen(QPen(alpha(kWhite, 120), 1));
        p.drawLine(QPointF(4, 2.5), QPointF(12, 2.5));
        QPainterPath check;
        check.moveTo(4.2, 8.2);
        check.lineTo(6.9, 10.9);
        check.lineTo(11.9, 4.9);
        p.setPen(QPen(alpha(kBlack, 90), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(check.translated(0, 0.8));
        p.setPen(QPen(kWhite, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(check);
    } else {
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

// ---------------------------------------------------------------------------------------------
// Main window pictures (880 x 660: the exit button ends at x 868, the web link at y 646)

constexpr int kMainW = 880, kMainH = 660;
constexpr int kChromeH = 28;        // title bar: skins, hide and exit buttons at y 5..23
constexpr int kHeaderBottom = 118;  // page buttons at y 55..95, page title at y 50..100

void footer(QPainter& p, const Palette& pal) {
    // Tray behind OK / Apply / Cancel (x 513..826, y 609..630) and the web link strip
    // (x 260..450, y 628..646).
    const QRectF band(0, 598, kMainW, kMainH - 598);
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, alpha(pal.headerBottom, 200));
    g.setColorAt(1, alpha(pal.headerBottom, 255));
    p.fillRect(band.adjusted(1, 0, -1, -1), g);
    p.fillRect(QRectF(1, 598, kMainW - 2, 1), alpha(kBlack, 140));
    p.fillRect(QRectF(1, 599, kMainW - 2, 1), alpha(kWhite, pal.highlightAlpha));
    well(p, pal,
         QRect(QPoint(layout::kOk.left, layout::kOk.top),
               QPoint(layout::kCancel.right - 1, layout::kCancel.bottom - 1))
             .adjusted(-5, -4, 5, 4),
         5);
    // Underline of the web link.
    QLinearGradient ul(layout::kWebLink.left, 0, layout::kWebLink.right, 0);
    ul.setColorAt(0, alpha(pal.accent, 0));
    ul.setColorAt(0.5, alpha(pal.accent, 150));
    ul.setColorAt(1, alpha(pal.accent, 0));
    p.fillRect(QRectF(layout::kWebLink.left, layout::kWebLink.bottom, layout::kWebLink.width(), 1),
               ul);
}

// The common window: chrome, header band, footer, wells behind the page buttons.
QImage mainBase(const Palette& pal, uint32_t seed) {
    QImage img = windowBase(pal, kMainW, kMainH, kChromeH, kHeaderBottom, seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Sockets of the skins (701..719), hide (825..843) and exit (850..868) buttons.
    well(p, pal, layout::kSkinsButton.rect().adjusted(-3, -2, 3, 2), 5);
    well(p, pal,
         QRect(QPoint(layout::kHideButton.left, layout::kHideButton.top),
               QPoint(layout::kExitButton.right - 1, layout::kExitButton.bottom - 1))
             .adjusted(-3, -2, 3, 2),
         5);
    // Socket of the two page buttons (20..60 and 70..110, y 55..95).
    well(p, pal,
         QRect(QPoint(layout::kPage1Button.left, layout::kPage1Button.top),
               QPoint(layout::kPage2Button.right - 1, layout::kPage2Button.bottom - 1))
             .adjusted(-5, -5, 5, 5),
         10);
    footer(p, pal);
    return img;
}

// A stylised top view of the mouse. Its parts sit at the heights of the seven button boxes
// (x 252.., rows 186 + 23k, 21 high), so each leader line runs straight across to its box.
void mouseIllustration(QPainter& p, const Palette& pal) {
    p.setRenderHint(QPainter::Antialiasing);
    const double cx = 120, top = 168, bottom = 482, half = 64;
    auto boxY = [](int k) {
        const layout::Box box = layout::buttonBox(k + 1);
        return (box.top + box.bottom) / 2.0;
    };
    // Spotlight behind the mouse.
    QRadialGradient spot(QPointF(cx, 320), 175);
    spot.setColorAt(0, alpha(pal.accent, 46));
    spot.setColorAt(0.5, alpha(pal.accent, 14));
    spot.setColorAt(1, alpha(pal.accent, 0));
    p.fillRect(QRectF(0, kHeaderBottom + 1, 242, 470), spot);
    // Floor rings.
    p.setPen(QPen(alpha(pal.accent, 70), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(cx, bottom + 8), 96, 17);
    p.setPen(QPen(alpha(pal.accent, 35), 1));
    p.drawEllipse(QPointF(cx, bottom + 8), 114, 23);

    QPainterPath body;
    body.moveTo(cx, top);
    body.cubicTo(cx + half * 0.9, top, cx + half, top + 60, cx + half * 0.97, top + 140);
    body.cubicTo(cx + half * 1.04, top + 230, cx + half * 1.0, bottom, cx, bottom);
    body.cubicTo(cx - half * 1.0, bottom, cx - half * 1.04, top + 230, cx - half * 0.97, top + 140);
    body.cubicTo(cx - half, top + 60, cx - half * 0.9, top, cx, top);
    softShadow(p, body.boundingRect().adjusted(6, 14, -6, 6), 60, 9, QPointF(0, 8),
               alpha(kBlack, pal.shadowAlpha + 40));

    // RGB light strip around the shell.
    glowPath(p, body, alpha(pal.accent, 230), 4, 5);
    QLinearGradient shell(QPointF(cx - half, top), QPointF(cx + half, bottom));
    shell.setColorAt(0, pal.mouseTop);
    shell.setColorAt(0.55, mix(pal.mouseTop, pal.mouseBottom, 0.6));
    shell.setColorAt(1, pal.mouseBottom);
    p.fillPath(body, shell);
    p.setPen(QPen(alpha(pal.accentBright, 200), 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);

    // Button seam, the split between the buttons and the palm, specular light, grip ribs.
    const double split = 356;
    p.save();
    p.setClipPath(body);
    QPainterPath seam;
    seam.moveTo(cx - half - 4, split + 10);
    seam.cubicTo(cx - 30, split - 6, cx + 30, split - 6, cx + half + 4, split + 10);
    p.setPen(QPen(alpha(kBlack, 170), 2));
    p.drawPath(seam);
    p.setPen(QPen(alpha(kWhite, 40), 1));
    p.drawPath(seam.translated(0, 1.5));
    p.setPen(QPen(alpha(kBlack, 170), 2));
    p.drawLine(QPointF(cx, top), QPointF(cx, split - 2));
    QRadialGradient sheen(QPointF(cx - 22, 410), 70);
    sheen.setColorAt(0, alpha(kWhite, pal.texture == Texture::Frost ? 120 : 40));
    sheen.setColorAt(1, alpha(kWhite, 0));
    p.fillRect(body.boundingRect(), sheen);
    QRadialGradient gloss(QPointF(cx - 26, top + 50), 50);
    gloss.setColorAt(0, alpha(kWhite, pal.texture == Texture::Frost ? 90 : 30));
    gloss.setColorAt(1, alpha(kWhite, 0));
    p.fillRect(body.boundingRect(), gloss);
    for (int i = 0; i < 6; ++i) {
        const double y = 386 + i * 12;
        p.setPen(QPen(alpha(kBlack, 90), 1.5));
        p.drawLine(QPointF(cx - half - 2, y), QPointF(cx - half + 11, y + 4));
        p.drawLine(QPointF(cx + half + 2, y), QPointF(cx + half - 11, y + 4));
    }
    const QPainterPath logo = emblem(QPointF(cx - 13, 414), 18);
    glowPath(p, logo, alpha(pal.accent, 220), 3);
    p.fillPath(logo, pal.accentBright);
    p.restore();

    // Wheel (box 3).
    const QRectF wheel(cx - 8, boxY(2) - 21, 16, 42);
    QLinearGradient wg(wheel.topLeft(), wheel.topRight());
    wg.setColorAt(0, QColor(20, 20, 22));
    wg.setColorAt(0.5, QColor(70, 72, 78));
    wg.setColorAt(1, QColor(20, 20, 22));
    p.fillPath(rounded(wheel.adjusted(-3, -3, 3, 3), 8), alpha(kBlack, 190));
    p.fillPath(rounded(wheel, 6), wg);
    p.setPen(QPen(alpha(kBlack, 200), 1));
    for (int i = 1; i < 10; ++i)
        p.drawLine(QPointF(wheel.left() + 2, wheel.top() + i * 4.2),
                   QPointF(wheel.right() - 2, wheel.top() + i * 4.2));
    QPainterPath wheelStrip;
    wheelStrip.addRect(QRectF(cx - 1, wheel.top() + 4, 2, wheel.height() - 8));
    glowPath(p, wheelStrip, alpha(pal.accent, 230), 2);
    p.fillPath(wheelStrip, pal.accentBright);

    // Lighting button (box 6) and DPI button (box 7) on the seam behind the wheel.
    const QRectF rgbButton(cx - 7, boxY(5) - 7, 14, 14), dpiButton(cx - 7, boxY(6) - 7, 14, 14);
    for (const QRectF& b : {rgbButton, dpiButton}) {
        p.fillPath(rounded(b.adjusted(-1.5, -1.5, 1.5, 1.5), 4), alpha(kBlack, 170));
        QLinearGradient bg(b.topLeft(), b.bottomLeft());
        bg.setColorAt(0, mix(pal.buttonTop, kWhite, 0.15));
        bg.setColorAt(1, pal.buttonBottom);
        p.fillPath(rounded(b, 3), bg);
    }

    // Side buttons (boxes 4 and 5) on the left flank.
    const QRectF fwd(cx - half - 6, boxY(3) - 11, 10, 22),
        back(cx - half - 6, boxY(4) - 11, 10, 22);
    for (const QRectF& b : {fwd, back}) {
        QLinearGradient bg(b.topLeft(), b.topRight());
        bg.setColorAt(0, mix(pal.buttonTop, kWhite, 0.2));
        bg.setColorAt(1, pal.buttonBottom);
        p.fillPath(rounded(b, 4), bg);
        p.setPen(QPen(alpha(kBlack, 200), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(b, 4));
    }

    // Leader lines, straight across to the left end of each box.
    const double partX[7] = {cx - 30, cx + 30, cx, fwd.center().x(), back.center().x(), cx, cx};
    for (int k = 0; k < 7; ++k) {
        const QPointF from(partX[k], boxY(k)), to(layout::buttonBox(k + 1).left - 5, boxY(k));
        p.setPen(QPen(alpha(kBlack, 130), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
        QLinearGradient lg(from, to);
        lg.setColorAt(0, alpha(pal.accentBright, 230));
        lg.setColorAt(1, alpha(pal.accentBright, 120));
        p.setPen(QPen(QBrush(lg), 1, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
        QPainterPath node;
        node.addEllipse(from, 3.2, 3.2);
        glowPath(p, node, alpha(pal.accent, 255), 2);
        p.setPen(QPen(kWhite, 1));
        p.setBrush(pal.accent);
        p.drawEllipse(from, 2.6, 2.6);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accentBright);
        p.drawEllipse(to, 2, 2);
    }
}

QImage basicPage(const Palette& pal) {
    QImage img = mainBase(pal, 11);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    mouseIllustration(p, pal);

    // Key settings: title at y 160..181; boxes at x 252..463, y 186..345; Mode A / Mode B at
    // y 518..539 (x 253..462); Default at x 307..412, y 549..570.
    card(p, img, pal, QRect(242, 150, 232, 434), 33, 21);
    for (int k = 1; k <= layout::kButtonBoxes; ++k)
        well(p, pal, layout::buttonBox(k).rect().adjusted(-2, -2, 2, 2), 4);
    divider(p, pal, 256, 460, layout::kModeA.top - 14);
    well(p, pal,
         QRect(QPoint(layout::kModeA.left, layout::kModeA.top),
               QPoint(layout::kModeB.right - 1, layout::kModeB.bottom - 1))
             .adjusted(-4, -4, 4, 4),
         5);
    // A faint emblem fills the space the button lists open over.
    p.setOpacity(0.07);
    p.fillPath(emblem(QPointF(312, 378), 80), pal.glyph);
    p.setOpacity(1);

    // Report rate: title at y 161..182; cells 125 / 250 / 500 / 1000 at x 542..828,
    // y 204..215; their labels are centred under them.
    card(p, img, pal, QRect(486, 150, 388, 108), 36, 22);
    well(p, pal,
         QRect(QPoint(layout::reportRateCell(0).left, layout::reportRateCell(0).top),
               QPoint(layout::reportRateCell(3).right - 1, layout::reportRateCell(3).bottom - 1))
             .adjusted(-4, -4, 4, 4),
         5);
    for (int i = 0; i < layout::kReportRateCells; ++i) {
        const layout::Box cell = layout::reportRateCell(i);
        const double x = (cell.left + cell.right) / 2.0;
        p.fillRect(QRectF(x - 0.5, cell.bottom + 4, 1, 3), alpha(pal.accent, 150));
    }

    // DPI stages: title at y 275..296; level cells L = 1..12 of stage n at
    // x 554 + 27(n-1), y 518 - 18(L-1), 16 x 16; ticks at y 541..557; "Select" ends at 544.
    card(p, img, pal, QRect(486, 267, 198, 317), 36, 23);
    for (int L = 0; L < layout::kMaxDpiLevels; ++L) {
        const int y = layout::levelCell(1, L + 1).top + 8;
        QLinearGradient g(500, 0, 682, 0);
        g.setColorAt(0, alpha(kWhite, 0));
        g.setColorAt(0.3, alpha(kWhite, L % 2 ? 10 : 18));
        g.setColorAt(1, alpha(kWhite, 0));
        p.fillRect(QRectF(500, y, 182, 1), g);
    }
    for (int n = 1; n <= layout::kDpiStages; ++n) {
        const layout::Box top = layout::levelCell(n, layout::kMaxDpiLevels);
        const layout::Box bottom = layout::levelCell(n, 1);
        well(p, pal,
             QRect(QPoint(top.left, top.top), QPoint(bottom.right - 1, bottom.bottom - 1))
                 .adjusted(-3, -3, 3, 3),
             5);
        // Stage number plate under the tick box.
        const layout::Box tick = layout::stageTick(n);
        p.fillRect(QRectF(tick.left + 3, tick.bottom + 4, 10, 1), alpha(pal.accent, 170));
    }

    // Lighting: "RGB Effect" at y 275..296; mode box 766..851 x 329..344 and parameter box
    // y 359..374, labels from 70 to 10 pixels left of them; "Loop Color Setting" at y 390..420;
    // swatches at x 703 + 21(k-1), y 420..436 with ticks at y 440..456; "DPI Self-Color LED
    // Setting" at y 480..500; stage box 741..826 x 510..526; LED cells at x 737 + 26(j-1),
    // y 540..556.
    card(p, img, pal, QRect(690, 267, 184, 317), 36, 24);
    well(p, pal, layout::kModeBox.rect().adjusted(-2, -2, 2, 2), 4);
    well(p, pal, layout::kParameterBox.rect().adjusted(-2, -2, 2, 2), 4);
    divider(p, pal, 698, 866, layout::kLoopColourTitle.top - 2);
    for (int k = 1; k <= layout::kLoopColours; ++k)
        well(p, pal, layout::colourSwatch(k).rect().adjusted(-2, -2, 2, 2), 3);
    divider(p, pal, 698, 866, layout::kLedTitle.top - 6);
    well(p, pal, layout::kStageBox.rect().adjusted(-2, -2, 2, 2), 4);
    well(p, pal,
         QRect(QPoint(layout::ledCell(1).left, layout::ledCell(1).top),
               QPoint(layout::ledCell(4).right - 1, layout::ledCell(4).bottom - 1))
             .adjusted(-4, -3, 4, 3),
         5);
    // A spectrum rule under the loop colours hints at what they set.
    QLinearGradient spectrum(703, 0, 866, 0);
    const QColor hues[] = {QColor(255, 40, 40), QColor(255, 170, 0),  QColor(240, 240, 40),
                           QColor(40, 220, 80), QColor(30, 200, 240), QColor(60, 90, 255),
                           QColor(200, 60, 240)};
    for (int i = 0; i < 7; ++i) spectrum.setColorAt(i / 6.0, alpha(hues[i], 170));
    p.fillRect(QRectF(703, 461, 163, 2), spectrum);
    return img;
}

// Round recording buttons painted into the page at x 735..764, y 229..258 and 265..294; the
// program writes their captions beside them.
void recordButton(QPainter& p, const Palette& pal, const QRect& r, bool record) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rf = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    softShadow(p, rf, rf.width() / 2, 2, QPointF(0, 2), alpha(kBlack, pal.shadowAlpha));
    QLinearGradient rim(rf.topLeft(), rf.bottomLeft());
    rim.setColorAt(0, mix(pal.buttonTop, kWhite, 0.25));
    rim.setColorAt(1, pal.buttonBottom.darker(140));
    p.setPen(QPen(alpha(kBlack, 200), 1));
    p.setBrush(rim);
    p.drawEllipse(rf);
    const QRectF face = rf.adjusted(3, 3, -3, -3);
    QLinearGradient fg(face.topLeft(), face.bottomLeft());
    fg.setColorAt(0, pal.buttonBottom.darker(110));
    fg.setColorAt(1, mix(pal.buttonBottom, kBlack, 0.45));
    p.setPen(Qt::NoPen);
    p.setBrush(fg);
    p.drawEllipse(face);
    const QPointF m = rf.center();
    if (record) {
        // Recording is red in every skin.
        const QColor red(232, 38, 44);
        QPainterPath dot;
        dot.addEllipse(m, 6.5, 6.5);
        glowPath(p, dot, alpha(red, 220), 3);
        QRadialGradient dg(m - QPointF(2, 2), 8);
        dg.setColorAt(0, QColor(255, 140, 140));
        dg.setColorAt(1, red);
        p.setBrush(dg);
        p.drawEllipse(m, 6, 6);
    } else {
        const QRectF sq(m.x() - 5, m.y() - 5, 10, 10);
        QLinearGradient sg(sq.topLeft(), sq.bottomLeft());
        sg.setColorAt(0, kWhite);
        sg.setColorAt(1, pal.glyph.darker(120));
        p.setBrush(sg);
        p.drawRoundedRect(sq, 1.5, 1.5);
    }
    p.setPen(QPen(alpha(kWhite, 70), 1));
    p.setBrush(Qt::NoBrush);
    p.drawArc(face.adjusted(1, 1, -1, -1), 40 * 16, 100 * 16);
}

QImage advancedPage(const Palette& pal) {
    QImage img = mainBase(pal, 12);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Pointer settings: three sliders of 11 segments (24 x 11) from x 52 at y 200, 350, 500,
    // numbers 10..30 pixels under them; tick boxes at (51, 255) and (51, 405); Default at
    // x 194..299, y 573..594. Captions go above each slider and beside the tick boxes.
    card(p, img, pal, QRect(26, 130, 316, 468), 0, 31);
    for (int s = 0; s < 3; ++s) {
        const int y = layout::kSliderTops[s];
        // Section plate: a faint band with an accent marker where the caption sits.
        const QRectF plate(34, y - 40, 300, 24);
        QLinearGradient pg(plate.topLeft(), plate.topRight());
        pg.setColorAt(0, alpha(kWhite, pal.highlightAlpha / 2 + 6));
        pg.setColorAt(1, alpha(kWhite, 0));
        p.fillRect(plate, pg);
        p.fillRect(QRectF(34, y - 36, 3, 16), pal.accent);
        const layout::Box first = layout::sliderSegment(s, 1);
        well(p, pal, QRect(first.left - 4, y - 4, 24 * layout::kSliderSegments + 6, 19), 5);
        for (int i = 1; i <= layout::kSliderSegments; ++i) {
            const double x = layout::sliderSegment(s, i).left + 11;
            p.fillRect(QRectF(x - 0.5, y + 15, 1, 3), alpha(pal.glyph, 90));
        }
        if (s < 2) divider(p, pal, 40, 328, y + 110);
    }
    well(p, pal, layout::kPage2Default.rect().adjusted(-4, -3, 4, 3), 5);

    // Macros: lists 462..591 and 592..725, y 220..512; Start / Stop Recording buttons;
    // macro name box 735..799 x 322..336, loop times box 735..799 x 362..376, mouse event box
    // 735..854 x 402..416 (arrow from 839); New / Delete / Confirm at y 528..549.
    card(p, img, pal, QRect(450, 130, 424, 428), 40, 32);
    well(p, pal,
         QRect(QPoint(layout::kMacroList.left, layout::kMacroList.top),
               QPoint(layout::kEventList.right - 1, layout::kEventList.bottom - 1))
             .adjusted(-4, -4, 4, 4),
         4);
    p.fillRect(QRectF(591, 218, 1, 296), alpha(kWhite, pal.highlightAlpha));
    // Column heads over the lists.
    for (const QRectF& head : {QRectF(461, 192, 130, 22), QRectF(592, 192, 134, 22)}) {
        QLinearGradient hg(head.topLeft(), head.bottomLeft());
        hg.setColorAt(0, alpha(kWhite, pal.highlightAlpha / 2));
        hg.setColorAt(1, alpha(kWhite, 0));
        p.fillRect(head, hg);
        p.fillRect(QRectF(head.left(), head.bottom() - 1, head.width(), 1), alpha(pal.accent, 150));
    }
    recordButton(p, pal, layout::kStartRecording.rect(), true);
    recordButton(p, pal, layout::kStopRecording.rect(), false);
    well(p, pal, layout::kMacroNameBox.rect().adjusted(-2, -2, 2, 2), 3);
    well(p, pal, layout::kLoopTimesBox.rect().adjusted(-2, -2, 2, 2), 3);
    well(p, pal, layout::kMouseEventArea.rect().adjusted(-2, -2, 2, 2), 3);
    {
        const QRectF arrow(layout::kMouseEventBox.right, layout::kMouseEventArea.top - 1,
                           layout::kMouseEventArea.right - layout::kMouseEventBox.right, 16);
        QLinearGradient ag(arrow.topLeft(), arrow.bottomLeft());
        ag.setColorAt(0, pal.buttonTop);
        ag.setColorAt(1, pal.buttonBottom);
        p.fillRect(arrow, ag);
        p.fillRect(QRectF(838, 401, 1, 16), alpha(kBlack, 160));
        downArrow(p, arrow, pal.glyph, 3.2);
    }
    divider(p, pal, 733, 866, 304);
    divider(p, pal, 456, 868, 522);
    return img;
}

// ---------------------------------------------------------------------------------------------
// Popups: 400 x 300 (close at 352..370 x 6..24; OK and Cancel at 166..375 x 253..274; texts
// reach x 400). The Windows-function list reaches y 305, so its picture is taller.

namespace popup = layout::popup;
namespace skin_file = rx::skin_file;
constexpr int kPopupW = layout::popup::kWidth, kPopupH = layout::popup::kHeight;
constexpr int kPopupChrome = 30;

enum class Art { Key, Combo, Fire, Clock, Media, Window, Palette, Macro };

// A large, quiet line drawing on the right of a popup, so each dialog is recognisable.
void popupArt(QPainter& p, const Palette& pal, Art art, const QPointF& at, double scale = 1) {
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    const QPointF c(0, 0);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient halo(c, 78);
    halo.setColorAt(0, alpha(pal.accent, 40));
    halo.setColorAt(1, alpha(pal.accent, 0));
    p.fillRect(QRectF(c.x() - 80, c.y() - 80, 160, 160), halo);
    p.setPen(QPen(alpha(pal.accent, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 62, 62);
    const QColor line = alpha(pal.glyph, 150);
    const QColor hot = pal.accentBright;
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
    QPen pen(line, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (art) {
        case Art::Key:
            keycap(QRectF(c.x() - 32, c.y() - 30, 64, 60));
            break;
        case Art::Combo:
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
            for (int i = 0; i < 4; ++i) {
                const double a = i * M_PI / 2;
                const QPointF d(std::cos(a), std::sin(a));
                p.drawLine(c + d * 24, c + d * 46);
            }
            QPainterPath dot;
            dot.addEllipse(c, 4, 4);
            glowPath(p, dot, hot, 3);
            p.fillPath(dot, hot);
            break;
        }
        case Art::Clock: {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c + QPointF(0, 6), 36, 36);
            p.drawLine(c + QPointF(0, -30), c + QPointF(0, -38));
            p.drawLine(c + QPointF(-8, -40), c + QPointF(8, -40));
            p.drawLine(c + QPointF(26, -22), c + QPointF(31, -27));
            p.setPen(QPen(hot, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c + QPointF(0, 6), c + QPointF(14, -8));
            p.setPen(QPen(alpha(pal.glyph, 110), 2, Qt::SolidLine, Qt::RoundCap));
            for (int i = 0; i < 12; ++i) {
                const double a = i * M_PI / 6;
                const QPointF d(std::cos(a), std::sin(a));
                p.drawLine(c + QPointF(0, 6) + d * 28, c + QPointF(0, 6) + d * 32);
            }
            break;
        }
        case Art::Media: {
            const double heights[7] = {18, 34, 50, 28, 42, 22, 12};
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
            p.drawPath(blob.subtracted(hole));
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
    QImage img = windowBase(pal, kPopupW, h, kPopupChrome, 0, seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Accent rule under the chrome.
    QLinearGradient rule(0, 0, kPopupW, 0);
    rule.setColorAt(0, pal.accent);
    rule.setColorAt(0.6, alpha(pal.accent, 80));
    rule.setColorAt(1, alpha(pal.accent, 0));
    p.fillRect(QRectF(1, kPopupChrome, kPopupW - 2, 2), rule);
    well(p, pal, QRect(349, 4, 24, 22), 5);
    card(p, img, pal, QRect(8, 40, kPopupW - 16, 204), 0, seed + 5);
    // Footer tray behind OK (166..271) and Cancel (270..375), y 253..274.
    well(p, pal, QRect(162, 249, 217, 29), 5);
    return img;
}

// A field the program fills with a static or an edit (dark 0x282828 controls), framed one
// pixel out; with an opener, the arrow pocket sits between the text's right and the opener's.
void field(QPainter& p, const Palette& pal, const QRect& text, int openerRight = 0) {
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
        p.fillRect(QRectF(arrow.left() - 1, arrow.top(), 1, arrow.height()), alpha(kBlack, 160));
        downArrow(p, arrow, pal.glyph, 3.2);
    }
}

// QRect from the (left, top, right, bottom) form of the layout tables.
QRect ltrb(int l, int t, int r, int b) {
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
    p.fillRect(QRectF(r.left(), r.bottom(), r.width(), 1), u);
}

QImage singleKey(const Palette& pal) {
    QImage img = popupBase(pal, kPopupH, 41);
    QPainter p(&img);
    promptBand(p, pal, ltrb(45, 106, 181, 125));  // prompt at 45, 108, 181, 124
    field(p, pal, popup::single::kName.rect());   // captured key name
    popupArt(p, pal, Art::Key, QPointF(296, 140));
    return img;
}

QImage comboKey(const Palette& pal) {
    QImage img = popupBase(pal, kPopupH, 42);
    QPainter p(&img);
    field(p, pal, popup::combo::kModifier.rect(), popup::combo::kModifierOpener.right);
    field(p, pal, popup::combo::kFirstKey.rect());
    field(p, pal, popup::combo::kSecondKey.rect());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.accentBright, 2, Qt::SolidLine, Qt::RoundCap));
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
    well(p, pal, popup::delay::kEdit.rect().adjusted(-2, -2, 2, 2), 3);  // bordered edit
    popupArt(p, pal, Art::Clock, QPointF(300, 140));
    return img;
}

QImage listPopup(const Palette& pal, Art art, int height, uint32_t seed) {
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
    p.setRenderHint(QPainter::Antialiasing);
    promptBand(p, pal, ltrb(13, 112, 181, 129));  // prompt in the 16 px above the box
    field(p, pal, popup::macro::kName.rect(), popup::macro::kOpener.right);
    // Repeat mode rows: tick boxes at x 220..236, texts 237..390, rows from y 70, 120, 170.
    for (int m = 0; m < 3; ++m) {
        const QRectF row(212, 66 + 50 * m, 182, 40);
        p.fillPath(rounded(row, 5), alpha(kBlack, 60));
        p.setPen(QPen(alpha(kWhite, pal.highlightAlpha), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(row.adjusted(0.5, 0.5, -0.5, -0.5), 5));
        well(p, pal, QRect(218, 76 + 50 * m, 20, 20), 4);
    }
    popupArt(p, pal, Art::Macro, QPointF(97, 78), 0.6);
    return img;
}

QImage skinsDialog(const Palette& pal) {
    QImage img = popupBase(pal, kPopupH, 48);
    QPainter p(&img);
    promptBand(p, pal, ltrb(12, 66, 181, 92));  // prompt at 12, 64, 181, 94
    field(p, pal, popup::skins::kSwatch.rect());
    field(p, pal, popup::skins::kName.rect(), popup::skins::kOpener.right);
    popupArt(p, pal, Art::Palette, QPointF(292, 140));
    return img;
}

// ---------------------------------------------------------------------------------------------
// Writing

struct Output {
    QString folder;
    int written = 0, unchanged = 0, failed = 0;

    // Writes the picture only when its bytes differ from the file there, so a rebuild leaves
    // file times alone. Opaque pictures are stored without alpha.
    void save(const QString& file, const QImage& image, bool opaque) {
        const QImage out =
            image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!out.save(&buffer, "PNG")) {
            std::fprintf(stderr, "rx240-skins: cannot encode %s\n", qPrintable(file));
            ++failed;
            return;
        }
        const QString path = folder + "/" + file;
        QFile existing(path);
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) {
            ++unchanged;
            return;
        }
        existing.close();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "rx240-skins: cannot write %s\n", qPrintable(path));
            ++failed;
            return;
        }
        ++written;
    }
};

bool writeSkin(const QString& root, const Palette& pal) {
    Output out;
    out.folder = root + "/" + pal.name;
    if (!QDir().mkpath(out.folder)) {
        std::fprintf(stderr, "rx240-skins: cannot create %s\n", qPrintable(out.folder));
        return false;
    }
    out.save(skin_file::bare(skin_file::kMain), mainBase(pal, 10), true);
    out.save(skin_file::bare(skin_file::kBasicPage), basicPage(pal), true);
    out.save(skin_file::bare(skin_file::kAdvancedPage), advancedPage(pal), true);

    out.save(skin_file::bare(skin_file::kButtonNormal), textButton(pal, false), false);
    out.save(skin_file::bare(skin_file::kButtonOver), textButton(pal, true), false);
    out.save(skin_file::bare(skin_file::kCloseNormal), chromeButton(pal, Glyph::Close, false),
             false);
    out.save(skin_file::bare(skin_file::kCloseOver), chromeButton(pal, Glyph::Close, true), false);
    out.save(skin_file::bare(skin_file::kMinNormal), chromeButton(pal, Glyph::Min, false), false);
    out.save(skin_file::bare(skin_file::kMinOver), chromeButton(pal, Glyph::Min, true), false);
    out.save(skin_file::bare(skin_file::kSkinsNormal), chromeButton(pal, Glyph::Skins, false),
             false);
    out.save(skin_file::bare(skin_file::kSkinsOver), chromeButton(pal, Glyph::Skins, true), false);
    out.save(skin_file::bare(skin_file::kPrevPageNormal), pageButton(pal, Glyph::PrevPage, false),
             false);
    out.save(skin_file::bare(skin_file::kPrevPageOver), pageButton(pal, Glyph::PrevPage, true),
             false);
    out.save(skin_file::bare(skin_file::kNextPageNormal), pageButton(pal, Glyph::NextPage, false),
             false);
    out.save(skin_file::bare(skin_file::kNextPageOver), pageButton(pal, Glyph::NextPage, true),
             false);

    out.save(skin_file::bare(skin_file::kButtonBoxNormal), buttonBox(pal, false), false);
    out.save(skin_file::bare(skin_file::kButtonBoxOver), buttonBox(pal, true), false);
    // One file serves "/DropdownBox.png" and "/dropdownbox.png": names match without case.
    out.save(skin_file::bare(skin_file::kSmallBox), smallBox(pal), false);

    out.save(skin_file::bare(skin_file::kRateDark), cell(pal, 70, 11, false, 0, 3), false);
    out.save(skin_file::bare(skin_file::kRateLight), cell(pal, 70, 11, true, 0, 3), false);
    out.save(skin_file::bare(skin_file::kDpiDark), cell(pal, 16, 16, false, 0, 3), false);
    out.save(skin_file::bare(skin_file::kDpiLight), cell(pal, 16, 16, true, 0, 3), false);
    out.save(skin_file::bare(skin_file::kSliderDark), cell(pal, 24, 11, false, 2, 2), false);
    out.save(skin_file::bare(skin_file::kSliderLight), cell(pal, 24, 11, true, 2, 2), false);
    out.save(skin_file::bare(skin_file::kTickClear), tickBox(pal, false), false);
    out.save(skin_file::bare(skin_file::kTicked), tickBox(pal, true), false);

    out.save(skin_file::bare(skin_file::kSingleKey), singleKey(pal), true);
    out.save(skin_file::bare(skin_file::kComboKey), comboKey(pal), true);
    out.save(skin_file::bare(skin_file::kFireKey), fireKey(pal), true);
    out.save(skin_file::bare(skin_file::kDelayTime), delayTime(pal), true);
    out.save(skin_file::bare(skin_file::kMediaKey), listPopup(pal, Art::Media, kPopupH, 45), true);
    // Its list runs to y 305.
    out.save(skin_file::bare(skin_file::kWindowsKey), listPopup(pal, Art::Window, 312, 46), true);
    out.save(skin_file::bare(skin_file::kMacroKey), macroKey(pal), true);
    out.save(skin_file::bare(skin_file::kSkinsPopup), skinsDialog(pal), true);

    std::printf("rx240-skins: %s: %d written, %d unchanged\n", qPrintable(pal.name), out.written,
                out.unchanged);
    return out.failed == 0;
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "Usage: rx240-skins [--] SKINS_FOLDER\n"
        "Draws the default skins Carbon and Frost into SKINS_FOLDER/<name>/, creating it.\n"
        "\"--\" ends the options, for a SKINS_FOLDER that starts with '-'.\n"
        "  -h, --help  show this help\n";
    const rx::FolderArgument argument =
        rx::parseFolderArgument(argc, argv, "rx240-skins", "SKINS_FOLDER", kUsage);
    if (argument.folder.isEmpty()) return argument.exitCode;
    const QByteArray& folder = argument.folder;
    const QString root = QFile::decodeName(folder);
    bool ok = true;
    for (const Palette& pal : {carbon(), frost()}) ok = writeSkin(root, pal) && ok;
    return ok ? 0 : 1;
}
