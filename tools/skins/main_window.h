// The main window pictures (880 x 660: the exit button ends at x 868, the web link at y 646),
// painted to the program's own layout table so every control sits where the program draws and
// hit-tests it.
#pragma once

#include <QImage>
#include <cstdint>

#include "palette.h"

namespace rx::skins {

// The common window: chrome, header band, footer, wells behind the page buttons.
QImage mainBase(const Palette& pal, uint32_t seed);
// The two pages, each on its own copy of the common window.
// Page 1's picture with the DPI wells of so many levels.
QImage basicPage(const Palette& pal, int levels);
QImage advancedPage(const Palette& pal);

}  // namespace rx::skins
