/*
 * Builds the two default skins as complete Palette values. carbon gives a near-black body, a red
 * accent and the CarbonWeave texture; frost gives a blue-grey body, light chrome, a cyan accent
 * and the Frost texture. Neither function sets scale, so both return the default of 1, and a
 * caller that wants the @2x pictures must set it on the returned copy.
 */
#include "palette.h"

namespace rx::skins {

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
    // Alpha values out of 255. Carbon's dark body gets a fainter white highlight and a heavier
    // shadow than Frost's: 34 against 70, and 170 against 120.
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
    // Frost's chrome is light, so its title bar icons are dark. This is the reverse of carbon's
    // light glyph on dark chrome, and it keeps the icons readable on both skins.
    p.chromeGlyph = QColor(58, 74, 92);
    p.chromeButton = QColor(214, 224, 233);
    p.cellOff = QColor(70, 86, 104);
    p.mouseTop = QColor(226, 234, 242);
    p.mouseBottom = QColor(128, 146, 166);
    p.highlightAlpha = 70;
    p.shadowAlpha = 120;
    return p;
}

}  // namespace rx::skins
