// One font table for the main window and the popups, and fonts made only when drawn with.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include "skin/skin_test_support.h"
#include "ui/dialogs/popup_frame.h"
#include "ui/dialogs/ui_fonts.h"
#include "ui/main/main_canvas.h"

namespace rx {
namespace {

// The three languages every loop below runs through; each must appear in the table of
// FontTable.FacesAndSizesPerLanguageAndUse.
constexpr Language kLanguages[] = {Language::English, Language::SimplifiedChinese,
                                   Language::TraditionalChinese};

// A dark background, so white text drawn on it changes pixels and an image with nothing drawn
// equals a fresh blank of the same size.
QImage blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(16, 16, 16));
    return image;
}

// text as a window draws it in font: white, one line, on the left, centred vertically.
QImage drawnWith(const QFont& font, const QString& text, QSize size) {
    // The reference drawing: the window's text must come out pixel for pixel the same as this, so
    // the flags here must match those the canvas is given.
    QImage image = blank(size);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    return image;
}

TEST(FontTable, FacesAndSizesPerLanguageAndUse) {
    struct Case {
        Language language;
        FontUse use;
        const char* family;
        int height;
        bool bold;
    };
    // Titles are 18 px and bold in every language; body text is 14 px for English and 13 px for
    // both Chinese languages.
    const Case cases[] = {
        {Language::English, FontUse::Text, "Arial", 14, false},
        {Language::English, FontUse::Title, "Tahoma", 18, true},
        {Language::SimplifiedChinese, FontUse::Text, "宋体", 13, false},
        {Language::SimplifiedChinese, FontUse::Title, "宋体", 18, true},
        {Language::TraditionalChinese, FontUse::Text, "黑体", 13, false},
        {Language::TraditionalChinese, FontUse::Title, "黑体", 18, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        const FontChoice choice = fontChoice(c.language, c.use);
        // value(0) gives an empty string on an empty list, so a choice with no families fails here
        // instead of crashing.
        EXPECT_EQ(choice.families.value(0), QString::fromUtf8(c.family));
        // Faces a Linux desktop has follow the program's own.
        EXPECT_GE(choice.families.size(), 2);
        EXPECT_EQ(choice.pixelHeight, c.height);
        EXPECT_EQ(choice.bold, c.bold);
        // The font must carry the whole family list, not just the first face, so fallbacks still
        // apply where the first face is missing.
        const QFont font = makeFont(choice);
        EXPECT_EQ(font.families(), choice.families);
        EXPECT_EQ(font.pixelSize(), c.height);
        EXPECT_EQ(font.bold(), c.bold);
    }
}

// Where the program's own faces are missing, every language is drawn in a sans face, so Latin
// text ("Mode A", "DPI", numbers) looks the same beside the rest in each language.
TEST(FontTable, EveryLanguageResolvesToASansFace) {
    test::app();
    for (const Language language : kLanguages)
        for (const FontUse use : {FontUse::Text, FontUse::Title}) {
            const QFont font = makeFont(fontChoice(language, use));
            // QFontInfo reports the face actually resolved on this machine, which is what the
            // checks below judge, not the face asked for.
            const QString family = QFontInfo(font).family();
            SCOPED_TRACE(family.toStdString());
            // "Sans" excuses "Serif" in the same name, so "DejaVu Sans" and a name with both pass,
            // while "DejaVu Serif" fails.
            EXPECT_FALSE(family.contains(QLatin1String("Serif"), Qt::CaseInsensitive) &&
                         !family.contains(QLatin1String("Sans"), Qt::CaseInsensitive));
            // These checks are case-sensitive; they reject Chinese serif faces, e.g. a family
            // named "AR PL UMing".
            EXPECT_FALSE(family.contains(QLatin1String("Ming")) ||
                         family.contains(QLatin1String("Song")));
        }
}

class WindowFonts : public ::testing::Test {
  protected:
    void SetUp() override {
        test::app();
        // Images cached by earlier tests in this process would otherwise be used in place of the
        // files written below.
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
        test::writePopupSkin(dir.path());
        ASSERT_TRUE(test::writePng(dir.path() + "/main.png", {880, 660}, QColor(10, 10, 10)));
        ASSERT_TRUE(test::writePng(dir.path() + "/BasicSet2.png", {880, 660}, QColor(20, 40, 200)));
        skin = SkinState{dir.path(), QStringLiteral("Test"), QColor(0, 255, 0)};
    }
    QTemporaryDir dir;
    SkinState skin;
    test::RecordedMessages messages;
};

TEST_F(WindowFonts, MainWindowDrawsInTheTablesFonts) {
    for (Language language : kLanguages) {
        SCOPED_TRACE(static_cast<int>(language));
        const UiTexts texts(language);
        MainCanvas canvas(skin, texts);
        const QString title = texts.qtext(ui_text::kBasicSettings);
        // Each use is paired with the bold flag the canvas's drawText takes, so a bold request is
        // checked against the Title font.
        for (const auto& [use, bold] : {std::pair{FontUse::Text, false}, {FontUse::Title, true}}) {
            const QFont expected = makeFont(fontChoice(language, use));
            EXPECT_EQ(canvas.fonts().font(use), expected);
            QImage drawn = blank({240, 40});
            {
                QPainter painter(&drawn);
                canvas.drawText(painter, drawn.rect(), title, Qt::AlignLeft | Qt::AlignVCenter,
                                bold, true);
            }
            const QImage wanted = drawnWith(expected, title, drawn.size());
            // Without this, a canvas that drew nothing would still equal a reference that also
            // drew nothing.
            ASSERT_NE(wanted, blank(drawn.size())) << "nothing drawn";
            EXPECT_EQ(drawn, wanted);
        }
    }
}

TEST_F(WindowFonts, MainWindowMakesItsFontsWhenItFirstDraws) {
    const UiTexts texts(Language::SimplifiedChinese);
    MainCanvas canvas(skin, texts);
    canvas.useBlankCanvas();
    // Building the canvas makes no font; only drawing does.
    EXPECT_FALSE(canvas.fonts().made(FontUse::Text));
    EXPECT_FALSE(canvas.fonts().made(FontUse::Title));
    // Drawing the first page needs both uses, so both fonts must exist afterwards.
    canvas.drawPage(nullptr, 1);
    // The page title and the captions of OK, Apply and Cancel.
    EXPECT_TRUE(canvas.fonts().made(FontUse::Title));
    EXPECT_TRUE(canvas.fonts().made(FontUse::Text));
}

TEST_F(WindowFonts, PopupsDrawInTheMainWindowsTextFont) {
    for (Language language : kLanguages) {
        SCOPED_TRACE(static_cast<int>(language));
        PopupFrame popup(skin, messages, language, "/skins.png", "t");
        const UiTexts texts(language);
        const MainCanvas canvas(skin, texts);
        // Building the popup makes no font; show() is what first draws.
        EXPECT_FALSE(popup.fonts().made(FontUse::Text));
        popup.show();
        EXPECT_TRUE(popup.fonts().made(FontUse::Text));
        // Popups have no titles of their own.
        EXPECT_FALSE(popup.fonts().made(FontUse::Title));
        // The popup's font equals the main window's text font for the same language, one table
        // serving both.
        EXPECT_EQ(popup.popupFont(), canvas.fonts().font(FontUse::Text));
        EXPECT_EQ(popup.popupFont(), makeFont(fontChoice(language, FontUse::Text)));
    }
    // No popup may have raised a message box in any language.
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace rx
