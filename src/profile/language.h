// The UI language follows the system language, taken from the locale environment and expressed
// as the Windows language id the rest of the program compares against.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rx {

enum class Language { English, SimplifiedChinese, TraditionalChinese };

inline constexpr uint16_t kLangIdEnglishUs = 0x0409;
inline constexpr uint16_t kLangIdChineseSimplified = 0x0804;   // zh_CN
inline constexpr uint16_t kLangIdChineseTraditional = 0x0404;  // zh_TW
inline constexpr uint16_t kLangIdChineseHongKong = 0x0C04;
inline constexpr uint16_t kLangIdChineseSingapore = 0x1004;
inline constexpr uint16_t kLangIdChineseMacao = 0x1404;

// Returns the value of an environment variable, empty when unset.
using EnvironmentLookup = std::function<std::string(const char* name)>;

// The locale that decides message language: LC_ALL, then LC_MESSAGES, then LANG; the first
// non-empty one wins. Empty when none is set.
std::string messagesLocale(const EnvironmentLookup& env);
std::string messagesLocale();  // from the process environment

// Maps a POSIX locale name ("zh_CN.UTF-8", "zh_TW@euro", "de_DE") to a Windows language id.
// Only the Chinese territories have ids of their own; everything else is 0x0409.
uint16_t languageIdForLocale(std::string_view locale);

uint16_t systemLanguageId(const EnvironmentLookup& env);
uint16_t systemLanguageId();

// Exact comparison, as the program has always done: other Chinese ids get English.
Language languageForId(uint16_t langId);
// The language of the process's locale.
inline Language userLanguage() {
    return languageForId(systemLanguageId());
}

// The 8-bit code page a Windows system of that language writes its ini files in.
const char* legacyEncodingFor(Language language);

}  // namespace rx
