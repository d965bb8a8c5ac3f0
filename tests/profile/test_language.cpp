/*
 * Checks how a locale string becomes a language id and how an id becomes a Language. zh with CN,
 * TW, HK or SG, joined by _ or -, gives its own id, with any codeset or @ suffix ignored. "zh"
 * alone, a longer territory such as "zh_CNX", or text before zh, gives 0x0409. Only 0x0804 and
 * 0x0404 leave English.
 */
#include <gtest/gtest.h>

#include <map>

#include "profile/language.h"

namespace rx {
namespace {

TEST(Language, LocaleMapsToWindowsLanguageId) {
    struct Case {
        const char* locale;
        uint16_t id;
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", 0x0804},
        {"zh_CN", 0x0804},
        {"zh_CN.GB18030", 0x0804},
        {"zh-CN", 0x0804},
        {"zh_TW.UTF-8", 0x0404},
        {"zh_TW.Big5@x", 0x0404},
        {"zh_HK.UTF-8", 0x0C04},
        {"zh_SG", 0x1004},
        {"zh", 0x0409},
        {"en_US.UTF-8", 0x0409},
        {"de_DE@euro", 0x0409},
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"", 0x0409},
        {"zh_CNX", 0x0409},
        {"tzh_CN", 0x0409},
    };
    for (const Case& c : cases) EXPECT_EQ(languageIdForLocale(c.locale), c.id) << c.locale;
}

TEST(Language, OnlyTheTwoChineseIdsLeaveEnglish) {
    struct Case {
        uint16_t id;
        Language language;
    };
    const Case cases[] = {
        {0x0804, Language::SimplifiedChinese}, {0x0404, Language::TraditionalChinese},
        {0x0C04, Language::English},           {0x1004, Language::English},
        {0x0409, Language::English},           {0x0004, Language::English},
    };
    for (const Case& c : cases) EXPECT_EQ(languageForId(c.id), c.language) << c.id;
}

// systemLanguageId asks LC_ALL, then LC_MESSAGES, then LANG through the lookup and takes the first
// non-empty value. An unset variable reads as an empty string, and with none set the result is
// 0x0409.
TEST(Language, FirstNonEmptyOfLcAllLcMessagesLang) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        uint16_t id;
    };
    const Case cases[] = {
        {{}, 0x0409},
        {{{"LANG", "zh_TW.UTF-8"}}, 0x0404},
        {{{"LANG", "zh_TW.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, 0x0804},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "zh_CN"}, {"LC_ALL", "en_GB.UTF-8"}}, 0x0409},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}}, 0x0804},
        {{{"LC_CTYPE", "zh_CN.UTF-8"}, {"LANGUAGE", "zh_TW"}}, 0x0409},  // not asked
    };
    for (const Case& c : cases) {
        auto lookup = [&](const char* name) {
            auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
        EXPECT_EQ(systemLanguageId(lookup), c.id);
    }
}

}  // namespace
}  // namespace rx
