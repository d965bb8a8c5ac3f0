// The English words rx240ctl and its profile files use for functions, list entries and lighting,
// kept beside the tables of the core they stand for, and how a line of ours prints the texts of
// the user's files. QtCore only: the command-line tool links no widgets.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rx {

// A word of these lists as a QString.
inline QString q(std::string_view word) {
    return QString::fromUtf8(word.data(), qsizetype(word.size()));
}

// Word of a function type 0-15 ("left-click", "dpi", "media", ..., "off"); empty beyond.
std::string_view functionWord(int type);
// The words `set button` takes for the function types, "dpi" included.
std::span<const std::string_view> functionWords();

// English texts of the multimedia (7) and Windows-function (11) lists, in list order, as the
// popups show them in English.
std::span<const std::string_view> mediaNames();
std::span<const std::string_view> windowsNames();
// The combo dialog's modifier names, "Left Ctrl" to "Right Win".
std::span<const std::string_view> modifierNames();

// DPI switch kinds 1-3: "plus", "minus", "loop".
std::span<const std::string_view> dpiKindWords();
// Macro key repeat modes 1-3: "count", "until-key", "while-held".
std::span<const std::string_view> repeatWords();
// Effect modes 0-3: "off", "standard", "respiration", "neon".
std::span<const std::string_view> effectWords();

// Hz of a report rate code as the page shows it (any code but 8, 4 and 2 is 1000 Hz), and the
// code of a rate the page offers.
int reportRateHz(uint8_t code);
std::optional<uint8_t> reportRateCode(int hz);

// Position of word in list: exact first, then ignoring case; nullopt when absent.
std::optional<int> findWord(std::span<const std::string_view> list, std::string_view word);
// "a, b or c", for the messages that say what is accepted.
std::string acceptedList(std::span<const std::string_view> list);

// Key name table and fire key list lookups: the canonical name, matched as findWord does.
std::optional<std::string> keyName(std::string_view word);
std::optional<int> fireKeyIndex(std::string_view word);
std::string keyNamesAccepted();
std::string fireKeysAccepted();

// Text from the user's files as a line of ours prints it: control characters (C0, DEL, C1),
// line breaks and format characters as \uXXXX, so that a shared file cannot drive the terminal.
// Nothing else changes, so ordinary names and events print as they are.
std::string printable(const QString& text);
// The same for the window, which shows such characters visibly rather than acting on them (a
// right-to-left override would reorder a name).
QString printableText(const QString& text);
// The same inside a one-line message, a long text shortened.
std::string shown(const QString& text);

}  // namespace rx
