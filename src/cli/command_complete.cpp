/*
 * Carries out `complete LIST`, which prints the words shell completion offers for one named list,
 * one word a line. kLists pairs each list name with a function that prints its words from a fixed
 * list, from another module's table, or from the data folder. runComplete looks the name up,
 * prints and flushes. A name that is not known gives a usage error that lists every known name.
 * checkComplete lets the command run only with exactly one word, so words[0] exists in
 * runComplete.
 */
#include <QString>
#include <initializer_list>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "cli/folder_steps.h"
#include "profile/function_names.h"
#include "profile/key_codes.h"
#include "profiles/named_profiles.h"

namespace rx::ctl {

namespace {

void print(std::span<const std::string_view> words) {
    for (std::string_view w : words) std::cout << w << '\n';
}

void print(std::initializer_list<std::string_view> words) {
    // The span covers the initializer list's elements, which live until this call returns.
    print(std::span<const std::string_view>(words.begin(), words.size()));
}

// The words the shell completion offers, one a line. Lists whose words come from files (the
// macro names) read the data folder; a folder that cannot be read gives none.
struct WordList {
    std::string_view name;
    void (*print)(const DataPaths& paths);
};

// The order here is the order the usage error lists the names in.
constexpr WordList kLists[] = {
    {"commands",
     [](const DataPaths&) {
         // The same NotOffered filter as the unknown-command message, so `complete` itself is not
         // offered.
         for (const Command* c : commands())
             if (!(c->takes & Takes::NotOffered)) std::cout << c->name << '\n';
     }},
    {"set",
     [](const DataPaths&) {
         print({"report-rate", "dpi", "button", "lighting", "colour", "led"});
     }},
    {"macro-commands",
     [](const DataPaths&) {
         print({"list", "show", "new", "delete", "loop", "import"});
     }},
    {"functions", [](const DataPaths&) { print(functionWords()); }},
    {"keys",
     [](const DataPaths&) {
         for (const KeyNameUsage& k : KeyNameTable()) std::cout << k.name << '\n';
     }},
    {"media", [](const DataPaths&) { print(mediaNames()); }},
    {"windows", [](const DataPaths&) { print(windowsNames()); }},
    {"modifiers", [](const DataPaths&) { print(modifierNames()); }},
    {"effects", [](const DataPaths&) { print(effectWords()); }},
    {"repeat", [](const DataPaths&) { print(repeatWords()); }},
    {"dpi-kinds", [](const DataPaths&) { print(dpiKindWords()); }},
    {"macros",
     [](const DataPaths& paths) {
         // A name with control characters is left out: raw it would reach the terminal through
         // the shell's menu, and escaped it would name no macro once the shell inserts it.
         QString error;
         // The error from reading record.ini is not printed. A name is printed only when printable
         // leaves it unchanged.
         for (const QString& name : macroNames(paths, userLanguage(), &error))
             if (const std::string word = name.toStdString(); printable(name) == word)
                 std::cout << word << '\n';
     }},
    {"profile-commands",
     [](const DataPaths&) {
         print({"list", "save", "switch", "rename", "delete", "apps"});
     }},
    {"profiles",
     [](const DataPaths& paths) {
         for (const NamedProfile& p : listProfiles(paths))
             std::cout << p.name.toStdString() << '\n';
     }},
};

Exit runComplete(Context& context) {
    const std::string& list = context.options.words[0];
    for (const WordList& l : kLists) {
        if (l.name != list) continue;
        l.print(context.paths);
        // Flushed before returning, so the shell gets every word even when the program ends right
        // after.
        std::cout << std::flush;
        return Exit::Done;
    }
    std::string known;
    // The names are joined with ", " and the last one with " and ": three lists a, b, c give "a, b
    // and c".
    for (size_t i = 0; i < std::size(kLists); ++i)
        known += (i == 0                       ? ""
                  : i + 1 == std::size(kLists) ? " and "
                                               : ", ") +
                 std::string(kLists[i].name);
    return usageError("complete knows " + known);
}

std::string checkComplete(const Options& options) {
    // Checked before the command runs; zero or two words both give the same line.
    return options.words.size() == 1 ? std::string() : "complete takes one list name";
}

}  // namespace

extern const Command completeCommand{
    "complete",
    "  complete LIST    the words shell completion offers, one a line: commands, set,\n"
    "                   functions, keys, media, windows, modifiers, effects, repeat,\n"
    "                   dpi-kinds, macros (those of record.ini), profile-commands,\n"
    "                   profiles (the named profiles)\n",
    Takes::Words | Takes::NoMouse | Takes::NotOffered, checkComplete, runComplete};

}  // namespace rx::ctl
