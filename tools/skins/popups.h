// The popup pictures: 400 x 300 (close at 352..370 x 6..24; OK and Cancel at 166..375 x
// 253..274; texts reach x 400). The Windows-function list reaches y 305, so its picture is taller.
#pragma once

#include <QImage>
#include <cstdint>

#include "palette.h"
#include "skin/layout.h"

namespace rx::skins {

constexpr int kPopupW = layout::popup::kWidth, kPopupH = layout::popup::kHeight;

// The line drawing that tells the dialogs apart.
enum class Art { Key, Combo, Fire, Clock, Media, Window, Palette, Macro };

QImage singleKey(const Palette& pal);
QImage comboKey(const Palette& pal);
QImage fireKey(const Palette& pal);
QImage delayTime(const Palette& pal);
// The media and Windows-function pickers; the Windows list needs a taller picture.
QImage listPopup(const Palette& pal, Art art, int height, uint32_t seed);
QImage macroKey(const Palette& pal);
QImage skinsDialog(const Palette& pal);
QImage profilesDialog(const Palette& pal);

}  // namespace rx::skins
