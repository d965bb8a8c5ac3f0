// The fonts of the main window and the popups: one table of faces and sizes per language and
// use, and the fonts of one window, each made when it is first drawn with.
#pragma once

#include <QFont>
#include <QStringList>
#include <array>
#include <optional>

#include "profile/language.h"

namespace rx {

enum class FontUse {
    Text,   // every text of the main window and the popups
    Title,  // the main window's page titles, bold
};
inline constexpr int kFontUseCount = 2;

struct FontChoice {
    // The program's own face first, then faces that Linux desktops have in its place.
    QStringList families;
    int pixelHeight = 14;
    bool bold = false;
};

// The table: what a text of this use is drawn in for the language.
FontChoice fontChoice(Language language, FontUse use);
QFont makeFont(const FontChoice& choice);

// The font in which each of texts fits width: base, else smaller down to smallest pixels,
// else narrower, so a text is shortened only when even that is not enough.
QFont fittedFont(const QFont& base, int width, const QStringList& texts, int smallest);

// The fonts one window draws with. A font is made on its first use, so a window makes only the
// fonts it draws with, and not before it draws.
class UiFonts {
  public:
    explicit UiFonts(Language language) : language_(language) {}

    Language language() const { return language_; }
    const QFont& font(FontUse use) const;
    // Whether the font of that use has been made yet.
    bool made(FontUse use) const { return fonts_[static_cast<size_t>(use)].has_value(); }

  private:
    Language language_;
    mutable std::array<std::optional<QFont>, kFontUseCount> fonts_;
};

}  // namespace rx
