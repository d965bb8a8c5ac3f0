// rx240ctl set, show --json and status --json, run as a script would run them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <vector>

#include "profile/button_captions.h"
#include "profile/config_file.h"
#include "profile/factory_profile.h"
#include "profile/folder_lock.h"
#include "profile/key_codes.h"
#include "profile/language.h"
#include "profile/str_ini.h"
#include "profile/ui_texts.h"
#include "support/ctl_run.h"
#include "support/data_folder.h"
#include "ui/dialogs/media_dialog.h"
#include "ui/dialogs/windows_dialog.h"

namespace {

using rx::Mode;
using rx::ProfileRecord;
using Edit = std::function<void(ProfileRecord&)>;

using rx::test::CtlRun;
using rx::test::rx240ctl;

using rx::test::readFile;

// The factory profile with slots 8-12 on "Key Off", so that button 1 holds the only "Left Click"
// of each mode.
ProfileRecord baseRecord() {
    // Type 15 is kOff in the constants below, written in both modes. A case that needs a second
    // Left Click adds one in its before edit, as "left click no longer the only one" does.
    ProfileRecord r = rx::factoryProfileRecord();
    for (Mode m : {Mode::A, Mode::B})
        for (int s = 7; s < ProfileRecord::kSlots; ++s) r.setFunctionType(m, s, 15);
    return r;
}

// A record with the sample names and macros.
struct DataFolder : rx::test::DataFolder {
    // config.bin is the record with a leading byte of 1. savedRecord skips that byte.
    // FirstSaveWritesTheFirstRunNames starts from 0 instead and checks that the first save turns
    // it into 1.
    explicit DataFolder(const ProfileRecord& record)
        : rx::test::DataFolder(rx::configFileBytes(record, 1), rx::test::kSampleStrIni,
                               rx::test::kSampleRecordIni) {}
    // Reads the English section of str.ini whatever locale the command ran under.
    // CaptionsUseTheUserLanguage reads the Chinese sections with StrIni directly.
    rx::ButtonCaptions captions() const {
        return rx::StrIni(file("str.ini"), rx::Language::English).readCaptions();
    }
    // Global options go before --data-dir and "set". The C.UTF-8 default makes the command treat
    // English as the user's language.
    CtlRun set(const QStringList& args, const QStringList& global = {},
               const QString& locale = "C.UTF-8") const {
        return rx240ctl(QStringList(global) << "--data-dir" << path() << "set" << args, locale);
    }
};

// Mirrors the sample str.ini's English names: slot 0 is Item1 "Fire!" and slot 8 is Item9 "Mine".
// The byte checks on str.ini in the first test expect exactly these.
rx::ButtonCaptions initialCaptions() {
    rx::ButtonCaptions c;
    c.modeA[0] = "Fire!";
    c.modeA[8] = "Mine";
    return c;
}

// One caption a case expects str.ini to hold after the command, by mode and 0-based slot.
struct Caption {
    Mode mode;
    int slot;
    const char* text;
};

// The Edit that changes nothing, for cases with no setup or no expected change.
void nothing(ProfileRecord&) {}

// Function types as the record stores them.
constexpr uint8_t kLeft = 0, kRight = 1, kMid = 2, kForward = 3, kBackward = 4, kTriple = 5,
                  kDpi = 6, kRgb = 7, kWindows = 8, kMedia = 9, kFire = 10, kSingle = 11,
                  kCombo = 12, kMacro = 13, kShift = 14, kOff = 15;

// Shift is stored in the same button's slot of both modes, so Shift on button 5 means slot 4 of A
// and of B.
void shiftOnButton5(ProfileRecord& r) {
    r.setFunctionType(Mode::A, 4, kShift);
    r.setFunctionType(Mode::B, 4, kShift);
}

// Each case builds a folder from baseRecord() plus its before edit and runs set. config.bin must
// then equal, byte for byte, the same record with only the expected edit applied, so a stray
// change anywhere in the record fails.
TEST(Rx240ctlSet, CommandsChangeTheRecordAndCaptionsAsThePagesDo) {
    struct Case {
        const char* what;
        Edit before;  // the saved profile, on top of baseRecord()
        // Buttons are numbered from 1 and land on slot number minus 1. Without --mode, the
        // record's current mode is used.
        QStringList args;
        // Options placed before set. With --virtual-mouse=3 the connected mouse's sensor table
        // wins over --sensor 1, so 2800 is taken as level 6 even though it is not among sensor 1's
        // listed values.
        QStringList global;
        Edit expected;  // the change the command makes
        // Only these slots are expected to get a new caption. An empty list also enables the
        // str.ini byte checks at the end of the loop.
        std::vector<Caption> captions;
    };
    // Report rates are stored as 1000 divided by the rate: 125 is 8, 500 is 2, 1000 is 1. A DPI
    // value is stored as its 0-based place in the sensor's table: 1250 comes fifth for sensor 0,
    // after 250, 500, 750 and 1000, so it is level 4. Likewise --level 12 is stored as 11.
    const Case cases[] = {
        {"report rate",
         nothing,
         {"report-rate", "125"},
         {},
         [](ProfileRecord& r) { r.setReportRate(8); },
         {}},
        {"report rate 500",
         nothing,
         {"report-rate", "500"},
         {},
         [](ProfileRecord& r) { r.setReportRate(2); },
         {}},
        {"report rate back to 1000",
         [](ProfileRecord& r) { r.setReportRate(4); },
         {"report-rate", "1000"},
         {},
         [](ProfileRecord& r) { r.setReportRate(1); },
         {}},
        // DPI values: the table of sensor type 0 by default, of --sensor without a mouse, of the
        // connected mouse with one.
        {"dpi value, sensor 0",
         nothing,
         {"dpi", "2", "1250"},
         {},
         [](ProfileRecord& r) { r.setDpiLevel(1, 4); },
         {}},
        {"dpi value, sensor 1",
         nothing,
         {"dpi", "3", "1600", "--sensor", "1"},
         {},
         [](ProfileRecord& r) { r.setDpiLevel(2, 4); },
         {}},
        {"dpi value, mouse's sensor 3",
         nothing,
         {"dpi", "1", "2800", "--sensor", "1"},
         {"--virtual-mouse=3"},
         [](ProfileRecord& r) { r.setDpiLevel(0, 6); },
         {}},
        {"dpi level 12 on sensor 0",
         nothing,
         {"dpi", "4", "--level", "12"},
         {},
         [](ProfileRecord& r) { r.setDpiLevel(3, 11); },
         {}},
        {"dpi stage off",
         nothing,
         {"dpi", "2", "off"},
         {},
         [](ProfileRecord& r) { r.setStageEnabled(1, false); },
         {}},
        {"dpi stage on",
         [](ProfileRecord& r) { r.setStageEnabled(3, false); },
         {"dpi", "4", "on"},
         {},
         [](ProfileRecord& r) { r.setStageEnabled(3, true); },
         {}},
        {"dpi stage off when flag 5 is still on",
         [](ProfileRecord& r) {
             // Stages 2 to 4 are off but flag 4 stays on, so turning stage 1 off still leaves a
             // flag set and is accepted. othersDisabled in the next test clears every flag from 1
             // up, and the same command is then refused as the last enabled stage.
             for (int s = 1; s < 4; ++s) r.setStageEnabled(s, false);
             r.setStageEnabled(4, true);
         },
         {"dpi", "1", "off"},
         {},
         [](ProfileRecord& r) { r.setStageEnabled(0, false); },
         {}},
        // The functions stored directly, in the current mode (A) or the one named.
        {"right-click",
         nothing,
         {"button", "3", "right-click"},
         {},
         [](ProfileRecord& r) { r.setFunctionType(Mode::A, 2, kRight); },
         {{Mode::A, 2, "Right Click"}}},
        {"mid-click in B",
         nothing,
         {"button", "2", "mid-click", "--mode", "B"},
         {},
         [](ProfileRecord& r) { r.setFunctionType(Mode::B, 1, kMid); },
         {{Mode::B, 1, "Mid Click"}}},
        {"forward",
         nothing,
         {"button", "5", "forward"},
         {},
         [](ProfileRecord& r) { r.setFunctionType(Mode::A, 4, kForward); },
         {{Mode::A, 4, "Forward"}}},
        {"backward in b",
         nothing,
         {"button", "4", "backward", "--mode=b"},
         {},
         [](ProfileRecord& r) { r.setFunctionType(Mode::B, 3, kBackward); },
         {{Mode::B, 3, "Backward"}}},
        {"triple-click",
         nothing,
         {"button", "6", "triple-click"},
         {},
         [](ProfileRecord& r) { r.setFunctionType(Mode::A, 5, kTriple); },
         {{Mode::A, 5, "Triple-click"}}},
        {"rgb",
         nothing,
         {"button", "2", "rgb"},
         {},
         [](ProfileRecord& r) { r.setFunctionType(Mode::A, 1, kRgb); },
         {{Mode::A, 1, "RGB On/Off"}}},
        {"off in B",
         nothing,
         {"button", "7", "off", "--mode", "B"},
         {},
         [](ProfileRecord& r) { r.setFunctionType(Mode::B, 6, kOff); },
         {{Mode::B, 6, "Key Off"}}},
        {"left-click on a second button",
         nothing,
         {"button", "2", "left-click"},
         {},
         [](ProfileRecord& r) { r.setFunctionType(Mode::A, 1, kLeft); },
         {{Mode::A, 1, "Left Click"}}},
        {"current mode B is the default",
         [](ProfileRecord& r) { r.setCurrentMode(Mode::B); },
         {"button", "2", "rgb"},
         {},
         [](ProfileRecord& r) { r.setFunctionType(Mode::B, 1, kRgb); },
         {{Mode::B, 1, "RGB On/Off"}}},
        // The guard lets button 1 go once another button clicks left.
        {"left click no longer the only one",
         [](ProfileRecord& r) { r.setFunctionType(Mode::A, 1, kLeft); },
         {"button", "1", "rgb"},
         {},
         [](ProfileRecord& r) { r.setFunctionType(Mode::A, 0, kRgb); },
         {{Mode::A, 0, "RGB On/Off"}}},
        {"dpi minus",
         nothing,
         {"button", "7", "dpi", "minus"},
         {},
         [](ProfileRecord& r) {
             // A DPI minus button is switch kind 2 and plus is 1. The factory's button 7, kept by
             // baseRecord, shows as "loop" in ShowJsonDescribesTheSavedProfile.
             r.setFunctionType(Mode::A, 6, kDpi);
             r.setDpiSwitchKind(Mode::A, 6, 2);
         },
         {{Mode::A, 6, "DPI -"}}},
        {"dpi plus in B",
         nothing,
         {"button", "3", "dpi", "plus", "--mode", "B"},
         {},
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::B, 2, kDpi);
             r.setDpiSwitchKind(Mode::B, 2, 1);
         },
         {{Mode::B, 2, "DPI +"}}},
        {"single key",
         nothing,
         {"button", "2", "single-key", "Space"},
         {},
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::A, 1, kSingle);
             // Keys are stored as USB HID keyboard usages; Space is 0x2C. Below, "f5" matches F5
             // (0x3E) in any case, and the caption uses the list's own spelling.
             r.setSingleKeyUsage(Mode::A, 1, 0x2C);
         },
         {{Mode::A, 1, "Single Key-Space"}}},
        {"single key, any case, in B",
         nothing,
         {"button", "4", "single-key", "f5", "--mode", "B"},
         {},
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::B, 3, kSingle);
             r.setSingleKeyUsage(Mode::B, 3, 0x3E);
         },
         {{Mode::B, 3, "Single Key-F5"}}},
        {"combo with modifier",
         nothing,
         {"button", "3", "combo-key", "Left Ctrl", "C"},
         {},
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::A, 2, kCombo);
             // Left Ctrl is modifier 0x01 and C is 0x06. Key 2 is cleared to 0 when only one key
             // follows the modifier.
             r.setComboModifier(Mode::A, 2, 0x01);
             r.setComboKey1(Mode::A, 2, 0x06);
             r.setComboKey2(Mode::A, 2, 0);
         },
         {{Mode::A, 2, "Combo Key-Left Ctrl+C"}}},
        {"combo of two keys in B",
         nothing,
         {"button", "5", "combo-key", "A", "B", "--mode", "B"},
         {},
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::B, 4, kCombo);
             // Without a modifier word, both names are keys and the modifier byte is 0.
             r.setComboModifier(Mode::B, 4, 0);
             r.setComboKey1(Mode::B, 4, 0x04);
             r.setComboKey2(Mode::B, 4, 0x05);
         },
         {{Mode::B, 4, "Combo Key-A+B"}}},
        {"fire key with the popup's defaults",
         nothing,
         {"button", "6", "fire-key", "C"},
         {},
         [](ProfileRecord& r) {
             // The fire index is the key's place in the fire key list (A 0, B 1, C 2) and is
             // stored beside its usage. Without options, speed 32 and times 1 are written, as the
             // popup's defaults.
             r.setFunctionType(Mode::A, 5, kFire);
             r.setFireIndex(Mode::A, 5, 2);
             r.setFireCode(Mode::A, 5, 0x06);
             r.setFireSpeed(Mode::A, 5, 32);
             r.setFireTimes(Mode::A, 5, 1);
         },
         {{Mode::A, 5, "Fire Key-C"}}},
        {"fire key with speed and times in B",
         nothing,
         {"button", "2", "fire-key", "B", "--speed", "255", "--times", "0", "--mode", "B"},
         {},
         [](ProfileRecord& r) {
             // 255 for speed and 0 for times are the accepted ends of their ranges. The next test
             // shows speed 4 and times 256 refused.
             r.setFunctionType(Mode::B, 1, kFire);
             r.setFireIndex(Mode::B, 1, 1);
             r.setFireCode(Mode::B, 1, 0x05);
             r.setFireSpeed(Mode::B, 1, 255);
             r.setFireTimes(Mode::B, 1, 0);
         },
         {{Mode::B, 1, "Fire Key-B"}}},
        {"function words in any case",
         nothing,
         {"button", "7", "Fire-Key", "a", "--times", "9"},
         {},
         [](ProfileRecord& r) {
             // No --speed is given and none is expected, so the slot's previous speed must survive
             // byte for byte while times becomes 9.
             r.setFunctionType(Mode::A, 6, kFire);
             r.setFireIndex(Mode::A, 6, 0);
             r.setFireCode(Mode::A, 6, 0x04);
             r.setFireTimes(Mode::A, 6, 9);
         },
         {{Mode::A, 6, "Fire Key-A"}}},
        {"media",
         nothing,
         {"button", "4", "media", "Vol+"},
         {},
         [](ProfileRecord& r) {
             // Vol+ is media list index 5 with consumer usage 0xE9, and both are written.
             // MediaAndWindowsNamesAreThePopupsEntries checks every entry the same way.
             r.setFunctionType(Mode::A, 3, kMedia);
             r.setMediaIndex(Mode::A, 3, 5);
             r.setMediaUsage(Mode::A, 3, 0xE9);
         },
         {{Mode::A, 3, "Multimedia-Vol+"}}},
        {"windows in B",
         nothing,
         {"button", "5", "windows", "calculator", "--mode", "B"},
         {},
         [](ProfileRecord& r) {
             // Calculator is Windows list index 2. Its 16-bit usage 0x0192 is split into a low
             // byte 0x92 and a high byte 0x01.
             r.setFunctionType(Mode::B, 4, kWindows);
             r.setWindowsIndex(Mode::B, 4, 2);
             r.setWindowsUsageLow(Mode::B, 4, 0x92);
             r.setWindowsUsageHigh(Mode::B, 4, 0x01);
         },
         {{Mode::B, 4, "Calculator"}}},
        {"macro by name, repeat count",
         nothing,
         {"button", "3", "macro", "Jump"},
         {},
         [](ProfileRecord& r) {
             // Macros are numbered by their order in record.ini: Jump 0, Long 1. Without --repeat
             // the repeat byte is 0; until-key is 1 and while-held is 2.
             r.setFunctionType(Mode::A, 2, kMacro);
             r.setMacroNumber(Mode::A, 2, 0);
             r.setMacroRepeat(Mode::A, 2, 0);
         },
         {{Mode::A, 2, "Macro Key-Jump"}}},
        {"macro while held in B",
         nothing,
         {"button", "2", "macro", "Long", "--repeat", "while-held", "--mode", "B"},
         {},
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::B, 1, kMacro);
             r.setMacroNumber(Mode::B, 1, 1);
             r.setMacroRepeat(Mode::B, 1, 2);
         },
         {{Mode::B, 1, "Macro Key-Long"}}},
        {"macro until a key",
         nothing,
         {"button", "6", "macro", "Long", "--repeat", "until-key"},
         {},
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::A, 5, kMacro);
             r.setMacroNumber(Mode::A, 5, 1);
             r.setMacroRepeat(Mode::A, 5, 1);
         },
         {{Mode::A, 5, "Macro Key-Long"}}},
        // Shift goes to both modes; what replaces it too.
        {"shift",
         nothing,
         {"button", "5", "shift"},
         {},
         shiftOnButton5,
         {{Mode::A, 4, "Shift"}, {Mode::B, 4, "Shift"}}},
        {"shift chosen in B",
         nothing,
         {"button", "3", "shift", "--mode", "B"},
         {},
         [](ProfileRecord& r) {
             // Choosing Shift while naming Mode B still writes slot 2 of both modes.
             r.setFunctionType(Mode::A, 2, kShift);
             r.setFunctionType(Mode::B, 2, kShift);
         },
         {{Mode::A, 2, "Shift"}, {Mode::B, 2, "Shift"}}},
        {"shift again on its own button",
         shiftOnButton5,
         {"button", "5", "shift"},
         {},
         nothing,
         {}},
        {"shift replaced from B",
         shiftOnButton5,
         {"button", "5", "forward", "--mode", "B"},
         {},
         [](ProfileRecord& r) {
             // Replacing Shift from Mode B rewrites Mode A's slot as well, and both captions
             // follow.
             r.setFunctionType(Mode::A, 4, kForward);
             r.setFunctionType(Mode::B, 4, kForward);
         },
         {{Mode::A, 4, "Forward"}, {Mode::B, 4, "Forward"}}},
        {"shift replaced by a single key",
         shiftOnButton5,
         {"button", "5", "single-key", "A"},
         {},
         [](ProfileRecord& r) {
             // Both modes' types change, but the key usage is expected only in Mode A's slot. Mode
             // B's key byte stays as the record had it.
             r.setSingleKeyUsage(Mode::A, 4, 0x04);
             r.setFunctionType(Mode::A, 4, kSingle);
             r.setFunctionType(Mode::B, 4, kSingle);
         },
         {{Mode::A, 4, "Single Key-A"}, {Mode::B, 4, "Single Key-A"}}},
        // Lighting.
        {"neon 10S",
         nothing,
         {"lighting", "neon", "10S"},
         {},
         [](ProfileRecord& r) {
             // Neon is effect 3 and "10S" is its parameter index 19. Each effect has its own
             // parameter, addressed by effect number.
             r.setEffectMode(3);
             r.setEffectParam(3, 19);
         },
         {}},
        {"standard 55%",
         nothing,
         {"lighting", "standard", "55%"},
         {},
         [](ProfileRecord& r) { r.setEffectParam(1, 5); },
         {}},
        {"respiration keeps its period",
         nothing,
         {"lighting", "respiration"},
         {},
         [](ProfileRecord& r) { r.setEffectMode(2); },
         {}},
        {"respiration 4s",
         nothing,
         {"lighting", "respiration", "4s"},
         {},
         [](ProfileRecord& r) {
             // With a period given, respiration (effect 2) stores "4s" as parameter 4. The case
             // without one changes only the effect mode and leaves that parameter as saved.
             r.setEffectMode(2);
             r.setEffectParam(2, 4);
         },
         {}},
        {"off", nothing, {"lighting", "off"}, {}, [](ProfileRecord& r) { r.setEffectMode(0); }, {}},
        // Loop colours.
        {"colour",
         nothing,
         {"colour", "3", "#12aB56"},
         {},
         [](ProfileRecord& r) { r.setLoopColour(2, 0x12, 0xAB, 0x56); },
         {}},
        {"colour off",
         nothing,
         {"colour", "8", "off"},
         {},
         [](ProfileRecord& r) { r.setLoopColourEnabled(7, false); },
         {}},
        {"colour on",
         [](ProfileRecord& r) { r.setLoopColourEnabled(4, false); },
         {"colour", "5", "on"},
         {},
         [](ProfileRecord& r) { r.setLoopColourEnabled(4, true); },
         {}},
        {"disabled colour set and enabled",
         [](ProfileRecord& r) { r.setLoopColourEnabled(3, false); },
         {"color", "4", "#000001", "on"},
         {},
         [](ProfileRecord& r) {
             // Colours are numbered from 1 and stored at index minus 1, and "color" is taken for
             // "colour". A disabled entry may get a value when "on" comes with it; the next test
             // refuses a bare value on a disabled entry.
             r.setLoopColour(3, 0, 0, 1);
             r.setLoopColourEnabled(3, true);
         },
         {}},
        {"colour set and disabled",
         nothing,
         {"colour", "1", "#ffffff", "off"},
         {},
         [](ProfileRecord& r) {
             // A value and "off" together write the colour and disable the entry.
             r.setLoopColour(0, 0xFF, 0xFF, 0xFF);
             r.setLoopColourEnabled(0, false);
         },
         {}},
        // LED bits: the other stage's half of the byte stays.
        {"led stage 3",
         [](ProfileRecord& r) { r.setLedOption(1, 0xA0); },
         {"led", "3", "1,4"},
         {},
         [](ProfileRecord& r) { r.setLedOption(1, 0xA9); },
         {}},
        {"led stage 2",
         [](ProfileRecord& r) { r.setLedOption(0, 0x05); },
         {"led", "2", "2,3"},
         {},
         [](ProfileRecord& r) { r.setLedOption(0, 0x65); },
         {}},
        {"led stage 4 all",
         nothing,
         {"led", "4", "all"},
         {},
         [](ProfileRecord& r) { r.setLedOption(1, 0xF0); },
         {}},
        {"led stage 1 none",
         [](ProfileRecord& r) { r.setLedOption(0, 0xFF); },
         {"led", "1", "none"},
         {},
         [](ProfileRecord& r) { r.setLedOption(0, 0xF0); },
         {}},
    };
    // The LED cases work on nibbles: option byte 0 holds stage 1 low and stage 2 high, and byte 1
    // holds stage 3 low and stage 4 high. "led 3 1,4" sets bits 0x01 and 0x08, so 0xA0 becomes
    // 0xA9. "led 2 2,3" puts 0x6 in the high nibble, so 0x05 becomes 0x65.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileRecord record = baseRecord();
        c.before(record);
        // A new folder per case, so no case sees another's saved files.
        DataFolder data(record);
        const CtlRun r = data.set(c.args, c.global);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Success prints nothing on stderr.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

        // Starts from the saved record, not baseRecord(), so the case's before edit is part of
        // what is expected.
        ProfileRecord expected = record;
        c.expected(expected);
        const QByteArray config = data.read("config.bin");
        const QByteArray want = rx::configFileBytes(expected, 1);
        // Sizes are asserted first because the three-iterator std::mismatch reads want for as long
        // as config runs.
        ASSERT_EQ(config.size(), want.size());
        const auto differs = std::mismatch(config.begin(), config.end(), want.begin()).first;
        // Reports the offset of the first differing byte, which points at the field written
        // wrongly.
        EXPECT_EQ(differs, config.end())
            << "config.bin differs at byte " << differs - config.begin();

        rx::ButtonCaptions captions = initialCaptions();
        // Overlays the case's expected captions on the sample names it started with.
        for (const Caption& k : c.captions) rx::captionsOf(captions, k.mode)[k.slot] = k.text;
        const rx::ButtonCaptions saved = data.captions();
        // What the page builds is saved; a name never given is the function's name, not empty.
        for (int slot = 0; slot < rx::kCaptionSlots; ++slot) {
            for (const auto* list : {&captions.modeA, &captions.modeB}) {
                const auto& savedList = list == &captions.modeA ? saved.modeA : saved.modeB;
                if (!(*list)[size_t(slot)].isEmpty()) {
                    EXPECT_EQ(savedList[size_t(slot)], (*list)[size_t(slot)]) << "slot " << slot;
                } else if (slot < 7) {
                    EXPECT_FALSE(savedList[size_t(slot)].isEmpty()) << "slot " << slot;
                }
            }
        }
        // The names of the user's language keep their bytes where nothing changed; the other
        // languages' sections follow the buttons' functions.
        if (c.captions.empty()) {
            // When no caption changes, the English section keeps its sample bytes and comes first,
            // and the [Skins] and both Chinese sections are still present.
            const QByteArray str = data.read("str.ini");
            EXPECT_TRUE(str.startsWith("[Setting-EN]\nItem1=Fire!\n")) << str.toStdString();
            EXPECT_TRUE(str.contains("Item9=Mine\n"));
            EXPECT_TRUE(str.contains("[Skins]\nPath=Carbon\n"));
            EXPECT_TRUE(str.contains("[Setting-CHS]") && str.contains("[Setting-CHT]"));
        }
    }
}

// Each refusal must exit with 2 and give one line containing the expected wording. It must print
// nothing on stdout and leave config.bin, str.ini and record.ini byte for byte as they were.
TEST(Rx240ctlSet, BadValuesSayWhatIsAcceptedAndWriteNothing) {
    struct Case {
        Edit before;
        QStringList args;
        const char* message;
    };
    // Leaves only flag 0, stage 1, enabled.
    auto othersDisabled = [](ProfileRecord& r) {
        for (int f = 1; f < ProfileRecord::kStageFlags; ++f) r.setStageEnabled(f, false);
    };
    // "button 1 rgb" is refused because baseRecord() leaves button 1 the only Left Click. In the
    // Shift cases, Shift on button 1 would also take slot 0 of the other mode, whose only Left
    // Click it is.
    const Case cases[] = {
        {nothing, {"report-rate", "300"}, "accepted: 125, 250, 500 or 1000"},
        {nothing, {"dpi", "5", "800"}, "accepted: 1 to 4"},
        {nothing, {"dpi", "1", "1600"}, "accepted: 250, 500, 750, 1000, 1250, 1500"},
        {nothing, {"dpi", "1", "1250", "--sensor", "1"}, "accepted: 600, 800, 1000, 1200, 1600"},
        {nothing, {"dpi", "1", "--level", "9", "--sensor", "2"}, "accepted: 1 to 8"},
        {nothing, {"dpi", "1", "--level", "0"}, "accepted: 1 to 12"},
        {nothing, {"dpi", "1", "800", "--sensor", "4"}, "accepted: 0 to 3"},
        {othersDisabled, {"dpi", "1", "off"}, "last enabled stage"},
        {nothing, {"button", "8", "rgb"}, "accepted: 1 to 7"},
        {nothing, {"button", "2", "jump"}, "accepted: 'left-click', 'right-click'"},
        {nothing, {"button", "1", "rgb"}, "Left key must be selected!"},
        {nothing, {"button", "1", "left-click", "--mode", "B"}, "Left key must be selected!"},
        // Shift goes to both modes: it may not take the only Left Click of the other one.
        {[](ProfileRecord& r) { r.setFunctionType(Mode::A, 1, kLeft); },
         {"button", "1", "shift"},
         "leave Mode B without a Left Click on any button: Left key must be selected!"},
        {[](ProfileRecord& r) { r.setFunctionType(Mode::B, 1, kLeft); },
         {"button", "1", "shift", "--mode", "B"},
         "leave Mode A without a Left Click on any button: Left key must be selected!"},
        {shiftOnButton5, {"button", "3", "shift"}, "button 5 holds Shift in Mode A"},
        {nothing, {"button", "2", "dpi", "up"}, "'plus', 'minus' or 'loop'"},
        {nothing, {"button", "2", "single-key", "Foo"}, "'Space'"},
        {nothing, {"button", "2", "combo-key", "Left Ctrl"}, "'Left Ctrl', 'Left Shift'"},
        {nothing, {"button", "2", "combo-key", "A", "B", "C"}, "[MODIFIER] KEY [KEY2]"},
        {nothing, {"button", "2", "combo-key", "Hyper", "A"}, "key 'Hyper' does not exist"},
        {nothing, {"button", "2", "fire-key", "A", "--speed", "4"}, "accepted: 5 to 255"},
        {nothing, {"button", "2", "fire-key", "A", "--times", "256"}, "accepted: 0 to 255"},
        {nothing, {"button", "2", "fire-key", "A", "--speed", "x"}, "accepted: 5 to 255"},
        {nothing, {"button", "2", "fire-key", "PrintScreen"}, "fire key list"},
        {nothing, {"button", "2", "media", "Louder"}, "'Vol+'"},
        {nothing, {"button", "2", "windows", "Paint"}, "'Calculator'"},
        {nothing, {"button", "2", "macro", "Nope"}, "accepted: 'Jump' or 'Long'"},
        {nothing, {"button", "2", "macro", "Jump", "--repeat", "forever"}, "'until-key'"},
        {nothing, {"button", "2", "rgb", "--mode", "C"}, "accepted: A or B"},
        {nothing, {"button", "2", "rgb", "x"}, "takes no value"},
        {nothing, {"button", "2", "rgb", "--speed", "5"}, "--speed and --times go with fire-key"},
        {nothing, {"lighting", "disco"}, "'respiration'"},
        {nothing, {"lighting", "neon", "16S"}, "accepted: '0.5S', '1S'"},
        {nothing, {"lighting", "off", "5%"}, "takes no parameter"},
        {nothing, {"colour", "9", "on"}, "accepted: 1 to 8"},
        {nothing, {"colour", "1", "red"}, "'#rrggbb'"},
        {nothing, {"colour", "1", "#12345g"}, "'#rrggbb'"},
        {[](ProfileRecord& r) { r.setLoopColourEnabled(1, false); },
         {"colour", "2", "#00ff00"},
         "is disabled"},
        {nothing, {"led", "5", "1"}, "accepted: 1 to 4"},
        {nothing, {"led", "1", "5"}, "list of 1 to 4"},
        {nothing, {"led", "1", "1,,2"}, "list of 1 to 4"},
        {nothing, {"volume", "3"}, "cannot set 'volume'"},
        {nothing, {"report-rate", "125", "--loud"}, "unknown option --loud"},
        {nothing, {"dpi", "1", "800", "--mode", "A"}, "--mode goes with set button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        ProfileRecord record = baseRecord();
        c.before(record);
        DataFolder data(record);
        // Snapshots of all three files taken before the run, to compare after it.
        const QByteArray config = data.read("config.bin");
        const QByteArray strIni = data.read("str.ini");
        const QByteArray recordIni = data.read("record.ini");
        const CtlRun r = data.set(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // Exactly one line, so no help text follows the message.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_EQ(data.read("config.bin"), config);
        EXPECT_EQ(data.read("str.ini"), strIni);
        EXPECT_EQ(data.read("record.ini"), recordIni);
    }
}

// The names set takes for the media and Windows lists are the popups' English entries, each
// landing on its own list index and usage.
ProfileRecord savedRecord(const DataFolder& data) {
    // Skips config.bin's leading byte. If the rest is not exactly kSize bytes, nothing is copied
    // and the default-constructed record is returned.
    ProfileRecord r;
    const QByteArray bytes = data.read("config.bin").mid(1);
    if (bytes.size() == qsizetype(ProfileRecord::kSize))
        std::copy(bytes.begin(), bytes.end(), r.data());
    return r;
}

// The factory profile as shipped: button 1 holds the only Left Click of each mode, slots 8-12
// included, so no command may take it.
TEST(Rx240ctlSet, TheFactoryProfileKeepsButtonOnesLeftClick) {
    // The factory profile also has Left Click only on button 1, so each of these would leave a
    // mode without one, even when Mode B is named.
    const QStringList refused[] = {
        {"button", "1", "right-click"},
        {"button", "1", "right-click", "--mode", "B"},
        {"button", "1", "off"},
        {"button", "1", "shift"},
        {"button", "1", "single-key", "A"},
        {"button", "1", "macro", "Jump"},
    };
    for (const QStringList& args : refused) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // The factory record itself, not baseRecord(), so slots from 7 keep their factory
        // functions. The message must give both the reason and the popup's own text.
        DataFolder data(rx::factoryProfileRecord());
        const QByteArray config = data.read("config.bin");
        const QByteArray strIni = data.read("str.ini");
        const CtlRun r = data.set(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("is the only Left Click of Mode")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Left key must be selected!")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_EQ(data.read("config.bin"), config);
        EXPECT_EQ(data.read("str.ini"), strIni);
    }
    // With a second Left Click the first may go.
    DataFolder data(rx::factoryProfileRecord());
    // Once button 2 clicks left, button 1 is no longer the only Left Click of Mode A and may
    // change.
    ASSERT_EQ(data.set({"button", "2", "left-click"}).exitCode, 0);
    const CtlRun r = data.set({"button", "1", "right-click"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(savedRecord(data).functionType(Mode::A, 0), kRight);
    EXPECT_EQ(savedRecord(data).functionType(Mode::A, 1), kLeft);
}

// For each English popup entry i, set must store list index i, the usage that MediaUsage or the
// two Windows usage helpers give for i, and the entry as caption. All runs share one folder and
// overwrite the same slot.
TEST(Rx240ctlSet, MediaAndWindowsNamesAreThePopupsEntries) {
    DataFolder data(baseRecord());
    const QStringList media = rx::CMediaDialog::entryTexts(rx::Language::English);
    ASSERT_EQ(media.size(), rx::kMediaListSize);
    for (int i = 0; i < media.size(); ++i) {
        SCOPED_TRACE(media[i].toStdString());
        const CtlRun r = data.set({"button", "4", "media", media[i]});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The saved file keeps kConfigFileSize after every write.
        ASSERT_EQ(data.read("config.bin").size(), rx::kConfigFileSize);
        const ProfileRecord saved = savedRecord(data);
        EXPECT_EQ(saved.functionType(Mode::A, 3), kMedia);
        EXPECT_EQ(saved.mediaIndex(Mode::A, 3), i);
        EXPECT_EQ(saved.mediaUsage(Mode::A, 3), rx::MediaUsage(i));
        EXPECT_EQ(data.captions().modeA[3], "Multimedia-" + media[i]);
    }
    const QStringList windows = rx::CWindowsDialog::entryTexts(rx::Language::English);
    ASSERT_EQ(windows.size(), rx::kWindowsListSize);
    for (int i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(windows[i].toStdString());
        const CtlRun r = data.set({"button", "5", "windows", windows[i], "--mode", "B"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_EQ(data.read("config.bin").size(), rx::kConfigFileSize);
        const ProfileRecord saved = savedRecord(data);
        EXPECT_EQ(saved.functionType(Mode::B, 4), kWindows);
        EXPECT_EQ(saved.windowsIndex(Mode::B, 4), i);
        EXPECT_EQ(saved.windowsUsageLow(Mode::B, 4), rx::WindowsUsageLow(i));
        EXPECT_EQ(saved.windowsUsageHigh(Mode::B, 4), rx::WindowsUsageHigh(i));
        EXPECT_EQ(data.captions().modeB[4], windows[i]);
    }
}

// The virtual mouse lives only for the one process: its trace shows what reached it.
TEST(Rx240ctlSet, ApplySendsTheChangedProfile) {
    // With --trace, each frame sent to the virtual mouse appears on stdout as a line starting ">
    // ".
    struct Case {
        QStringList args;
        QString frame;  // the plain frame the change goes out in, as traced
        Edit expected;
    };
    // In the report-rate frame, the byte after 01 is the stored value 4 for 250. In the neon
    // frame, 0x14 is 20, one more than index 19.
    const Case cases[] = {
        {{"report-rate", "250"},
         "\n> 01 04 00 00 00 00 00 ",
         [](ProfileRecord& r) { r.setReportRate(4); }},
        // Neon's "10S" is index 19; the mouse gets index + 1 and the constant 3.
        {{"lighting", "neon", "10S"},
         "\n> 0d 03 14 03 00 00 00 ",
         [](ProfileRecord& r) {
             r.setEffectMode(3);
             r.setEffectParam(3, 19);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProfileRecord record = baseRecord();
        DataFolder data(record);
        const CtlRun r = data.set(QStringList(c.args) << "--apply", {"--virtual-mouse", "--trace"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(c.frame)) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("applied the profile of " + data.path()));
        ProfileRecord expected = record;
        c.expected(expected);
        // Applying still saves: config.bin holds the changed record.
        EXPECT_EQ(data.read("config.bin"), rx::configFileBytes(expected, 1));
    }

    // DPI values come from the connected mouse's table: sensor 1 has 3200 at level 8.
    DataFolder data(baseRecord());
    // 3200 is taken because the virtual mouse reports sensor 1, where 3200 is level 8.
    CtlRun r = data.set({"dpi", "2", "3200", "--apply"}, {"--virtual-mouse=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // show is run with the same virtual mouse, so the saved level is read with sensor 1's table.
    r = rx240ctl({"--virtual-mouse=1", "--data-dir", data.path(), "show", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray dpi = QJsonDocument::fromJson(r.out.toUtf8()).object()["dpi"].toArray();
    ASSERT_EQ(dpi.size(), 4);
    EXPECT_EQ(dpi[1].toObject()["level"].toInt(), 8);
    EXPECT_EQ(dpi[1].toObject()["value"].toInt(), 3200);

    // A refused value writes nothing and sends nothing: without a mouse it is refused all the
    // same, and a DPI value the mouse's sensor lacks leaves the mouse after the handshake and
    // the sensor block's read.
    const QByteArray before = data.read("config.bin");
    // Without any mouse the bad value is still refused with exit 2, not with the exit 1 that a
    // missing mouse gives below.
    r = data.set({"report-rate", "300", "--apply"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("accepted: 125, 250, 500 or 1000")) << r.err.toStdString();
    // 1250 is not in sensor 1's table. The table comes from the mouse, so this refusal happens
    // only after the mouse has been read.
    r = data.set({"dpi", "1", "1250", "--apply"}, {"--virtual-mouse=1", "--trace"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("accepted: 600, 800")) << r.err.toStdString();
    QStringList sent;
    // Collects the first byte of each frame sent.
    for (const QString& line : r.out.split('\n'))
        if (line.startsWith("> ")) sent << line.mid(2, 2);
    // The probe, plain and scrambled, then the sensor block's read; no sensor block written.
    EXPECT_EQ(sent, QStringList({"00", "00", "83"})) << r.out.toStdString();
    EXPECT_EQ(data.read("config.bin"), before);

    // Without a mouse --apply changes nothing.
    r = data.set({"report-rate", "125", "--apply"});
    // Exit 1 and an unchanged config.bin: with --apply, nothing is saved when there is no mouse to
    // send to.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("The system did not detect the gaming mouse!"));
    EXPECT_EQ(data.read("config.bin"), before);
}

// A fresh installation's config.bin: the first save also writes the default names, as OK does.
TEST(Rx240ctlSet, FirstSaveWritesTheFirstRunNames) {
    // A folder with only config.bin and a leading byte of 0; str.ini does not exist yet.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile config(dir.filePath("config.bin"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(rx::configFileBytes(baseRecord(), 0));
    config.close();
    const CtlRun r = rx240ctl({"--data-dir", dir.path(), "set", "button", "2", "rgb"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The save turns the leading byte into 1.
    EXPECT_EQ(readFile(dir.filePath("config.bin"))[0], 1);
    const rx::ButtonCaptions c =
        rx::StrIni(dir.filePath("str.ini"), rx::Language::English).readCaptions();
    // Slots the command did not touch get their default names: Left Click on button 1, Right Click
    // on button 2 in B, DPI Loop on button 7.
    EXPECT_EQ(c.modeA[0], "Left Click");
    EXPECT_EQ(c.modeA[1], "RGB On/Off");
    EXPECT_EQ(c.modeB[1], "Right Click");
    EXPECT_EQ(c.modeA[6], "DPI Loop");
}

TEST(Rx240ctlSet, RefusedBesideTheConfiguratorUnlessForced) {
    DataFolder data(baseRecord());
    rx::ConfiguratorPresence presence;  // this process stands for the configurator
    ASSERT_TRUE(presence.claim(data.path()));
    const QByteArray before = data.read("config.bin");
    CtlRun r = data.set({"report-rate", "125"});
    EXPECT_EQ(r.exitCode, 3);
    // The message names this process's own pid, since this process made the claim.
    EXPECT_TRUE(r.err.contains(
        QString("the configurator (process %1) is running on %2").arg(::getpid()).arg(data.path())))
        << r.err.toStdString();
    EXPECT_EQ(data.read("config.bin"), before);
    r = data.set({"report-rate", "125"}, {"--force"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 8 is how 125 Hz is stored.
    EXPECT_EQ(savedRecord(data).reportRate(), 8);
}

TEST(Rx240ctlSet, ShowJsonDescribesTheSavedProfile) {
    ProfileRecord record = baseRecord();
    record.setCurrentMode(Mode::B);
    record.setReportRate(2);
    record.setStageEnabled(2, false);
    record.setFunctionType(Mode::A, 1, kCombo);
    record.setComboModifier(Mode::A, 1, 0x10);
    record.setComboKey1(Mode::A, 1, 0x04);
    record.setComboKey2(Mode::A, 1, 0x2C);
    record.setFunctionType(Mode::A, 2, kFire);
    record.setFireIndex(Mode::A, 2, 1);
    record.setFireSpeed(Mode::A, 2, 77);
    record.setFireTimes(Mode::A, 2, 4);
    record.setFunctionType(Mode::B, 3, kMacro);
    record.setMacroNumber(Mode::B, 3, 1);
    record.setMacroRepeat(Mode::B, 3, 1);
    record.setFunctionType(Mode::B, 4, kMedia);
    record.setMediaIndex(Mode::B, 4, 3);
    record.setEffectMode(3);
    record.setEffectParam(3, 3);
    record.setLoopColour(1, 0x01, 0x02, 0xFE);
    record.setLoopColourEnabled(1, false);
    // Byte 0x5A gives stage 3 the low nibble 0xA, which is bits 2 and 4, and stage 4 the high
    // nibble 0x5, which is bits 1 and 3.
    record.setLedOption(1, 0x5A);
    DataFolder data(record);

    // Without a mouse, values are read with sensor 0's table.
    const CtlRun r = rx240ctl({"--data-dir", data.path(), "show", "--json"});  // no mouse: sensor 0
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonObject o = doc.object();
    EXPECT_EQ(o["mode"].toString(), "B");
    // Stored report rate 2 reads back as 500.
    EXPECT_EQ(o["report_rate"].toInt(), 500);
    EXPECT_EQ(o["sensor_type"].toInt(), 0);

    const QJsonArray dpi = o["dpi"].toArray();
    ASSERT_EQ(dpi.size(), 4);
    EXPECT_EQ(dpi[0].toObject()["value"].toInt(), 500);  // factory level index 1
    // Levels are shown from 1: stored level 1 reads back as 2.
    EXPECT_EQ(dpi[0].toObject()["level"].toInt(), 2);
    EXPECT_TRUE(dpi[0].toObject()["enabled"].toBool());
    EXPECT_FALSE(dpi[2].toObject()["enabled"].toBool());

    const QJsonArray a = o["buttons"].toObject()["A"].toArray();
    const QJsonArray b = o["buttons"].toObject()["B"].toArray();
    ASSERT_EQ(a.size(), 7);
    ASSERT_EQ(b.size(), 7);
    EXPECT_EQ(a[0].toObject()["function"].toString(), "left-click");
    EXPECT_EQ(a[0].toObject()["caption"].toString(), "Fire!");
    EXPECT_EQ(a[1].toObject()["function"].toString(), "combo-key");
    // Modifier 0x10 reads back as Right Ctrl, and usages 0x04 and 0x2C as A and Space.
    EXPECT_EQ(a[1].toObject()["modifier"].toString(), "Right Ctrl");
    EXPECT_EQ(a[1].toObject()["keys"].toArray(), QJsonArray({"A", "Space"}));
    // Only the fire index (1) is set here, and the key reads back as B.
    EXPECT_EQ(a[2].toObject()["key"].toString(), "B");
    EXPECT_EQ(a[2].toObject()["speed"].toInt(), 77);
    EXPECT_EQ(a[2].toObject()["times"].toInt(), 4);
    EXPECT_EQ(a[6].toObject()["function"].toString(), "dpi");
    EXPECT_EQ(a[6].toObject()["dpi"].toString(), "loop");
    EXPECT_EQ(b[3].toObject()["function"].toString(), "macro");
    EXPECT_EQ(b[3].toObject()["macro"].toString(), "Long");
    // Macro 1 is named by its place in record.ini, and repeat 1 reads back as until-key.
    EXPECT_EQ(b[3].toObject()["macro_index"].toInt(), 1);
    EXPECT_EQ(b[3].toObject()["repeat"].toString(), "until-key");
    // Media index 3 reads back as Play/Pause. Each button also reports its 1-based number and raw
    // function type.
    EXPECT_EQ(b[4].toObject()["name"].toString(), "Play/Pause");
    EXPECT_EQ(b[4].toObject()["button"].toInt(), 5);
    EXPECT_EQ(b[4].toObject()["type"].toInt(), kMedia);

    EXPECT_EQ(o["lighting"].toObject()["effect"].toString(), "neon");
    // Neon parameter 3 reads back as "2S".
    EXPECT_EQ(o["lighting"].toObject()["parameter"].toString(), "2S");
    const QJsonArray colours = o["colours"].toArray();
    ASSERT_EQ(colours.size(), 8);
    // Colours read back as lowercase #rrggbb.
    EXPECT_EQ(colours[1].toObject()["rgb"].toString(), "#0102fe");
    EXPECT_FALSE(colours[1].toObject()["enabled"].toBool());
    EXPECT_TRUE(colours[0].toObject()["enabled"].toBool());
    const QJsonArray led = o["led"].toArray();
    ASSERT_EQ(led.size(), 4);
    EXPECT_EQ(led[0].toObject()["bits"].toArray(), QJsonArray());
    EXPECT_EQ(led[2].toObject()["bits"].toArray(), QJsonArray({2, 4}));
    EXPECT_EQ(led[3].toObject()["bits"].toArray(), QJsonArray({1, 3}));
    // Macro names listed in record.ini order.
    EXPECT_EQ(o["macros"].toArray(), QJsonArray({"Jump", "Long"}));

    // What set does, show --json reads back with the words set takes.
    ASSERT_EQ(data.set({"button", "6", "windows", "Mail", "--mode", "A"}).exitCode, 0);
    // After set names Mail, show must report the same word as the function's name and as its
    // caption.
    const QJsonObject after =
        QJsonDocument::fromJson(
            rx240ctl({"--data-dir", data.path(), "show", "--json"}).out.toUtf8())
            .object();
    const QJsonObject six = after["buttons"].toObject()["A"].toArray()[5].toObject();
    EXPECT_EQ(six["function"].toString(), "windows");
    EXPECT_EQ(six["name"].toString(), "Mail");
    EXPECT_EQ(six["caption"].toString(), "Mail");
}

TEST(Rx240ctlSet, StatusJson) {
    // The virtual mouse reports sensor 2 and uses scrambled frames.
    CtlRun r = rx240ctl({"--virtual-mouse=2", "status", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_TRUE(o["connected"].toBool());
    EXPECT_TRUE(o["scrambled"].toBool());
    EXPECT_EQ(o["sensor_type"].toInt(), 2);
    EXPECT_TRUE(o.contains("rate"));
    EXPECT_TRUE(o.contains("option1"));
    EXPECT_TRUE(o.contains("option2"));

    // No mouse gives exit 1, yet stdout still holds JSON, with only these two keys.
    r = rx240ctl({"status", "--json"});  // no RX-240 on a test machine
    EXPECT_EQ(r.exitCode, 1);
    o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(o, QJsonObject({{"connected", false}, {"writes", "direct"}}));

    // --json is refused with exit 2 on commands outside the list the message gives.
    r = rx240ctl({"apply", "--json"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("--json goes with status, show, pointer show or profile list"));
}

// The names go to the user's language section, built with that language's entry texts.
TEST(Rx240ctlSet, CaptionsUseTheUserLanguage) {
    struct Case {
        const char* locale;
        rx::Language language;
    };
    for (const Case& c : {Case{"zh_CN.UTF-8", rx::Language::SimplifiedChinese},
                          Case{"zh_TW.UTF-8", rx::Language::TraditionalChinese}}) {
        SCOPED_TRACE(c.locale);
        DataFolder data(baseRecord());
        // Expected texts come from the language the locale selects.
        const rx::UiTexts texts(c.language);
        CtlRun r = data.set({"button", "2", "rgb"}, {}, c.locale);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = data.set({"button", "3", "fire-key", "D", "--mode", "B"}, {}, c.locale);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Entries are named in English and shown as the popups show them.
        r = data.set({"button", "4", "media", "Play/Pause"}, {}, c.locale);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = data.set({"button", "5", "windows", "Calculator"}, {}, c.locale);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const rx::ButtonCaptions captions =
            rx::StrIni(data.file("str.ini"), c.language).readCaptions();
        // Play/Pause is media index 3 and Calculator is Windows index 2. Their captions must use
        // the user's language, not the English names given on the command line.
        EXPECT_EQ(captions.modeA[3], rx::functionEntryText(texts, kMedia) + "-" +
                                         rx::CMediaDialog::entryTexts(c.language)[3]);
        EXPECT_EQ(captions.modeA[4], rx::CWindowsDialog::entryTexts(c.language)[2]);
        EXPECT_NE(captions.modeA[4], "Calculator");
        EXPECT_EQ(captions.modeA[1], texts.qtext(rx::ui_text::kRgbOnOff));
        EXPECT_EQ(captions.modeB[2], rx::functionEntryText(texts, kFire) + "-D");
        EXPECT_NE(captions.modeA[1], "RGB On/Off");
        // The English names follow the functions too, named as the English pages name them.
        const rx::ButtonCaptions english = data.captions();
        EXPECT_EQ(english.modeA[1], "RGB On/Off");
        EXPECT_EQ(english.modeA[3],
                  "Multimedia-" + rx::CMediaDialog::entryTexts(rx::Language::English)[3]);
        EXPECT_EQ(english.modeA[4], "Calculator");
        EXPECT_EQ(english.modeB[2], "Fire Key-D");
    }
}

TEST(Rx240ctlSet, HelpNamesTheNewCommands) {
    const CtlRun r = rx240ctl({"--help"});
    ASSERT_EQ(r.exitCode, 0);
    // Help must mention each of these usage fragments.
    for (const char* text :
         {"set WHAT", "--apply", "report-rate 125|250|500|1000", "combo-key [MODIFIER] KEY [KEY2]",
          "count|until-key|while-held", "led STAGE BITS", "show [--json]", "status [--json]",
          "macro import NAME FILE", "export FILE [--sensor T]", "import FILE [--apply]"})
        EXPECT_TRUE(r.out.contains(text)) << text;
    const CtlRun noWhat = rx240ctl({"set"});
    EXPECT_EQ(noWhat.exitCode, 2);
    // set without anything to set is a usage error with its own message.
    EXPECT_TRUE(noWhat.err.contains("set needs what to set"));
}

}  // namespace
