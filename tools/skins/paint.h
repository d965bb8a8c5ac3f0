// Painting helpers shared by every picture, and the parts all window pictures are built from.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <cstdint>

#include "palette.h"

namespace rx::skins {

inline const QColor kWhite(255, 255, 255);
inline const QColor kBlack(0, 0, 0);

// The colour t of the way from a to b, alpha included.
QColor mix(const QColor& a, const QColor& b, double t);
QColor alpha(QColor c, int a);
// A transparent picture of w x h logical pixels to paint on, scale device pixels to each.
QImage newImage(int w, int h, int scale);
QPainterPath rounded(const QRectF& r, double radius);

// Soft shadow of a rounded shape, drawn under it with an offset.
void softShadow(QPainter& p, const QRectF& r, double radius, int spread, QPointF offset,
                const QColor& colour);

// Glow: a blurred copy of a path in a colour, added on top.
void glowPath(QPainter& p, const QPainterPath& path, const QColor& colour, int spread,
              double width = 0);

// A recessed field: dark fill, inner shadow at the top, a faint light lip at the bottom.
void well(QPainter& p, const Palette& pal, const QRect& r, double radius = 3);

// The small down arrow of drop-down boxes, centred in r.
void downArrow(QPainter& p, const QRectF& r, const QColor& c, double size);

// The maker's chevron mark, used as an emblem on the title strips.
QPainterPath emblem(const QPointF& at, double s);

// Body, chrome and frame of any skinned window of the given size. headerBottom > 0 adds the
// dark band the main window's page title is drawn on.
QImage windowBase(const Palette& pal, int w, int h, int chromeHeight, int headerBottom,
                  uint32_t seed);

// A group card with a title strip of titleHeight pixels (the program writes the group title
// into it) and an accent marker at its left.
void card(QPainter& p, QImage& img, const Palette& pal, const QRect& r, int titleHeight,
          uint32_t seed);

// A thin horizontal divider inside a card.
void divider(QPainter& p, const Palette& pal, int x0, int x1, int y);

}  // namespace rx::skins
