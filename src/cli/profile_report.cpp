/*
 * Builds a plain-text account of a data folder's saved profile for the command line.
 * describeProfile loads config.bin through LoadConfig and stops after its status line unless the
 * load status is Loaded. Otherwise it goes on to print the report rate, the current mode, the DPI
 * stages, lighting, loop colours, LED option bytes, each mode's buttons with their parameters and
 * str.ini captions, and then record.ini's macros with their events. When str.ini or record.ini
 * cannot be read, the report is not stopped: the error goes into report.unreadable and the text
 * carries on with whatever was read.
 */
#include "cli/profile_report.h"

#include <QFile>
#include <cstdio>

#include "cli/macro_events.h"
#include "macros/macro_codec.h"
#include "macros/macro_store.h"
#include "profile/config_file.h"
#include "profile/dpi_tables.h"
#include "profile/function_list.h"
#include "profile/function_names.h"
#include "profile/ini_file.h"
#include "profile/key_codes.h"
#include "profile/str_ini.h"
#include "profile/ui_texts.h"

namespace rx {

namespace {

// As long as the text needs: names of any length print whole, each on its own line.
std::string format(const char* fmt, auto... args) {
    // The first call only measures the text. A result of zero or less, meaning empty text or an
    // encoding error, gives an empty string. The second call is given size() + 1 because snprintf
    // also writes the closing NUL, which lands on the string's own terminator.
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    std::snprintf(out.data(), out.size() + 1, fmt, args...);
    return out;
}

// The code divides 1000 Hz, so the rate is 1000 / code; code 4 gives 250 Hz. Any other code is
// printed with its number rather than refused.
std::string reportRateText(uint8_t code) {
    switch (code) {
        case 1:
            return "1000 Hz";
        case 2:
            return "500 Hz";
        case 4:
            return "250 Hz";
        case 8:
            return "125 Hz";
    }
    return format("unknown (code %u)", code);
}

// Returns the text that goes in parentheses after the function name. An empty result, as for every
// type without a case here, tells the caller to leave the parentheses out.
std::string parameters(const ProfileRecord& r, Mode mode, int slot) {
    switch (static_cast<FunctionType>(r.functionType(mode, slot))) {
        case FunctionType::DpiSwitch: {
            static const char* const kinds[] = {"DPI +", "DPI -", "DPI Loop"};
            const uint8_t kind = r.dpiSwitchKind(mode, slot);
            // Stored kinds run from 1 to 3 and index the table at kind - 1, so kind 2 gives "DPI
            // -". Any other byte is shown as its number.
            return kind >= 1 && kind <= 3 ? kinds[kind - 1] : format("kind %u", kind);
        }
        case FunctionType::Windows:
            // The usage is printed high byte first, so high 0x01 and low 0x83 show as 0x0183.
            return format("item %u, usage 0x%02x%02x", r.windowsIndex(mode, slot),
                          r.windowsUsageHigh(mode, slot), r.windowsUsageLow(mode, slot));
        case FunctionType::Multimedia:
            return format("item %u, usage 0x%02x", r.mediaIndex(mode, slot),
                          r.mediaUsage(mode, slot));
        case FunctionType::FireKey:
            // Names are wrapped in std::string only to get a NUL-terminated c_str() for %s.
            return format("%s, speed %u, times %u",
                          std::string(FireKeyName(r.fireIndex(mode, slot))).c_str(),
                          r.fireSpeed(mode, slot), r.fireTimes(mode, slot));
        case FunctionType::SingleKey:
            return std::string(KeyNameFromUsage(r.singleKeyUsage(mode, slot)));
        case FunctionType::ComboKey:
            return format("modifier 0x%02x + %s + %s", r.comboModifier(mode, slot),
                          std::string(KeyNameFromUsage(r.comboKey1(mode, slot))).c_str(),
                          std::string(KeyNameFromUsage(r.comboKey2(mode, slot))).c_str());
        case FunctionType::MacroKey:
            // Macro number and repeat mode are stored counting from 0 and shown counting from 1.
            return format("macro %u, repeat mode %u", r.macroNumber(mode, slot) + 1,
                          r.macroRepeat(mode, slot) + 1);
        default:
            return {};
    }
}

}  // namespace

ProfileReport describeProfile(const DataPaths& paths, int sensorType, Language language,
                              Messages& messages) {
    const UiTexts texts(language);
    ProfileReport report;
    std::string& out = report.text;
    out = "data folder: " + paths.folder().toStdString() + "\n";
    if (paths.installed()) out += "installed files: " + paths.shared().toStdString() + "\n";

    ProfileState state;
    // Only Loaded goes on to describe the record. Every other status returns early, and the caller
    // tells those cases apart through report.config.
    report.config = LoadConfig(paths.folder(), state, messages);
    switch (report.config) {
        case LoadStatus::Loaded:
            out += format("config.bin: first-run flag %u\n", state.firstRunFlag);
            break;
        case LoadStatus::Missing:
            out += "config.bin: missing\n";
            return report;
        case LoadStatus::Replaced:
            // What it held is gone; the factory profile now in its place is not the user's.
            out +=
                "config.bin: unusable, kept aside; a factory config.bin was saved in its place\n";
            return report;
        case LoadStatus::Ignored:
            out += "config.bin: unusable and left in place\n";
            return report;
    }
    const ProfileRecord& r = state.record;

    out += "report rate: " + reportRateText(r.reportRate()) + "\n";
    out += format("current mode: %s\n", r.currentMode() == Mode::A ? "A" : "B");
    out += format("DPI stages (sensor type %d):\n", sensorType);
    for (int s = 0; s < ProfileRecord::kDpiStages; ++s) {
        // A level that is not in the sensor's table gives empty text, which is printed as "?".
        const std::string dpi(DpiLevelText(sensorType, r.dpiLevel(s)));
        // Levels count from 1, as set dpi --level and show --json count them.
        out += format("  stage %d: %s (level %d)%s\n", s + 1, dpi.empty() ? "?" : dpi.c_str(),
                      r.dpiLevel(s) + 1, r.stageEnabled(s) ? "" : ", disabled");
    }

    const int effect = r.effectMode();
    out += "lighting: " + effectModeName(texts, effect).toStdString();
    // Only effect modes 1 to 3 carry a parameter; the other modes print just their name.
    if (effect >= 1 && effect <= 3)
        out += ", " + effectParameterText(effect, r.effectParam(effect)).toStdString();
    out += "\n  loop colours:";
    for (int c = 0; c < ProfileRecord::kLoopColourCount; ++c) {
        const auto rgb = r.loopColour(c);
        // A disabled colour gets a leading "-", for example " -#ff0000".
        out +=
            format(" %s#%02x%02x%02x", r.loopColourEnabled(c) ? "" : "-", rgb[0], rgb[1], rgb[2]);
    }
    out += format("\n  LED options: %02x %02x %02x %02x\n", r.ledOption(0), r.ledOption(1),
                  r.ledOption(2), r.ledOption(3));

    const StrIni strIni(paths.strIni(), language);
    QString error;
    const ButtonCaptions captions = strIni.readCaptions(&error);
    // A caption read error does not stop the report; the buttons below are still listed from
    // whatever captions were returned.
    if (!error.isEmpty()) report.unreadable.push_back(error.toStdString());
    out += "button names: " + strIni.path().toStdString() + " [" + strIni.section().toStdString() +
           "]\n";
    for (Mode mode : {Mode::A, Mode::B}) {
        out += format("Mode %s buttons:\n", mode == Mode::A ? "A" : "B");
        const auto& names = mode == Mode::A ? captions.modeA : captions.modeB;
        for (int slot = 0; slot < ProfileRecord::kSlots; ++slot) {
            const int type = r.functionType(mode, slot);
            const int entry = functionTypeTextEntry(type);
            std::string line = format("  button %2d: ", slot + 1) +
                               (entry ? texts.text(entry) : format("type %d", type));
            const std::string p = parameters(r, mode, slot);
            if (!p.empty()) line += " (" + p + ")";
            // A caption is appended, in quotes, only when that slot has one.
            if (!names[slot].isEmpty()) line += " \"" + printable(names[slot]) + "\"";
            out += line + "\n";
        }
    }

    IniDocument macros;
    error.clear();
    // record.ini is read in the legacy encoding of the chosen language. On failure, the listing
    // goes on with whatever macros holds.
    if (!IniFile(paths.recordIni(), legacyEncodingFor(language)).load(&macros, &error))
        report.unreadable.push_back(error.toStdString());
    const QStringList sections = macros.sectionNames();
    out += "macros:" + std::string(sections.isEmpty() ? " none\n" : "\n");
    for (int k = 0; k < sections.size(); ++k) {
        const QStringList events = MacroStore::readEntries(macros, sections[k]);
        // Only the first kMacroCount sections get a number and a loop count from the record's
        // macro slots. Later sections are listed by name and marked as not sent to the mouse, but
        // their events are still printed.
        if (k < kMacroCount) {
            out += format("  %d ", k + 1) + printable(sections[k]) +
                   format(": loop count %u, ", macroLoopCount(r.macroSlot(k))) +
                   ctl::eventsText(events) + "\n";
        } else {
            out += "  (not sent to the mouse) " + printable(sections[k]) + "\n";
        }
        for (const QString& e : events) out += "      " + printable(e) + "\n";
    }
    return report;
}

}  // namespace rx
