/*
 * Checks that UiTexts gives each popup text and the OK and Cancel captions in English, simplified
 * and traditional Chinese. Both the char* text and QString qtext accessors are checked, and some
 * popups keep the English wording in all three languages.
 */
#include <gtest/gtest.h>

#include "profile/ui_texts.h"

namespace rx {
namespace {

TEST(PopupTexts, InAllThreeLanguages) {
    struct Case {
        PopupText id;
        const char* en;
        const char* chs;
        const char* cht;
    };
    const Case cases[] = {
        {PopupText::LoadFailed, "error", "error", "error"},
        {PopupText::SkinsLoadFailed, "Skins Dialog Load background image failed!!!",
         "Skins Dialog Load background image failed!!!",
         "Skins Dialog Load background image failed!!!"},
        {PopupText::SkinsPrompt, "Please click to set the UI text color", "请点击设置UI文本颜色",
         "請點擊設置UI文本顏色"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UiTexts(Language::English).text(c.id), c.en) << c.en;
        EXPECT_EQ(UiTexts(Language::SimplifiedChinese).text(c.id), c.chs) << c.en;
        EXPECT_EQ(UiTexts(Language::TraditionalChinese).qtext(c.id), QString::fromUtf8(c.cht))
            << c.en;
    }
    // The static text(id, language) overload returns an empty string for an id equal to
    // kPopupTextCount or below zero.
    EXPECT_EQ(UiTexts::text(static_cast<PopupText>(kPopupTextCount), Language::English), "");
    EXPECT_EQ(UiTexts::text(static_cast<PopupText>(-1), Language::English), "");
}

// The popups' OK and Cancel are the main window's captions.
TEST(PopupTexts, ButtonCaptionsAreTheMainWindows) {
    const std::pair<Language, std::pair<const char*, const char*>> cases[] = {
        {Language::English, {"OK", "Cancel"}},
        {Language::SimplifiedChinese, {"确定", "取消"}},
        {Language::TraditionalChinese, {"確定", "取消"}},
    };
    for (const auto& [language, captions] : cases) {
        EXPECT_EQ(UiTexts(language).text(ui_text::kOk), captions.first);
        EXPECT_EQ(UiTexts(language).text(ui_text::kCancel), captions.second);
    }
}

}  // namespace
}  // namespace rx
