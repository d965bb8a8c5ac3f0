/*
 * Turns the locale environment into a Windows language id, and then into one of three UI languages
 * and a legacy code page. messagesLocale picks the locale string, languageIdForLocale parses it,
 * and systemLanguageId chains the two. The overloads that take a lookup let a caller supply the
 * environment instead of the process.
 */
#include "profile/language.h"

#include <cstdlib>

namespace rx {
namespace {

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Only ASCII letters are folded, so any other byte, including UTF-8 bytes, must match exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

}  // namespace

std::string messagesLocale(const EnvironmentLookup& env) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A null lookup treats every variable as unset, so the result is then empty.
        std::string value = env ? env(name) : std::string();
        if (!value.empty()) return value;
    }
    return {};
}

std::string messagesLocale() {
    return messagesLocale([](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::string(value) : std::string();
    });
}

uint16_t languageIdForLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; some tools write "zh-CN", accept that too.
    const size_t end = locale.find_first_of(".@");
    if (end != std::string_view::npos) locale = locale.substr(0, end);
    // Example: "zh_TW.UTF-8" is cut to "zh_TW", then split at '_' into "zh" and "TW", which gives
    // 0x0404.
    const size_t sep = locale.find_first_of("_-");
    // A locale with no territory, including the empty string from an unset environment, gets
    // English.
    if (sep == std::string_view::npos) return kLangIdEnglishUs;
    if (!equalsIgnoreCase(locale.substr(0, sep), "zh")) return kLangIdEnglishUs;
    const std::string_view territory = locale.substr(sep + 1);
    if (equalsIgnoreCase(territory, "CN")) return kLangIdChineseSimplified;
    if (equalsIgnoreCase(territory, "TW")) return kLangIdChineseTraditional;
    if (equalsIgnoreCase(territory, "HK")) return kLangIdChineseHongKong;
    if (equalsIgnoreCase(territory, "SG")) return kLangIdChineseSingapore;
    if (equalsIgnoreCase(territory, "MO")) return kLangIdChineseMacao;
    return kLangIdEnglishUs;
}

uint16_t systemLanguageId(const EnvironmentLookup& env) {
    return languageIdForLocale(messagesLocale(env));
}

uint16_t systemLanguageId() {
    return languageIdForLocale(messagesLocale());
}

Language languageForId(uint16_t langId) {
    if (langId == kLangIdChineseSimplified) return Language::SimplifiedChinese;
    // The Hong Kong, Singapore and Macao ids reach this point and map to English.
    if (langId == kLangIdChineseTraditional) return Language::TraditionalChinese;
    return Language::English;
}

const char* legacyEncodingFor(Language language) {
    switch (language) {
        case Language::SimplifiedChinese:
            return "GB18030";  // superset of the GBK code page 936
        case Language::TraditionalChinese:
            return "Big5";  // code page 950
        case Language::English:
            break;
    }
    return "windows-1252";
}

}  // namespace rx
