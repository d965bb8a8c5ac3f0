/*
 * Holds the English words the command line and profile files use, as fixed arrays for function
 * types, modifiers, DPI kinds, repeat modes and effects, and as lists built from the core's tables
 * for media, Windows functions, key names and fire keys. findWord looks a word up in any of these
 * lists, and acceptedList turns the same list into the text of a message. printableText escapes
 * characters that could act on a terminal or reorder text, and printable and shown wrap it for
 * one-line output. reportRateHz and reportRateCode convert between report rate codes and Hz.
 */
#include "profile/function_names.h"

#include <QString>
#include <vector>

#include "profile/function_list.h"
#include "profile/key_codes.h"

namespace rx {

namespace {

// Indexed by function type 0-15; the static_assert below keeps its length equal to
// kFunctionTypeCount.
constexpr std::string_view kFunctionWords[] = {
    "left-click", "right-click", "mid-click", "forward", "backward", "triple-click",
    "dpi",        "rgb",         "windows",   "media",   "fire-key", "single-key",
    "combo-key",  "macro",       "shift",     "off",
};
static_assert(std::size(kFunctionWords) == kFunctionTypeCount);

constexpr std::string_view kModifiers[] = {"Left Ctrl",  "Left Shift",  "Left Alt",  "Left Win",
                                           "Right Ctrl", "Right Shift", "Right Alt", "Right Win"};
constexpr std::string_view kDpiKinds[] = {"plus", "minus", "loop"};
constexpr std::string_view kRepeats[] = {"count", "until-key", "while-held"};
constexpr std::string_view kEffects[] = {"off", "standard", "respiration", "neon"};

// Both sides become QString so that the case-insensitive compare also covers non-ASCII letters.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

// Rebuilt on each call, unlike the media and Windows lists, which are built once.
std::vector<std::string_view> keyTableNames() {
    std::vector<std::string_view> names;
    for (const KeyNameUsage& row : KeyNameTable()) names.push_back(row.name);
    return names;
}

// The popups' English column: the names rx240ctl takes and prints.
std::vector<std::string_view> englishOf(std::span<const LanguageTexts> entries) {
    std::vector<std::string_view> names;
    for (const LanguageTexts& entry : entries) names.push_back(entry.english);
    return names;
}

// Position i holds FireKeyName(i), so a position found in this list is the fire key index.
std::vector<std::string_view> fireNames() {
    std::vector<std::string_view> names;
    for (int i = 0; i < kFireKeyListSize; ++i) names.push_back(FireKeyName(i));
    return names;
}

}  // namespace

// A type outside 0-15 gives an empty view instead of reading past the array.
std::string_view functionWord(int type) {
    if (type < 0 || type >= kFunctionTypeCount) return {};
    return kFunctionWords[type];
}
std::span<const std::string_view> functionWords() {
    return kFunctionWords;
}
std::span<const std::string_view> mediaNames() {
    // A function-local static, built on the first call, so the returned span stays valid
    // afterwards.
    static const std::vector<std::string_view> names = englishOf(MediaEntryTexts());
    return names;
}
std::span<const std::string_view> windowsNames() {
    static const std::vector<std::string_view> names = englishOf(WindowsEntryTexts());
    return names;
}
std::span<const std::string_view> modifierNames() {
    return kModifiers;
}
std::span<const std::string_view> dpiKindWords() {
    return kDpiKinds;
}
std::span<const std::string_view> repeatWords() {
    return kRepeats;
}
std::span<const std::string_view> effectWords() {
    return kEffects;
}

// Two passes, so an exact match anywhere beats an earlier case-insensitive one: in {"Abc", "abc"},
// "abc" gives 1, not 0.
std::optional<int> findWord(std::span<const std::string_view> list, std::string_view word) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == word) return int(i);
    for (size_t i = 0; i < list.size(); ++i)
        if (sameIgnoringCase(list[i], word)) return int(i);
    return std::nullopt;
}

// Example: {"a", "b", "c"} gives "'a', 'b' or 'c'"; one word gets no separator, and an empty list
// gives "".
std::string acceptedList(std::span<const std::string_view> list) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) text += i + 1 == list.size() ? " or " : ", ";
        text += '\'';
        text += list[i];
        text += '\'';
    }
    return text;
}

// Returns the table's spelling, so a word typed in another case comes back in the table's case.
std::optional<std::string> keyName(std::string_view word) {
    const auto names = keyTableNames();
    const auto i = findWord(names, word);
    if (!i) return std::nullopt;
    return std::string(names[size_t(*i)]);
}

std::optional<int> fireKeyIndex(std::string_view word) {
    return findWord(fireNames(), word);
}

std::string keyNamesAccepted() {
    return acceptedList(keyTableNames());
}

std::string fireKeysAccepted() {
    return acceptedList(fireNames());
}

std::string printable(const QString& text) {
    return printableText(text).toStdString();
}

QString printableText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph || category == QChar::Other_Format)
            out += QString::asprintf("\\u%04x", c.unicode());
        else
            out += c;
    }
    return out;
}

// The cut comes before escaping, so the 80 counts source units and the result may grow longer;
// "..." is added only when something was cut.
std::string shown(const QString& text) {
    constexpr qsizetype kLongest = 80;
    std::string out = printable(text.left(kLongest));
    if (text.size() > kLongest) out += "...";
    return out;
}

// Example: 8 gives 125, 4 gives 250, 2 gives 500, and 1, 0 or 255 give 1000.
int reportRateHz(uint8_t code) {
    switch (code) {
        case 8:
            return 125;
        case 4:
            return 250;
        case 2:
            return 500;
        default:
            return 1000;  // the page shows any other code as 1000 Hz
    }
}

// Tries 8, 4, 2, 1 in turn, so 1000 Hz maps to 1, while a rate the page does not offer, such as
// 300, gives nullopt.
std::optional<uint8_t> reportRateCode(int hz) {
    for (const uint8_t code : {uint8_t(8), uint8_t(4), uint8_t(2), uint8_t(1)})
        if (reportRateHz(code) == hz) return code;
    return std::nullopt;
}

}  // namespace rx
