#include "ui/dialogs/ui_fonts.h"

namespace rx {

FontChoice fontChoice(Language language, FontUse use) {
    const bool title = use == FontUse::Title;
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
    font.setFamilies(choice.families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(choice.pixelHeight);
    font.setWeight(choice.bold ? QFont::Bold : QFont::Normal);
    return font;
}

const QFont& UiFonts::font(FontUse use) const {
    std::optional<QFont>& slot = fonts_[static_cast<size_t>(use)];
    if (!slot) slot = makeFont(fontChoice(language_, use));
    return *slot;
}

}  // namespace rx
