// Buttons, boxes and the cells that light up: the small pictures the program draws on top of
// the window pictures, each at the size it is drawn.
#pragma once

#include <QImage>

#include "palette.h"

namespace rx::skins {

// A text button (OK, Apply, Cancel, Default, Mode A/B, New, Delete, Confirm): 105 x 21 in
// every window. "over" is also the look of the current mode, so it reads as "active".
QImage textButton(const Palette& pal, bool over);

// The icons of the title-bar and page buttons.
enum class Glyph { Close, Min, Skins, PrevPage, NextPage };

// Square title-bar buttons (18 x 18): skins, hide, exit; the exit picture also closes popups.
QImage chromeButton(const Palette& pal, Glyph g, bool over);

// Page buttons (40 x 40): round glossy badges with a double chevron.
QImage pageButton(const Palette& pal, Glyph g, bool over);

// The seven button boxes of the key page (211 x 21): a dark field with a number pocket on the
// left (the program writes "1".."7" into its 20 pixels) and an arrow pocket on the right.
QImage buttonBox(const Palette& pal, bool over);

// The small drop-down box of the lighting panel and of the LED stage (85 x 15): both boxes
// share one file; 15 rows fit the mode box (15 high) and the stage box (16 high).
QImage smallBox(const Palette& pal);

// Cells that light up: report rate (70 x 11), DPI level / LED bit (16 x 16) and the advanced
// page's slider segments (24 x 11, laid edge to edge, so each keeps a 2-px gap on its right).
QImage cell(const Palette& pal, int w, int h, bool lit, int gapRight, double radius);

// Tick boxes (16 x 16), clear and ticked.
QImage tickBox(const Palette& pal, bool ticked);

}  // namespace rx::skins
