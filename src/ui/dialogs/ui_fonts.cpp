/*
 * Chooses font families and pixel sizes per language and use, and builds QFonts from them. It also
 * shrinks a font until a set of texts fits a width, and caches one font per use in UiFonts.
 */
#include "ui/dialogs/ui_fonts.h"

#include <QFontMetrics>

namespace rx {

FontChoice fontChoice(Language language, FontUse use) {
    const bool title = use == FontUse::Title;
    // Chinese fonts use 18 for titles and 13 otherwise; English fonts take their sizes below.
    const int height = title ? 18 : 13;
    switch (language) {
        case Language::SimplifiedChinese:
            // A sans face in the place of SimSun: a serif one would turn the Latin texts
            // ("Mode A", "DPI", the numbers) serif beside the sans of the rest.
            return {{QStringLiteral("宋体"), QStringLiteral("SimSun"),
                     QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                     QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")},
                    height,
                    title};
        case Language::TraditionalChinese:
            return {{QStringLiteral("黑体"), QStringLiteral("SimHei"),
                     QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Source Han Sans TC"),
                     QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")},
                    height,
                    title};
        case Language::English:
            break;
    }
    // The English title font is bold 18; English body text is 14, one pixel larger than the
    // Chinese.
    if (title)
        return {
            {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")},
            18,
            true};
    return {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
         QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")},
        14,
        false};
}

QFont makeFont(const FontChoice& choice) {
    QFont font;
    // Qt takes the first installed family in the list; the sans-serif style hint covers the case
    // where none matches.
    font.setFamilies(choice.families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(choice.pixelHeight);
    font.setWeight(choice.bold ? QFont::Bold : QFont::Normal);
    return font;
}

namespace {
// Narrower widths tried once the smallest size is reached (percent of normal).
constexpr int kNarrowerStretches[] = {90, 80};

// An empty list always fits.
bool allFit(const QFont& font, int width, const QStringList& texts) {
    const QFontMetrics metrics(font);
    for (const QString& text : texts)
        if (metrics.horizontalAdvance(text) > width) return false;
    return true;
}
}  // namespace

// First the pixel size drops one at a time until all texts fit or smallest is reached. Then
// stretch 90 is tried, then 80, with a fit checked before each step. The 80 setting is returned
// without a further check.
QFont fittedFont(const QFont& base, int width, const QStringList& texts, int smallest) {
    QFont font = base;
    while (!allFit(font, width, texts) && font.pixelSize() > smallest)
        font.setPixelSize(font.pixelSize() - 1);
    for (const int stretch : kNarrowerStretches) {
        if (allFit(font, width, texts)) break;
        font.setStretch(stretch);
    }
    return font;
}

const QFont& UiFonts::font(FontUse use) const {
    // The first call for a use builds its font, and later calls return the same cached object.
    std::optional<QFont>& slot = fonts_[static_cast<size_t>(use)];
    if (!slot) slot = makeFont(fontChoice(language_, use));
    return *slot;
}

}  // namespace rx
