// The colours and surface of each default skin: one palette per skin, read by every picture.
#pragma once

#include <QColor>
#include <QString>

namespace rx::skins {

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
    // Device pixels per logical pixel of the pictures: 1, or 2 for the "@2x" files. Everything
    // is painted in logical pixels; only the pixel passes (grain, blur) count device pixels.
    int scale = 1;
};

Palette carbon();
Palette frost();

}  // namespace rx::skins
