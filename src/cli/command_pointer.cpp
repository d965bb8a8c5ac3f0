// `pointer`: the desktop's pointer settings that the advanced page edits, through the same
// backends and with the page's slider positions, for scripts and for desktops without a tray.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <iostream>
#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/json_output.h"
#include "platform/pointer_settings.h"

namespace rx::ctl {

namespace {

// When set through setPointerSettingsSource, desktopSettings builds from it in place of
// makeDesktopPointerSettings.
PointerSettingsSource pointerSource = nullptr;

std::unique_ptr<PointerSettings> desktopSettings() {
    return pointerSource ? pointerSource() : makeDesktopPointerSettings();
}

// The position of "1".."11", nothing for anything else.
std::optional<int> position(const std::string& word) {
    // At most two digits, so stoi can neither throw nor overflow: "07" gives 7, "011" fails on
    // size, and "0" or "12" fail the range check below.
    if (word.empty() || word.size() > 2 || word.find_first_not_of("0123456789") != word.npos)
        return std::nullopt;
    const int p = std::stoi(word);
    if (p < 1 || p > 11) return std::nullopt;
    return p;
}

// Returns the usage problem, or an empty string when the words are acceptable. runPointer relies
// on this having passed, so it reads w[1] and dereferences position(w[2]) without checking them.
std::string checkPointer(const Options& options) {
    const auto& w = options.words;
    if (w.empty()) return "pointer needs show or set";
    // --json is an option, not a word, so "show --json" still has exactly one word.
    if (w[0] == "show") return w.size() == 1 ? "" : "pointer show takes no words but --json";
    if (w[0] != "set") return "pointer takes show or set, not " + w[0];
    if (options.json) return "--json goes with pointer show";
    if (w.size() != 3) return "pointer set takes speed P, double-click P or precision on|off";
    if (w[1] == "speed" || w[1] == "double-click") {
        if (!position(w[2]))
            return "pointer set " + w[1] + " takes a slider position from 1 to 11, not " + w[2];
        return "";
    }
    if (w[1] == "precision") {
        if (w[2] != "on" && w[2] != "off") return "pointer set precision takes on or off";
        return "";
    }
    return "pointer set takes speed, double-click or precision, not " + w[1];
}

std::string desktop(const PointerSettings& settings) {
    const std::string name = settings.desktopName();
    return name.empty() ? "this desktop" : name;
}

// A setting the desktop lacks is refused with its name; nothing is written.
Exit refuse(const PointerSettings& settings, const std::string& what) {
    std::cerr << "rx240ctl: " << desktop(settings) << " has no " << what << " setting" << std::endl;
    return Exit::Failed;
}

// The text of one line of show. A setting the desktop lacks reads "not on <desktop>" even if a
// value came back; otherwise it is the value or "could not be read".
std::string text(const PointerSettings& settings, PointerSetting setting,
                 const std::optional<std::string>& value) {
    if (!settings.available(setting)) return "not on " + desktop(settings);
    return value ? *value : "could not be read";
}

// Reads the four settings once, then prints them either as a JSON object with null for every
// missing value, or as one labelled line each.
Exit show(PointerSettings& settings, bool json) {
    const auto speed = settings.mouseSpeed();
    const auto precision = settings.precision();
    const auto ms = settings.doubleClickMs();
    const auto lines = settings.scrollLines();
    if (json) {
        const auto number = [](std::optional<int> v) { return v ? QJsonValue(*v) : QJsonValue(); };
        QJsonObject o;
        const std::string name = settings.desktopName();
        o["desktop"] = name.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(name));
        // Each setting is given both as its slider position and as its raw value, e.g. "speed" and
        // "mouse-speed".
        o["speed"] = number(speed ? std::optional(speedPosition(*speed)) : std::nullopt);
        o["mouse-speed"] = number(speed);
        o["enhance-precision"] = precision ? QJsonValue(*precision) : QJsonValue();
        o["double-click"] = number(ms ? std::optional(doubleClickPosition(*ms)) : std::nullopt);
        o["double-click-ms"] = number(ms);
        // On the empty branch `lines` itself is empty, so the value is null just as for the
        // others.
        o["scroll-lines"] = number(lines ? std::optional(scrollLinesPosition(*lines)) : lines);
        o["scroll-one-screen"] = lines ? QJsonValue(*lines == kPageScroll) : QJsonValue();
        printJson(o);
        return Exit::Done;
    }
    const std::string name = settings.desktopName();
    std::cout << "desktop: " << (name.empty() ? "none (no pointer settings of ours)" : name)
              << '\n';
    // One optional is reused for every line and reset after each, so a setting that could not be
    // read never shows the previous line's text.
    std::optional<std::string> value;
    if (speed)
        value = std::to_string(speedPosition(*speed)) + " (speed " + std::to_string(*speed) +
                " of 1-20)";
    std::cout << "speed: " << text(settings, PointerSetting::MouseSpeed, value) << '\n';
    value.reset();
    if (precision) value = *precision ? "on" : "off";
    std::cout << "precision: " << text(settings, PointerSetting::Precision, value) << '\n';
    value.reset();
    if (ms) value = std::to_string(doubleClickPosition(*ms)) + " (" + std::to_string(*ms) + " ms)";
    std::cout << "double-click: " << text(settings, PointerSetting::DoubleClick, value) << '\n';
    value.reset();
    if (lines) value = *lines == kPageScroll ? "one screen" : std::to_string(*lines);
    std::cout << "scroll-lines: " << text(settings, PointerSetting::ScrollLines, value)
              << std::endl;
    return Exit::Done;
}

// Only runs after checkPointer accepted the words, so w[1] exists for set, and w[2] is a valid
// position for speed and double-click.
Exit runPointer(Context& context) {
    const auto& w = context.options.words;
    const std::unique_ptr<PointerSettings> settings = desktopSettings();
    if (w[0] == "show") return show(*settings, context.options.json);

    const std::string& what = w[1];
    bool ok = false;
    if (what == "speed") {
        if (!settings->available(PointerSetting::MouseSpeed)) return refuse(*settings, "speed");
        // As the page does: a speed already on that position stays as it is.
        const int p = *position(w[2]);
        const auto current = settings->mouseSpeed();
        // Short-circuit: when the current speed already maps to p, ok is true without any write.
        // When the read fails, the write is attempted.
        ok = (current && speedPosition(*current) == p) ||
             settings->setMouseSpeed(speedForPosition(p));
    } else if (what == "double-click") {
        if (!settings->available(PointerSetting::DoubleClick))
            return refuse(*settings, "double-click");
        const int p = *position(w[2]);
        const auto current = settings->doubleClickMs();
        // Same rule as speed: a value already on position p is kept and counts as success.
        ok = (current && doubleClickPosition(*current) == p) ||
             settings->setDoubleClickMs(doubleClickMsForPosition(p));
    } else {
        if (!settings->available(PointerSetting::Precision))
            return refuse(*settings, "pointer precision");
        ok = settings->setPrecision(w[2] == "on");
    }
    // A write the backend rejects is reported as a failure naming the desktop and the setting.
    if (!ok) {
        std::cerr << "rx240ctl: " << desktop(*settings) << " did not take the " << what
                  << " setting" << std::endl;
        return Exit::Failed;
    }
    return Exit::Done;
}

}  // namespace

void setPointerSettingsSource(PointerSettingsSource source) {
    pointerSource = source;
}

extern const Command pointerCommand{
    "pointer",
    "  pointer show [--json]\n"
    "                   the desktop's pointer settings as the advanced page shows them\n"
    "  pointer set speed P | double-click P | precision on|off\n"
    "                   change one of them on the desktop (P a slider position, 1-11)\n",
    Takes::Words | Takes::Json | Takes::NoMouse, checkPointer, runPointer};

}  // namespace rx::ctl
