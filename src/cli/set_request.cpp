/*
 * Turns the words of `set` into an edit of the saved profile record and its button captions.
 * parseSet separates positional words from the valued options and --apply. needsSensorType,
 * needsMacroNames and sensorOption tell the caller what to put into the SetTarget before applySet
 * runs. applySet hands the work to Editor, which dispatches on the first word and edits private
 * copies. The copies are written back to the target only when the subcommand and the final Left
 * Click check both pass, so a refusal leaves the target untouched. Errors come back as a message;
 * an empty string means the edit was applied.
 */
#include "cli/set_request.h"

#include <charconv>
#include <map>

#include "profile/button_captions.h"
#include "profile/dpi_tables.h"
#include "profile/function_names.h"
#include "profile/key_choice.h"
#include "profile/key_codes.h"
#include "profile/validators.h"

namespace rx::ctl {

namespace {

// Only buttons 1 to 7 can be set here, whatever the record's slot counts are.
constexpr int kPageButtons = 7;  // the key settings page's buttons 1-7
constexpr int kLoopColours = ProfileRecord::kLoopColourCount;
// The LED options hold four bits for each of the four DPI stages.
constexpr int kLedStages = 4;
constexpr int kLedBits = 4;
// Fire key popup ranges and defaults.
constexpr int kFireSpeedDefault = 32;
// --times accepts 0 to 255 and defaults to 1. The speed limits are kFireSpeedMin and
// kFireSpeedMax, and its default is 32.
constexpr int kFireTimesMax = 255, kFireTimesDefault = 1;

// The whole text must be a decimal integer within [lo, hi]. Trailing characters, as in "3x", fail
// the end check. A leading "+" or a space fails from_chars. A value too large for int gives an
// error code and is refused. For example, "0" with lo 1 yields nullopt.
std::optional<int> number(std::string_view text, int lo, int hi) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

std::string modeName(Mode m) {
    // Every mode other than B is named "Mode A".
    return m == Mode::B ? "Mode B" : "Mode A";
}

// An edit of copies, so that a refusal leaves the caller's record and captions untouched.
class Editor {
  public:
    Editor(const SetRequest& request, SetTarget& target)
        : req_(request), t_(target), record_(target.record), captions_(target.captions) {}

    // The order matters. Misplaced options are refused before any edit, the subcommand edits only
    // the copies, and the Left Click check compares the copies with the target. Only after all of
    // that is the target overwritten.
    std::string run() {
        const auto& w = req_.words;
        if (w.empty())
            return "set needs what to set: 'report-rate', 'dpi', 'button', 'lighting', "
                   "'colour' or 'led'";
        const std::string what = w[0];
        std::string error = checkOptions(what);
        if (error.empty()) {
            if (what == "report-rate")
                error = reportRate();
            else if (what == "dpi")
                error = dpi();
            else if (what == "button")
                error = button();
            else if (what == "lighting")
                error = lighting();
            else if (what == "colour" || what == "color")
                error = colour();
            else if (what == "led")
                error = led();
            else
                error = "cannot set '" + what +
                        "'; accepted: 'report-rate', 'dpi', 'button', 'lighting', 'colour' or "
                        "'led'";
        }
        // The Left Click check runs only when the subcommand succeeded.
        if (error.empty()) error = leftClickKept();
        if (!error.empty()) return error;
        // This is reached only with an empty error, so every refusal returns above without
        // touching the target.
        t_.record = record_;
        t_.captions = captions_;
        return {};
    }

  private:
    std::string checkOptions(const std::string& what) const {
        // A function type is looked up only for "set button K FUNCTION". With an unknown function
        // word, type is empty, so --speed or --repeat is refused here before button() reports the
        // unknown function.
        const auto type = what == "button" && req_.words.size() > 2
                              ? findWord(functionWords(), req_.words[2])
                              : std::nullopt;
        const bool fire = type == int(FunctionType::FireKey);
        const bool macro = type == int(FunctionType::MacroKey);
        if (req_.mode && what != "button") return "--mode goes with set button";
        if ((req_.speed || req_.times) && !fire) return "--speed and --times go with fire-key";
        if (req_.repeat && !macro) return "--repeat goes with macro";
        if ((req_.level || req_.sensor) && what != "dpi")
            return "--level and --sensor go with set dpi";
        return {};
    }

    // Shift goes to both modes, so a pick the guard let through can still take the other
    // mode's only "Left Click".
    std::string leftClickKept() const {
        // Compares the untouched target record with the edited copy and gives the mode that had a
        // Left Click before the edit but has none after.
        const auto lost = LeftClickLost(t_.record, record_);
        if (!lost) return {};
        return "this would leave " + modeName(*lost) +
               " without a Left Click on any button: Left key must be selected!";
    }

    std::string wordCount(size_t lo, size_t hi, const char* syntax) const {
        // The count includes the subcommand word itself, so "report-rate 500" is two words.
        const size_t n = req_.words.size();
        if (n < lo || n > hi) return std::string("usage: set ") + syntax;
        return {};
    }

    std::string reportRate() {
        if (auto e = wordCount(2, 2, "report-rate 125|250|500|1000"); !e.empty()) return e;
        static const std::map<std::string, uint8_t> codes = {
            {"125", 8}, {"250", 4}, {"500", 2}, {"1000", 1}};
        const auto it = codes.find(req_.words[1]);
        if (it == codes.end())
            return "report rate '" + req_.words[1] +
                   "' is not offered; accepted: 125, 250, 500 "
                   "or 1000";
        record_.setReportRate(it->second);
        return {};
    }

    // Joins the sensor's DPI texts with ", " and puts " or " before the last one: three levels
    // give "a, b or c". One level gives just that text, and no table gives an empty string.
    std::string dpiValuesAccepted() const {
        std::string text;
        const int count = DpiLevelCount(t_.sensorType);
        for (int i = 0; i < count; ++i) {
            if (i > 0) text += i + 1 == count ? " or " : ", ";
            text += DpiLevelText(t_.sensorType, i);
        }
        return text;
    }

    std::string dpi() {
        if (auto e = wordCount(2, 3, "dpi N VALUE | dpi N --level L | dpi N on|off"); !e.empty())
            return e;
        const auto stage = number(req_.words[1], 1, ProfileRecord::kDpiStages);
        if (!stage) return "DPI stage '" + req_.words[1] + "' does not exist; accepted: 1 to 4";
        const int s = *stage - 1;
        const int count = DpiLevelCount(t_.sensorType);
        // A sensor without a table refuses every dpi form, including on and off, because this
        // check comes before those branches.
        if (count == 0) return "sensor type " + std::to_string(t_.sensorType) + " has no DPI table";
        if (req_.level) {
            // With --level, the only words allowed are "dpi" and the stage.
            if (req_.words.size() != 2) return "set dpi N --level L takes no value besides L";
            const auto level = number(*req_.level, 1, count);
            if (!level)
                return "DPI level '" + *req_.level + "' is not offered on sensor type " +
                       std::to_string(t_.sensorType) + "; accepted: 1 to " + std::to_string(count);
            // The level given on the command line counts from 1, while the record's levels count
            // from 0.
            SelectDpiLevel(record_, s, *level - 1, t_.sensorType);
            return {};
        }
        if (req_.words.size() != 3)
            return "usage: set dpi N VALUE | dpi N --level L | dpi N on|off";
        const std::string& v = req_.words[2];
        if (v == "on" || v == "off") {
            const bool wanted = v == "on";
            // Asking for the state the stage already has succeeds without a call.
            // ToggleStageEnabled is used only for a real change, and it refuses to disable the
            // last enabled stage.
            if (record_.stageEnabled(s) == wanted) return {};
            if (!ToggleStageEnabled(record_, s))
                return "DPI stage " + req_.words[1] +
                       " is the last enabled stage; at least one stays enabled";
            return {};
        }
        for (int i = 0; i < count; ++i) {
            // The value must match the table text exactly, the same text that show prints.
            if (DpiLevelText(t_.sensorType, i) == v) {
                SelectDpiLevel(record_, s, i, t_.sensorType);
                return {};
            }
        }
        return "DPI value '" + v + "' is not offered on sensor type " +
               std::to_string(t_.sensorType) + "; accepted: " + dpiValuesAccepted() + ", on or off";
    }

    std::string button() {
        const auto& w = req_.words;
        if (w.size() < 3) return "usage: set button K FUNCTION [ARGS] [--mode A|B]";
        const auto k = number(w[1], 1, kPageButtons);
        if (!k) return "button '" + w[1] + "' does not exist; accepted: 1 to 7";
        const int slot = *k - 1;
        // Without --mode, the button is set in the record's current mode. --mode accepts A or B in
        // either case.
        Mode mode = record_.currentMode();
        if (req_.mode) {
            if (*req_.mode == "A" || *req_.mode == "a")
                mode = Mode::A;
            else if (*req_.mode == "B" || *req_.mode == "b")
                mode = Mode::B;
            else
                return "mode '" + *req_.mode + "' does not exist; accepted: A or B";
        }
        const auto type = findWord(functionWords(), w[2]);
        if (!type)
            return "function '" + w[2] +
                   "' does not exist; accepted: " + acceptedList(functionWords());
        // args holds the words after the function name, and each function checks how many it
        // takes.
        const std::vector<std::string> args(w.begin() + 3, w.end());
        // The page does not open the list of the mode's only "Left Click" button.
        if (IsOnlyLeftClick(record_, mode, slot))
            return "button " + w[1] + " is the only Left Click of " + modeName(mode) +
                   ": Left key must be selected!";
        const auto ft = static_cast<FunctionType>(*type);
        QString caption;
        ChoiceResult result = ChoiceResult::Unchanged;
        // Shared by the functions that take no argument; any extra word is refused and named.
        auto noArgs = [&]() -> std::string {
            if (args.empty()) return {};
            return "'" + w[2] + "' takes no value; '" + args[0] + "' is too many";
        };
        switch (ft) {
            case FunctionType::DpiSwitch: {
                const auto kind =
                    args.size() == 1 ? findWord(dpiKindWords(), args[0]) : std::optional<int>();
                if (!kind) return "dpi takes one of " + acceptedList(dpiKindWords());
                // Kind words are indexed from 0 and stored kinds from 1, so the second kind word
                // becomes kind 2.
                result = ChooseDpiSwitch(record_, mode, slot, DpiSwitchKind(*kind + 1));
                caption = dpiSwitchCaption(*kind + 1);
                break;
            }
            case FunctionType::Windows:
            case FunctionType::Multimedia: {
                const bool windows = ft == FunctionType::Windows;
                const auto list = windows ? windowsNames() : mediaNames();
                const auto index = args.size() == 1 ? findWord(list, args[0]) : std::nullopt;
                if (!index)
                    return w[2] + " takes one of " + acceptedList(list) +
                           (args.size() == 1 ? "; not '" + args[0] + "'" : std::string());
                // The caption has the entry as the popup shows it in the user's language.
                const auto entries = windows ? WindowsEntryTexts() : MediaEntryTexts();
                // The same index picks both the entry text shown in the popup and the choice that
                // is stored.
                const QString picked = languageText(t_.texts.language(), entries[size_t(*index)]);
                result = windows ? ChooseWindows(record_, mode, slot, WindowsChoice{*index})
                                 : ChooseMultimedia(record_, mode, slot, MediaChoice{*index});
                caption = pickedCaption(t_.texts, ft, picked);
                break;
            }
            case FunctionType::FireKey: {
                const auto index = args.size() == 1 ? fireKeyIndex(args[0]) : std::nullopt;
                if (!index)
                    return "fire-key takes one key of the fire key list: " + fireKeysAccepted();
                // Speed and times keep their defaults unless --speed or --times is given; each one
                // is range-checked on its own.
                FireKeyChoice choice{*index, kFireSpeedDefault, kFireTimesDefault};
                if (req_.speed) {
                    const auto s = number(*req_.speed, kFireSpeedMin, kFireSpeedMax);
                    if (!s)
                        return "--speed '" + *req_.speed + "' is out of range; accepted: 5 to 255";
                    choice.speed = uint8_t(*s);
                }
                if (req_.times) {
                    const auto n = number(*req_.times, 0, kFireTimesMax);
                    if (!n)
                        return "--times '" + *req_.times + "' is out of range; accepted: 0 to 255";
                    choice.times = uint8_t(*n);
                }
                result = ChooseFireKey(record_, mode, slot, choice);
                caption = pickedCaption(t_.texts, ft, q(FireKeyName(*index)));
                break;
            }
            case FunctionType::SingleKey: {
                const auto name = args.size() == 1 ? keyName(args[0]) : std::nullopt;
                if (!name) return "single-key takes one key name: " + keyNamesAccepted();
                result = ChooseSingleKey(record_, mode, slot, SingleKeyChoice{q(*name)});
                caption = pickedCaption(t_.texts, ft, q(*name));
                break;
            }
            case FunctionType::ComboKey: {
                ComboKeyChoice choice;
                // If the first argument matches a modifier name, it is the modifier and the keys
                // start at next = 1. So "ctrl a b" gives one modifier and two keys, and "a" gives
                // one key. With no arguments at all, next stays 0 and keys is 0, which is refused.
                size_t next = 0;
                if (!args.empty()) {
                    if (const auto m = findWord(modifierNames(), args[0])) {
                        choice.modifierName = q(modifierNames()[size_t(*m)]);
                        next = 1;
                    }
                }
                const size_t keys = args.size() - next;
                if (keys < 1 || keys > 2)
                    return "usage: set button K combo-key [MODIFIER] KEY [KEY2]; modifiers: " +
                           acceptedList(modifierNames());
                // For a single key, names[1] stays empty, so the second key name is not set.
                std::optional<std::string> names[2];
                for (size_t i = 0; i < keys; ++i) {
                    names[i] = keyName(args[next + i]);
                    if (!names[i])
                        return "combo-key: key '" + args[next + i] +
                               "' does not exist; accepted: " + keyNamesAccepted();
                }
                choice.firstKeyName = q(*names[0]);
                if (names[1]) choice.secondKeyName = q(*names[1]);
                result = ChooseComboKey(record_, mode, slot, choice);
                caption = comboCaption(t_.texts, choice);
                break;
            }
            case FunctionType::MacroKey: {
                if (args.size() != 1) return "usage: set button K macro NAME [--repeat MODE]";
                // The macro's position in record.ini's list becomes its stored macro number, so
                // the third name is stored as 2 and shown as macro 3.
                const int index = t_.macroNames.indexOf(q(args[0]));
                if (index < 0) {
                    std::vector<std::string> names;
                    for (const QString& n : t_.macroNames) names.push_back(n.toStdString());
                    std::vector<std::string_view> views(names.begin(), names.end());
                    return "macro '" + args[0] + "' is not in record.ini; accepted: " +
                           (views.empty() ? std::string("none, record.ini holds no macro")
                                          : acceptedList(views));
                }
                // A name that import would refuse is not bound either: it would become the
                // button's name.
                if (CheckMacroNameForm(t_.macroNames[index]) != MacroNameProblem::None)
                    return "macro '" + args[0] +
                           "' has a name that record.ini cannot keep (1 to 31 characters, no "
                           "control character), so it is not bound to a button";
                // The repeat mode defaults to 1. A word from --repeat is stored as its index + 1.
                MacroKeyChoice choice{uint8_t(index), 1};
                if (req_.repeat) {
                    const auto r = findWord(repeatWords(), *req_.repeat);
                    if (!r)
                        return "--repeat '" + *req_.repeat +
                               "' does not exist; accepted: " + acceptedList(repeatWords());
                    choice.repeatMode = uint8_t(*r + 1);
                }
                result = ChooseMacroKey(record_, mode, slot, choice);
                caption = pickedCaption(t_.texts, ft, t_.macroNames[index]);
                break;
            }
            case FunctionType::Shift: {
                if (auto e = noArgs(); !e.empty()) return e;
                // Unchanged is fine when this button already holds Shift. If another used slot of
                // the mode holds Shift, the request is refused and that button is named.
                result = ChooseFunction(record_, mode, slot, *type);
                if (result == ChoiceResult::Unchanged) {
                    if (record_.functionType(mode, slot) == *type) return {};
                    for (int s = 0; s < ProfileRecord::kUsedSlots; ++s)
                        if (record_.functionType(mode, s) == *type)
                            return "button " + std::to_string(s + 1) + " holds Shift in " +
                                   modeName(mode) + " already; one button of a mode holds Shift";
                }
                caption = functionEntryText(t_.texts, *type);
                break;
            }
            default:
                if (auto e = noArgs(); !e.empty()) return e;
                result = ChooseFunction(record_, mode, slot, *type);
                caption = functionEntryText(t_.texts, *type);
                break;
        }
        // Every branch that gets here has filled in result and caption. The caption is kept only
        // in captions_, which run writes back.
        storeCaption(captions_, mode, slot, result, caption);
        return {};
    }

    std::string lighting() {
        const auto& w = req_.words;
        if (auto e = wordCount(2, 3, "lighting off|standard|respiration|neon [PARAMETER]");
            !e.empty())
            return e;
        // The mode's position in the list of effect words is the effect mode number that is
        // stored.
        const auto mode = findWord(effectWords(), w[1]);
        if (!mode)
            return "lighting mode '" + w[1] +
                   "' does not exist; accepted: " + acceptedList(effectWords());
        if (w.size() == 3) {
            // The parameter is matched against the mode's own parameter texts, and its index is
            // stored. A mode with none, such as off, refuses any parameter. Without a third word,
            // the stored parameter is left as it was.
            const int count = effectParameterCount(*mode);
            std::vector<std::string> texts;
            for (int i = 0; i < count; ++i)
                texts.push_back(effectParameterText(*mode, i).toStdString());
            std::vector<std::string_view> views(texts.begin(), texts.end());
            const auto index = findWord(views, w[2]);
            if (!index)
                return count == 0 ? "lighting off takes no parameter"
                                  : "parameter '" + w[2] + "' is not offered for " + w[1] +
                                        "; accepted: " + acceptedList(views);
            record_.setEffectParam(*mode, uint8_t(*index));
        }
        record_.setEffectMode(uint8_t(*mode));
        return {};
    }

    std::string colour() {
        const auto& w = req_.words;
        constexpr const char* kSyntax = "colour N '#rrggbb' [on|off] | colour N on|off";
        if (auto e = wordCount(3, 4, kSyntax); !e.empty()) return e;
        const auto n = number(w[1], 1, kLoopColours);
        if (!n) return "loop colour '" + w[1] + "' does not exist; accepted: 1 to 8";
        const int c = *n - 1;
        auto onOff = [](const std::string& s) -> std::optional<bool> {
            if (s == "on") return true;
            if (s == "off") return false;
            return std::nullopt;
        };
        // Three words ending in on or off only switch the colour. Any other third word is read as
        // a colour.
        if (w.size() == 3 && onOff(w[2])) {
            record_.setLoopColourEnabled(c, *onOff(w[2]));
            return {};
        }
        const std::string& hex = w[2];
        unsigned rgb = 0;
        // Only "#" followed by exactly six hex digits is accepted. "#ff8000" parses to 0xff8000,
        // and the shifts with uint8_t narrowing give red 0xff, green 0x80 and blue 0x00.
        const bool isHex = hex.size() == 7 && hex[0] == '#' &&
                           hex.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!isHex || std::from_chars(hex.data() + 1, hex.data() + 7, rgb, 16).ec != std::errc())
            return "colour '" + hex + "' is not a colour; accepted: '#rrggbb' (hex), on or off";
        std::optional<bool> enable;
        if (w.size() == 4) {
            enable = onOff(w[3]);
            if (!enable) return "after the colour comes on or off, not '" + w[3] + "'";
        }
        // The panel's swatch opens the colour chooser only for an enabled colour.
        if (!enable && !record_.loopColourEnabled(c))
            return "loop colour " + w[1] + " is disabled; add on to enable it with this colour";
        record_.setLoopColour(c, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
        if (enable) record_.setLoopColourEnabled(c, *enable);
        return {};
    }

    std::string led() {
        const auto& w = req_.words;
        if (auto e = wordCount(3, 3, "led STAGE BITS (BITS like 1,3, all or none)"); !e.empty())
            return e;
        const auto stage = number(w[1], 1, kLedStages);
        if (!stage) return "DPI stage '" + w[1] + "' does not exist; accepted: 1 to 4";
        // "all" sets every bit (0x0F) and "none" clears them all. Otherwise each comma-separated
        // part must be 1 to 4, so "1,3" gives 0x05. An empty part, as in "1,,3" or a trailing
        // comma, is refused, while a repeated bit changes nothing.
        uint8_t nibble = 0;
        if (w[2] == "all") {
            nibble = 0x0F;
        } else if (w[2] != "none") {
            size_t from = 0;
            while (true) {
                const size_t comma = w[2].find(',', from);
                const std::string part = w[2].substr(from, comma - from);
                const auto bit = number(part, 1, kLedBits);
                if (!bit)
                    return "LED bits '" + w[2] +
                           "' are not a list of 1 to 4 such as 1,3; accepted also: all or none";
                nibble |= uint8_t(1u << (*bit - 1));
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
        }
        // Stages 1 and 2 share the first byte, 3 and 4 the second; the odd stage has the low half.
        const int index = (*stage - 1) / 2;
        const int shift = ((*stage - 1) % 2) * 4;
        uint8_t bits = record_.ledOption(index);
        // For stage 2, index is 0 and shift is 4. With an old byte of 0x3A and nibble 0x05,
        // clearing the high half leaves 0x0A, and adding 0x50 gives 0x5A. The other stage's half
        // is kept as it was.
        bits = uint8_t((bits & ~(0x0F << shift)) | (nibble << shift));
        record_.setLedOption(index, bits);
        return {};
    }

    // These references must outlive the Editor; applySet keeps it alive only for the length of one
    // call.
    const SetRequest& req_;
    SetTarget& t_;
    ProfileRecord record_;
    ButtonCaptions captions_;
};

}  // namespace

// Options may stand anywhere among the words, written either as "--name value" or as
// "--name=value". A repeated option keeps the last value. The word after a bare option is taken as
// its value even if it starts with "--". "--apply" takes no value, and "--apply=x" is refused as
// an unknown option.
std::optional<SetRequest> parseSet(const std::vector<std::string>& args, std::string& error) {
    SetRequest r;
    const std::pair<const char*, std::optional<std::string> SetRequest::*> valued[] = {
        {"--mode", &SetRequest::mode},   {"--speed", &SetRequest::speed},
        {"--times", &SetRequest::times}, {"--repeat", &SetRequest::repeat},
        {"--level", &SetRequest::level}, {"--sensor", &SetRequest::sensor},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--apply") {
            r.apply = true;
            continue;
        }
        bool taken = false;
        for (const auto& [name, member] : valued) {
            const std::string prefix = std::string(name) + "=";
            if (a == name) {
                if (i + 1 >= args.size()) {
                    error = std::string(name) + " needs a value";
                    return std::nullopt;
                }
                r.*member = args[++i];
                taken = true;
            } else if (a.starts_with(prefix)) {
                // "--mode=" sets the option to an empty string, which the later checks then
                // refuse.
                r.*member = a.substr(prefix.size());
                taken = true;
            }
            if (taken) break;
        }
        if (taken) continue;
        // A lone "-" or a negative number is a value, anything else with "--" an option.
        if (a.starts_with("--")) {
            error = "unknown option " + a + " of set";
            return std::nullopt;
        }
        r.words.push_back(a);
    }
    return r;
}

// Tells the caller to fill target.sensorType before applySet, because only the dpi subcommand
// reads it.
bool needsSensorType(const SetRequest& request) {
    return !request.words.empty() && request.words[0] == "dpi";
}

// Tells the caller to fill target.macroNames before applySet, only for "set button K macro ...".
bool needsMacroNames(const SetRequest& request) {
    return request.words.size() > 2 && request.words[0] == "button" &&
           findWord(functionWords(), request.words[2]) == int(FunctionType::MacroKey);
}

std::optional<int> sensorOption(const SetRequest& request, std::string& error) {
    // With no --sensor, type 0 is used. A value outside 0 to 3 sets error and returns nullopt.
    if (!request.sensor) return 0;
    const auto t = number(*request.sensor, 0, 3);
    if (!t) error = "--sensor '" + *request.sensor + "' is not a sensor type; accepted: 0 to 3";
    return t;
}

// An empty result means the edit was made and written into target.
std::string applySet(const SetRequest& request, SetTarget& target) {
    return Editor(request, target).run();
}

}  // namespace rx::ctl
