/*
 * Tests UiTexts, which supplies numbered interface strings in English, Simplified Chinese and
 * Traditional Chinese. It also covers the AccessText names read by assistive technology, choosing
 * a language from a numeric language id, and the lighting value texts. Entries are numbered from
 * 1. Number 0 and any number past the table give an empty string. The settings-section entry holds
 * each language's str.ini section name, which StrIni relies on.
 */
#include <gtest/gtest.h>

#include "profile/str_ini.h"
#include "profile/ui_texts.h"

namespace rx {
namespace {

TEST(UiTexts, SpotChecksInAllThreeLanguages) {
    struct Case {
        int entry;
        const char* en;
        const char* chs;
        const char* cht;
    };
    // The expected texts are exact, including trailing blanks and spelling as stored.
    const Case cases[] = {
        {1, "Basic Settings", "基本设置", "基本設置"},
        {21, "Combo Key", "组合键", "複合鍵"},
        {40, "Speed", "速度:请调整灯光显示速度", "速度"},
        {43, "DPI Self-Color LED Setting ", "DPI单色灯设置", "DPI單色燈設置"},
        {48, "Non-Disolay", "关闭", "關閉"},
        {61, "Switch DPI into the first stage ", "DPI切换到第一段", "DPI切換到第一段"},
        {64, "Switch DPI into the fourth stage ", "DPI切换到第四段", "DPI切換到第四段"},
        {86, "Record Mouse Event", "只录制键盘事件", "只錄製鍵盤事件"},
        {92, "Macro name is blank", "宏名称为空", "巨集名稱為空"},
        {95, "It doesn’t start recording, unnecessary to press Stop key!",
         "没有开始录制,点击停止录制按钮没有意义！", "沒有開始錄製，點擊停止錄製按鈕沒有意義！"},
        {96, "Setting-EN", "Setting-CHS", "Setting-CHT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UiTexts(Language::English).text(c.entry), c.en) << c.entry;
        EXPECT_EQ(UiTexts(Language::SimplifiedChinese).text(c.entry), c.chs) << c.entry;
        EXPECT_EQ(UiTexts(Language::TraditionalChinese).text(c.entry), c.cht) << c.entry;
    }
}

TEST(UiTexts, EveryEntryFilledAndOnlyTheBalloonPrefixesEndInABlank) {
    for (Language lang :
         {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese}) {
        const UiTexts texts(lang);
        // Walks every numbered entry from 1 up to kCount for each of the three languages.
        for (int entry = 1; entry <= UiTexts::kCount; ++entry) {
            const std::string t = texts.text(entry);
            // The website entry is exempt from the non-empty and trailing-blank checks.
            if (entry == ui_text::kWebSite) continue;
            EXPECT_FALSE(t.empty()) << entry;
            const bool blankAtEnd = !t.empty() && t.back() == ' ';
            // Only English entries 43 and 61 to 64 end in a blank, and no Chinese entry does.
            const bool expected =
                lang == Language::English && (entry == 43 || (entry >= 61 && entry <= 64));
            EXPECT_EQ(blankAtEnd, expected) << entry;
        }
        // Both ends just outside the numbered range give empty text.
        EXPECT_EQ(texts.text(0), "");
        EXPECT_EQ(texts.text(97), "");
    }
}

// The names assistive technology reads: every one in the three languages, each language with
// the same places for the values, and the Chinese ones in Chinese.
TEST(AccessTexts, EveryEntryInAllThreeLanguages) {
    for (int i = 0; i < kAccessTextCount; ++i) {
        const auto id = static_cast<AccessText>(i);
        const QString en = QString::fromStdString(UiTexts::text(id, Language::English));
        EXPECT_FALSE(en.isEmpty()) << i;
        for (Language lang : {Language::SimplifiedChinese, Language::TraditionalChinese}) {
            const QString zh = QString::fromStdString(UiTexts::text(id, lang));
            // A Chinese text equal to the English one would mean the entry was never translated.
            EXPECT_NE(zh, en) << i;
            // Each language must have the same number of %1, %2 and %3 placeholders, so the same
            // arg() calls fill every translation.
            for (const char* arg : {"%1", "%2", "%3"})
                EXPECT_EQ(zh.count(QLatin1String(arg)), en.count(QLatin1String(arg)))
                    << i << " " << arg;
        }
    }
    struct Case {
        AccessText id;
        const char* en;
        const char* chs;
        const char* cht;
    };
    const Case cases[] = {
        {AccessText::ButtonBox, "Button %1", "按键%1", "按鍵%1"},
        {AccessText::DpiStage, "DPI stage %1, %2, %3", "DPI第%1段，%2，%3", "DPI第%1段，%2，%3"},
        {AccessText::LoopColour, "Loop colour %1, %2, %3", "循环颜色%1，%2，%3",
         "迴圈顏色%1，%2，%3"},
        {AccessText::Disabled, "disabled", "已禁用", "已停用"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UiTexts(Language::English).text(c.id), c.en);
        EXPECT_EQ(UiTexts(Language::SimplifiedChinese).text(c.id), c.chs);
        EXPECT_EQ(UiTexts(Language::TraditionalChinese).text(c.id), c.cht);
    }
    // Ids just past the end and below zero both give empty text rather than reading outside the
    // table.
    EXPECT_EQ(UiTexts::text(static_cast<AccessText>(kAccessTextCount), Language::English), "");
    EXPECT_EQ(UiTexts::text(static_cast<AccessText>(-1), Language::English), "");
}

TEST(UiTexts, OtherChineseIdsGetEnglish) {
    // Each of these ids gets the English section name, while 0x0404 gets the Traditional Chinese
    // one.
    for (uint16_t id : {0x0C04, 0x1004, 0x0409})
        EXPECT_EQ(UiTexts::forLanguageId(id).text(ui_text::kSettingSection), "Setting-EN") << id;
    EXPECT_EQ(UiTexts::forLanguageId(0x0404).text(ui_text::kSettingSection), "Setting-CHT");
}

TEST(ValueTexts, LightingTables) {
    struct Case {
        int mode;
        int index;
        const char* text;
    };
    // Mode 1 has ten entries, mode 2 five and mode 3 thirty, and any other mode or out-of-range
    // index gives empty text. Mode 3 index i reads as (i+1) times 0.5 seconds, so index 28 gives
    // 14.5S and index 29 gives 15S.
    const Case cases[] = {
        {1, 0, "5%"},   {1, 9, "100%"}, {1, 10, ""},  {2, 0, "8S"},   {2, 4, "4S"},
        {2, 5, ""},     {3, 0, "0.5S"}, {3, 1, "1S"}, {3, 2, "1.5S"}, {3, 28, "14.5S"},
        {3, 29, "15S"}, {3, 30, ""},    {3, -1, ""},  {0, 0, ""},     {4, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(effectParameterText(c.mode, c.index), QString::fromUtf8(c.text))
            << c.mode << "/" << c.index;

    const UiTexts chs(Language::SimplifiedChinese);
    // The mode name follows the UiTexts language: a default-built UiTexts gives English, and an
    // index past the names gives an empty QString.
    EXPECT_EQ(effectModeName(chs, 0), QStringLiteral("关闭模式"));
    EXPECT_EQ(effectModeName(UiTexts(), 3), "Neon Mode");
    EXPECT_EQ(effectModeName(UiTexts(), 4), QString());
}

}  // namespace
}  // namespace rx
