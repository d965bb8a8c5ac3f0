/*
 * Checks balloonForNotice, which turns a device notice code and value into an optional balloon of
 * text, title and requested timeout using UiTexts and a ProfileRecord, and balloonShowMs, whose
 * shown time is expected to be at least kFewSecondsMs and at least the requested time.
 */
#include <gtest/gtest.h>

#include "device/notices.h"
#include "profile/profile_record.h"
#include "profile/ui_texts.h"

namespace rx {
namespace {

// Long enough to be read.
constexpr int kFewSecondsMs = 3000;

TEST(Balloons, EveryNoticeStaysUpAFewSeconds) {
    struct Case {
        int code;
        int value;
        const char* text;  // the start of the text
        const char* title;
        int askedMs;
    };
    const Case cases[] = {
        {5, 1, "Switch report rate into 1000HZ", "Info", 5000},
        {5, 8, "Switch report rate into 125HZ", "Info", 5000},
        {7, 2, "Switch DPI into the second stage ", "Info", 5000},
        {8, 2, "Switch to key matrix 2", "Info", 5000},
        {9, 3, "Switch to macro key3", "Info", 5000},
        // The device notices ask for a tenth of a second, and are shown far longer.
        {14, 0, "The system detect the gaming mouse.", "Info", 100},
        {15, 0, "The system did not detect the gaming mouse!", "Warning", 100},
    };
    const UiTexts texts(Language::English);
    const ProfileRecord record;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto balloon = balloonForNotice(c.code, c.value, texts, record, 0);
        ASSERT_TRUE(balloon.has_value());
        // rfind with position 0 can only match at the start, so this checks that the balloon text
        // begins with the case's text.
        EXPECT_EQ(balloon->text.rfind(c.text, 0), 0u) << balloon->text;
        EXPECT_EQ(balloon->title, c.title);
        EXPECT_EQ(balloon->timeoutMs, c.askedMs);
        // A 5000 ms request is shown at least 5000 ms; a 100 ms request is stretched to at least
        // 3000.
        EXPECT_GE(balloonShowMs(*balloon), kFewSecondsMs);
        EXPECT_GE(balloonShowMs(*balloon), balloon->timeoutMs);
    }
}

TEST(Balloons, ALongerTimeIsKept) {
    // Requests above the floor come back exact: 8000 stays 8000.
    for (int asked : {8000, 30000}) EXPECT_EQ(balloonShowMs(Balloon{"t", "Info", asked}), asked);
    for (int asked : {0, 100, 2999})
        EXPECT_GE(balloonShowMs(Balloon{"t", "Info", asked}), kFewSecondsMs) << asked;
}

TEST(Balloons, NoticesOutsideTheTableShowNothing) {
    // Known codes with other values, such as 8/3 beside the table's 8/2, and codes absent from the
    // table give no balloon.
    const std::pair<int, int> silent[] = {{8, 3}, {8, 4}, {9, 0},  {5, 3}, {7, 0},
                                          {7, 5}, {6, 1}, {13, 0}, {0, 0}};
    const UiTexts texts(Language::English);
    const ProfileRecord record;
    for (const auto& [code, value] : silent)
        EXPECT_FALSE(balloonForNotice(code, value, texts, record, 0)) << code << "/" << value;
}

TEST(Balloons, ChineseTextsForTheDeviceNotices) {
    const UiTexts texts(Language::SimplifiedChinese);
    const ProfileRecord record;
    // Here the whole text is compared, not just its start.
    EXPECT_EQ(balloonForNotice(14, 0, texts, record, 0)->text, "系统检测到游戏鼠标。");
    EXPECT_EQ(balloonForNotice(15, 0, texts, record, 0)->text, "系统没有检测到游戏鼠标！");
    EXPECT_EQ(balloonForNotice(8, 1, texts, record, 0)->text, "切换到按键组1");
}

}  // namespace
}  // namespace rx
