// rx240ctl export and import: a profile kept as a file and brought back byte for byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <set>

#include "macros/macro_codec.h"
#include "profile/config_file.h"
#include "profile/dpi_tables.h"
#include "profile/factory_profile.h"
#include "profile/folder_lock.h"
#include "profile/ini_file.h"
#include "profile/key_codes.h"
#include "profile/str_ini.h"
#include "support/cli_run.h"
#include "support/data_folder.h"
#include "support/files.h"

namespace {

using rx::test::writeFile;

using rx::Language;
using rx::Mode;
using rx::ProfileRecord;
using rx::test::CtlRun;
using rx::test::rx240ctl;

using rx::test::readFile;

// makeRichFolder writes captions for each of these languages, and expectImportedAsIn compares each
// one after an import, so a language dropped on export or import shows up as a failure.
constexpr Language kLanguages[] = {Language::English, Language::SimplifiedChinese,
                                   Language::TraditionalChinese};

// Macros as the advanced page saves them, one Confirm after another.
struct RichMacro {
    // Becomes a section header in record.ini and the exported "name". Several error cases replace
    // it with names the import must refuse.
    QString name;
    QStringList events;
    // Written into the macro's slot by setMacroLoopCount. uint16_t holds up to 65535, the value
    // "Burst" uses to test the top of the range.
    uint16_t loops;
};

// Thirteen macros: three written out by hand, then "Macro 3" to "Macro 12". For example, k = 3
// gives events "F1   Dn", "F1   Up" and k = 12 gives "F10   Dn", "F1   Up". Every one gets a
// record.ini section, but richRecord encodes only the first rx::kMacroCount into slots.
std::vector<RichMacro> richMacros() {
    std::vector<RichMacro> macros = {
        {"跳跃", {"A   Dn", "50 ms", "A   Up"}, 3},
        {"Burst",
         {"L-Button   Dn", "20 ms", "L-Button   Up", "1500 ms", "Ctrl   Dn", "C   Dn", "C   Up",
          "Ctrl   Up"},
         65535},
        {"Empty", {}, 1},
    };
    for (int k = 3; k < 13; ++k)  // thirteen: the last has no slot
        macros.push_back(
            {QString("Macro %1").arg(k), {QString("F%1   Dn").arg(k - 2), "F1   Up"}, 1});
    return macros;
}

// Every kind of field, both modes, and bytes that no name stands for.
ProfileRecord richRecord(const std::vector<RichMacro>& macros) {
    // Starting from the factory record means every field that is not set below keeps a known value
    // in both source and target.
    ProfileRecord r = rx::factoryProfileRecord();
    // The export test reads this field back as "report-rate": 250.
    r.setReportRate(4);
    r.setCurrentMode(Mode::B);
    r.setDpiLevel(0, 2);
    r.setDpiLevel(1, 7);
    // The export test expects "level": 12 for this stage, so levels appear one higher in the file
    // than in the record.
    r.setDpiLevel(3, 11);  // beyond sensor 1's table: kept as a level
    r.setStageEnabled(2, false);
    for (Mode m : {Mode::A, Mode::B}) {
        // Mode B values differ from Mode A values by one, so an import that swapped or merged the
        // two modes would change config.bin bytes and fail the byte comparison.
        const int shift = m == Mode::B ? 1 : 0;
        r.setFunctionType(m, 1, 11);  // single key
        r.setSingleKeyUsage(m, 1, uint8_t(0x04 + shift));
        r.setFunctionType(m, 2, 12);  // combo key
        // For Mode A this is 0x01 << 3 = 0x08, which the export test expects as "combo-modifier":
        // "Left Win" on buttons.A[2].
        r.setComboModifier(m, 2, uint8_t(0x01 << (3 + shift)));
        r.setComboKey1(m, 2, 0x1D);
        r.setComboKey2(m, 2, uint8_t(0x3A + shift));
        r.setFunctionType(m, 3, 10);  // fire key
        r.setFireIndex(m, 3, uint8_t(5 + shift));
        r.setFireCode(m, 3, rx::FireKeyCode(5 + shift));
        r.setFireSpeed(m, 3, 20);
        r.setFireTimes(m, 3, 0);
        r.setFunctionType(m, 4, 9);  // media
        r.setMediaIndex(m, 4, 3);
        r.setMediaUsage(m, 4, rx::MediaUsage(3));
        r.setFunctionType(m, 5, 8);  // windows
        r.setWindowsIndex(m, 5, uint8_t(2 + shift));
        r.setWindowsUsageLow(m, 5, rx::WindowsUsageLow(2 + shift));
        r.setWindowsUsageHigh(m, 5, rx::WindowsUsageHigh(2 + shift));
        r.setFunctionType(m, 6, 13);  // macro
        // Mode B binds macro number 2. keepTwoMacros relies on this: with only two macros left,
        // that button names none.
        r.setMacroNumber(m, 6, uint8_t(1 + shift));
        r.setMacroRepeat(m, 6, uint8_t(2 - shift));
        r.setFunctionType(m, 7, 6);  // DPI switch
        r.setDpiSwitchKind(m, 7, uint8_t(1 + shift));
        // These function types set no extra fields, so only the type byte has to survive the round
        // trip.
        r.setFunctionType(m, 8, 14);
        r.setFunctionType(m, 9, uint8_t(7 + shift));
        r.setFunctionType(m, 10, 15);
        r.setFunctionType(m, 11, 5);
    }
    r.setEffectMode(3);
    r.setEffectParam(1, 9);
    r.setEffectParam(2, 1);
    r.setEffectParam(3, 29);
    r.setLoopColour(2, 0x12, 0x34, 0x56);
    r.setLoopColourEnabled(5, false);
    r.setLedOption(0, 0x5A);
    r.setLedOption(1, 0xF0);
    r.setPointerSpeed(17);
    r.setScrollLines(9);
    r.setDoubleClick(2);
    r.setEnhancePrecision(false);
    r.setScrollOneScreen(true);
    // Only the first kMacroCount macros get a slot. Any macro after that lives only in record.ini,
    // which is why the thirteenth has no loop-count in the export.
    for (int k = 0; k < rx::kMacroCount; ++k) {
        rx::encodeMacroSlot(macros[size_t(k)].events, r.macroSlot(k));
        rx::setMacroLoopCount(r.macroSlot(k), macros[size_t(k)].loops);
    }
    return r;
}

// Bytes of the rich record that no named field stands for, with the values planted there.
const std::map<int, uint8_t> kOddBytes = {
    {1926, 7},                  // between report rate and DPI levels
    {1936, 1},                  // stage flag 6, not a stage of the page
    {2019, 0x33},               // LED option 3
    {384 + 2 * 128 + 127, 9},   // the end of a slot whose events are shorter
    {384 + 11 * 128 + 40, 1}};  // the twelfth slot, beyond what its events fill

// Takes the record by value and overwrites the planted offsets through data(). The export must
// carry these bytes under "other-bytes", keyed by offset, because no named field covers them.
ProfileRecord withOddBytes(ProfileRecord r) {
    for (const auto& [offset, value] : kOddBytes) r.data()[offset] = value;
    return r;
}

// Starts empty; makeRichFolder fills it.
struct Folder : rx::test::DataFolder {
    // Starts with no files in the folder, so makeRichFolder alone decides what source and target
    // hold.
    Folder() : DataFolder(Start::Empty) {}
    rx::ButtonCaptions captions(Language l) const {
        // Parses str.ini for a single language. Captions are compared by content, not by the bytes
        // of str.ini.
        return rx::StrIni(file("str.ini"), l).readCaptions();
    }
    // The folder's three files, to show that nothing was written.
    std::array<QByteArray, 3> files() const {
        // A snapshot of all three data files. Each refusal test compares a snapshot taken before
        // the command with one taken after, to show that no file was written.
        return {read("config.bin"), read("str.ini"), read("record.ini")};
    }
};

// A folder as the configurator leaves it after a rich session.
void makeRichFolder(Folder& f) {
    // One macro list feeds both the config.bin slots and the record.ini sections, so the two files
    // agree on names and events.
    const std::vector<RichMacro> macros = richMacros();
    writeFile(f.file("config.bin"), rx::configFileBytes(withOddBytes(richRecord(macros)), 1));
    for (Language l : kLanguages) {
        rx::ButtonCaptions c;
        for (int s = 0; s < rx::kCaptionSlots; ++s) {
            // Each caption carries the slot and the language number, so captions from two
            // languages or two slots can never match by accident.
            c.modeA[size_t(s)] = QString("A%1 %2").arg(s).arg(int(l));
            c.modeB[size_t(s)] =
                l == Language::English ? QString("B = %1; x").arg(s) : QString("键 %1 鍵").arg(s);
        }
        // One empty caption, which the round trip must keep empty rather than drop or fill.
        c.modeA[3].clear();
        ASSERT_TRUE(rx::StrIni(f.file("str.ini"), l).writeCaptions(c));
    }
    const rx::IniFile record(f.file("record.ini"));
    for (const RichMacro& m : macros) {
        // ItemCount comes first, then Item0, Item1 and so on, one per event. "Empty" gets
        // ItemCount=0 and no items.
        rx::IniEntries values{{"ItemCount", QString::number(m.events.size())}};
        for (qsizetype j = 0; j < m.events.size(); ++j)
            values.append({QString("Item%1").arg(j), m.events[j]});
        ASSERT_TRUE(record.replaceSection(m.name, values));
    }
}

// Imports file into target, which then holds the profile of source: config.bin, record.ini and
// the captions of every language.
void expectImportedAsIn(Folder& target, Folder& source, const QString& file) {
    // Imports with no extra options. Only a zero exit is accepted, and stderr is shown if the
    // import fails.
    const CtlRun r = target.run({"import", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // config.bin and record.ini must match byte for byte. str.ini is checked through the captions
    // below.
    EXPECT_EQ(target.read("config.bin"), source.read("config.bin"));
    EXPECT_EQ(target.read("record.ini"), source.read("record.ini"));
    for (Language l : kLanguages) {
        EXPECT_EQ(target.captions(l).modeA, source.captions(l).modeA) << int(l);
        EXPECT_EQ(target.captions(l).modeB, source.captions(l).modeB) << int(l);
    }
}

QJsonObject exported(const QString& file) {
    // A file that does not parse, or whose top level is not an object, gives an empty object. The
    // assertions that follow then fail instead of crashing.
    return QJsonDocument::fromJson(readFile(file)).object();
}

TEST(Rx240ctlProfileFile, ExportThenImportIntoAnEmptyFolderGivesTheSameFiles) {
    Folder source, target;
    makeRichFolder(source);
    const QString file = source.file("profile.json");
    // Sensor type 1 names its DPI values; the fourth stage's level lies beyond its table.
    CtlRun r = source.run({"export", file}, {"--virtual-mouse=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    const QJsonObject root = exported(file);
    EXPECT_EQ(root["format"].toString(), "rx240-profile");
    EXPECT_EQ(root["version"].toInt(), 1);
    EXPECT_EQ(root["sensor-type"].toInt(), 1);
    EXPECT_EQ(root["report-rate"].toInt(), 250);
    const QJsonArray dpi = root["dpi"].toArray();
    // The exported "value" must be the number printed by DpiLevelText for sensor 1 at level 7, the
    // level set on stage index 1.
    EXPECT_EQ(dpi[1].toObject()["value"].toInt(),
              QString::fromUtf8(rx::DpiLevelText(1, 7).data()).toInt());
    EXPECT_EQ(dpi[3].toObject()["level"].toInt(), 12);
    EXPECT_FALSE(dpi[2].toObject()["enabled"].toBool());
    // Button index 3 of Mode B is the fire key set in richRecord, with speed 20, at position 3 of
    // the exported array.
    const QJsonObject b4 = root["buttons"].toObject()["B"].toArray()[3].toObject();
    EXPECT_EQ(b4["function"].toString(), "fire-key");
    EXPECT_EQ(b4["fire-speed"].toInt(), 20);
    const QJsonObject a3 = root["buttons"].toObject()["A"].toArray()[2].toObject();
    EXPECT_EQ(a3["combo-modifier"].toString(), "Left Win");
    EXPECT_EQ(root["lighting"].toObject()["neon"].toString(), "15S");
    EXPECT_EQ(root["captions"].toObject()["Setting-CHT"].toObject()["B"].toArray()[0].toString(),
              "键 0 鍵");
    const QJsonArray macros = root["macros"].toArray();
    ASSERT_EQ(macros.size(), 13);
    EXPECT_EQ(macros[0].toObject()["name"].toString(), "跳跃");
    EXPECT_EQ(macros[1].toObject()["loop-count"].toInt(), 65535);
    // "Macro 12" has no slot, so it has no loop count to export.
    EXPECT_FALSE(macros[12].toObject().contains("loop-count"));
    // The names carry everything but the planted bytes.
    std::set<QString> other, planted;
    // other-bytes must hold exactly the planted offsets: a missing key would lose a planted byte,
    // and an extra key would mean a named field failed to cover its byte.
    for (const QString& key : root["other-bytes"].toObject().keys()) other.insert(key);
    for (const auto& [offset, value] : kOddBytes) planted.insert(QString::number(offset));
    EXPECT_EQ(other, planted);

    ASSERT_NO_FATAL_FAILURE(expectImportedAsIn(target, source, file));
    // Exported again, the imported folder gives the same file.
    r = target.run({"export", "-"}, {"--virtual-mouse=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toUtf8(), readFile(file));
}

TEST(Rx240ctlProfileFile, AHandEditedDpiValueIsTheOnlyChange) {
    Folder source, target;
    makeRichFolder(source);
    const QString file = source.file("profile.json");
    // The sensor comes from "--sensor 1" here, as an export argument, instead of a run option.
    ASSERT_EQ(source.run({"export", file, "--sensor", "1"}).exitCode, 0);
    // The second stage's value line, edited as a person would.
    QStringList lines = QString::fromUtf8(readFile(file)).split('\n');
    const QString from = QString::fromUtf8(rx::DpiLevelText(1, 7).data());
    const QString to = QString::fromUtf8(rx::DpiLevelText(1, 4).data());
    int seen = 0;
    for (QString& line : lines)
        if (line.contains("\"value\": ") && ++seen == 2) {
            ASSERT_TRUE(line.contains("\"value\": " + from)) << line.toStdString();
            line.replace("\"value\": " + from, "\"value\": " + to);
        }
    writeFile(file, lines.join('\n').toUtf8());

    const CtlRun r = target.run({"import", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QByteArray expected = source.read("config.bin");
    // The edit turns the level-7 value into the level-4 value, so only this one config.bin byte
    // may differ from the source. record.ini must stay identical.
    expected[1 + int(ProfileRecord::kDpiLevels) + 1] = 4;
    EXPECT_EQ(target.read("config.bin"), expected);
    EXPECT_EQ(target.read("record.ini"), source.read("record.ini"));
}

using JsonEdit = std::function<void(QJsonObject&)>;

// root[a][b]... = value, for a path of keys and list positions.
void setAt(QJsonValueRef ref, QStringList path, const QJsonValue& value) {
    if (path.isEmpty()) {
        ref = value;
        return;
    }
    const QString step = path.takeFirst();
    if (ref.isArray()) {
        QJsonArray a = ref.toArray();
        setAt(a[step.toInt()], path, value);
        ref = a;
    } else {
        QJsonObject o = ref.toObject();
        if (value.isUndefined() && path.isEmpty())
            o.remove(step);
        else
            setAt(o[step], path, value);
        ref = o;
    }
}

JsonEdit put(const QString& path, const QJsonValue& value) {
    return [=](QJsonObject& root) {
        // The root is wrapped in a one-element array so setAt can take a QJsonValueRef to the root
        // itself. The result is then copied back into root.
        QJsonArray holder{root};
        setAt(holder[0], path.split('/'), value);
        root = holder[0].toObject();
    };
}

TEST(Rx240ctlProfileFile, BadFilesSayWhatIsWrongAndWriteNothing) {
    Folder source;
    makeRichFolder(source);
    const QString good = source.file("profile.json");
    ASSERT_EQ(source.run({"export", good, "--sensor", "1"}).exitCode, 0);
    // Each case edits a fresh parse of this one export, so no case sees another case's edits.
    const QByteArray text = readFile(good);

    const QJsonArray manyEvents = [] {
        QJsonArray a;
        // 80 events. The error for the thirteenth macro reports them as needing 160 bytes.
        for (int i = 0; i < 80; ++i) a.append("A   Dn");
        return a;
    }();
    auto allStagesOff = [](QJsonObject& root) {
        for (int s = 0; s < 4; ++s) put(QString("dpi/%1/enabled").arg(s), false)(root);
        // The planted stage flag is removed from other-bytes. Otherwise it would still count as an
        // enabled stage and the "no stage" check would never be reached.
        put("other-bytes/1936", QJsonValue::Undefined)(root);  // flag 5 counts as a stage too
    };
    auto noLeftClickB = [](QJsonObject& root) {
        // Only positions 0 to 6 are changed. The expected message says none of the 12 Mode B
        // buttons is left-click, so the others are not left-click in the rich export.
        for (int s = 0; s < 7; ++s)
            put(QString("buttons/B/%1/function").arg(s), "right-click")(root);
    };
    // In the rich profile, Mode A has its only left-click on button 1. Changing that button alone
    // is enough to trip the guard.
    auto noLeftClickA = put("buttons/A/0/function", "right-click");
    const QString loneSurrogate = QString("B") + QChar(0xD800) + "urst";
    // Button 4 of Mode A given a function and fields of its own.
    auto button4 = [](const char* function, const QList<QPair<QString, QJsonValue>>& fields) {
        return [=](QJsonObject& root) {
            put("buttons/A/3/function", function)(root);
            for (const auto& [key, value] : fields) put("buttons/A/3/" + key, value)(root);
        };
    };
    // Two macros left: the B button bound to the third names none.
    auto keepTwoMacros = [](QJsonObject& root) {
        // Cuts the list down to macros 0 and 1. The Mode B button bound to macro number 2 then
        // names no macro, reported as buttons.B[7].
        QJsonArray macros = root["macros"].toArray();
        while (macros.size() > 2) macros.removeLast();
        root["macros"] = macros;
    };
    const struct {
        const char* what;
        JsonEdit edit;
        const char* message;
    } cases[] = {
        {"newer version", put("version", 2), "format version 2 by a newer rx240ctl"},
        {"other format", put("format", "rgb-profile"), "not an RX-240 profile"},
        {"unknown top key", put("colour-mode", 1), "unknown key 'colour-mode'"},
        {"unknown button key", put("buttons/A/2/turbo", true), "buttons.A[3]: unknown key 'turbo'"},
        {"missing key", put("report-rate", QJsonValue::Undefined), "'report-rate' is missing"},
        {"report rate", put("report-rate", 300), "accepted: 125, 250, 500 or 1000"},
        {"DPI not in the table", put("dpi/1/value", 1234),
         "1234 DPI is not offered on sensor type 1"},
        {"value and level", put("dpi/1/level", 3), "give either 'value' or 'level'"},
        {"function word", put("buttons/A/1/function", "jump"), "'jump' is not accepted; accepted:"},
        {"key name", put("buttons/B/1/single-key", "Hyper"), "'Hyper' is not a key name"},
        {"line break in a name", put("buttons/B/1/single-key", "Hy\nper"),
         "'Hy\\u000aper' is not a key name"},
        {"byte range", put("buttons/A/3/fire-speed", 256), "from 0 to 255"},
        // A button's own function takes only what its popup or list can give.
        {"a DPI switch of no kind", button4("dpi", {{"dpi-switch", 0}}),
         "buttons.A[4].dpi-switch: a DPI Switch button is 'plus', 'minus'"},
        {"a media entry past the list", button4("media", {{"media-index", 200}}),
         "buttons.A[4].media-index: a Multimedia button is one of"},
        {"a Windows entry past the list", button4("windows", {{"windows-index", 250}}),
         "buttons.A[4].windows-index: a Windows button is one of"},
        {"a fire key slower than the popup allows",
         button4("fire-key", {{"fire-index", "D"}, {"fire-speed", 4}}),
         "buttons.A[4].fire-speed: the fire key's speed is 5 to 255"},
        {"a single key of no key", button4("single-key", {{"single-key", 0}}),
         "buttons.A[4].single-key: a Single Key button names a key"},
        {"fraction", put("pointer/speed", 2.5), "pointer.speed: a whole number"},
        {"no stage", allStagesOff, "at least one stays enabled"},
        {"no left click", noLeftClickB,
         "buttons.B: none of the 12 buttons is left-click: Left key must be selected!"},
        {"colour", put("lighting/colours/0/rgb", "#12345"), "is not a colour"},
        {"LED bit", put("lighting/led/0", QJsonArray{5}),
         "lighting.led[1][1]: a whole number from 1"},
        {"parameter", put("lighting/neon", "16S"), "'16S' is not offered"},
        {"macro name", put("macros/1/name", "[x]"), "cannot be a macro name"},
        {"twice", put("macros/2/name", "burst"), "the macro 'burst' is given twice"},
        {"too many events", put("macros/3/events", manyEvents), "a macro of the mouse holds 126"},
        {"loop count", put("macros/0/loop-count", 70000), "macros[1].loop-count"},
        {"thirteenth loop", put("macros/12/loop-count", 2), "only the first twelve macros"},
        {"caption line", put("captions/Setting-EN/A/0", "two\nlines"), "one line"},
        {"offset", put("other-bytes/2021", 1), "'2021' is not a byte offset"},
        {"captions language", put("captions/Setting-DE", QJsonObject{}),
         "unknown key 'Setting-DE'"},
        // What the pages and the other commands refuse, import refuses too.
        {"left click only on button 1, made right-click", noLeftClickA,
         "buttons.A: none of the 12 buttons is left-click"},
        {"escape in a macro name", put("macros/1/name", QStringLiteral("f\u001bc")),
         "macros[2].name: 'f\\u001bc' cannot be a macro name: no [ or ], no line break or other "
         "control character"},
        {"C1 control in a macro name", put("macros/1/name", "f" + QString(QChar(0x9B)) + "c"),
         "macros[2].name: 'f\\u009bc' cannot be a macro name"},
        {"lone surrogate in a macro name", put("macros/1/name", loneSurrogate), "macros[2].name:"},
        {"macro name of 32", put("macros/0/name", QString(32, 'n')), "1 to 31 characters"},
        {"blank macro name", put("macros/0/name", " "), "a macro name is not blank"},
        {"twice in other letters beyond the twelfth", put("macros/12/name", "BURST"),
         "macros[13].name: the macro 'BURST' is given twice"},
        {"a command for an event", put("macros/0/events/1", "rm -rf /"),
         "macros[1].events[2]: 'rm -rf /' is no event or delay"},
        {"a negative delay", put("macros/0/events/1", "-5 ms"), "macros[1].events[2]: '-5 ms'"},
        {"a delay of twelve digits", put("macros/0/events/1", "999999999999 ms"),
         "a delay is 0 to 25599 ms"},
        {"an unknown key", put("macros/1/events/0", "Hyper   Dn"),
         "macros[2].events[1]: 'Hyper   Dn' is no event or delay: the key name"},
        {"a key in other letters", put("macros/0/events/0", "a   Dn"),
         "macros[1].events[1]: 'a   Dn' is no event or delay: the event list writes it 'A   Dn'"},
        {"an empty entry", put("macros/0/events/1", ""), "macros[1].events[2]: '' is no event"},
        {"a bad event beyond the twelfth", put("macros/12/events/0", "Z Dn"),
         "macros[13].events[1]"},
        {"too many events beyond the twelfth", put("macros/12/events", manyEvents),
         "macros[13]: the events of 'Macro 12' need 160 bytes"},
        {"a macro button naming no macro", keepTwoMacros,
         "buttons.B[7].macro-index: 2 names no macro: the file has 2 macros"},
        {"a macro button beyond the twelve", put("buttons/A/6/macro-index", 12),
         "buttons.A[7].macro-index: a macro button names one of the first twelve macros"},
        {"a macro button repeat", put("buttons/A/6/macro-repeat", 3),
         "buttons.A[7].macro-repeat: a macro button repeats by 'count', 'until-key' or "
         "'while-held'"},
        {"tab in a button name", put("captions/Setting-EN/A/0", "tab\there"),
         "captions.Setting-EN.A[1]: a button name is one line of at most 1023 characters, "
         "without control characters"},
        {"lone surrogate in a button name", put("captions/Setting-CHS/B/11", loneSurrogate),
         "captions.Setting-CHS.B[12]"},
        {"DEL in a button name", put("captions/Setting-CHT/A/2", "x\x7f"),
         "captions.Setting-CHT.A[3]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rich folder for every case, so a write left over from one case cannot hide or
        // cause a failure in the next.
        Folder target;
        makeRichFolder(target);
        // Makes the target differ from the file being imported, so an import that wrote anything
        // would change the snapshot taken next.
        ASSERT_EQ(target.run({"set", "report-rate", "500"}).exitCode, 0);
        const auto before = target.files();
        QJsonObject root = QJsonDocument::fromJson(text).object();
        c.edit(root);
        const QString file = target.file("edited.json");
        // The file is written back through QJsonDocument, so its layout comes from Qt rather than
        // from the export.
        writeFile(file, QJsonDocument(root).toJson());
        const CtlRun r = target.run({"import", file});
        // Exit code 2 covers every refused edit in this table.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("nothing was imported")) << r.err.toStdString();
        // The whole refusal is one line of stderr: the reason followed by "nothing was imported".
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_EQ(target.files(), before);
    }

    // Not JSON at all, or not a profile: where, and nothing written.
    Folder target;
    makeRichFolder(target);
    const auto before = target.files();
    QByteArray broken = text;
    broken.replace("\"version\": 1,", "\"version\": 1");
    const QString file = target.file("broken.json");
    writeFile(file, broken);
    CtlRun r = target.run({"import", file});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("line 4, column")) << r.err.toStdString();
    // Valid JSON whose top level is an array is refused as not being a profile.
    writeFile(file, "[1, 2]");
    r = target.run({"import", file});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("not an RX-240 profile")) << r.err.toStdString();
    r = target.run({"import", target.file("none.json")});
    // A missing file gives exit code 3, not the exit code 2 used for a file that is wrong.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains("none.json does not exist")) << r.err.toStdString();
    EXPECT_EQ(target.files(), before);
}

// The other commands' rules hold for what they make: a fresh installation changed with set and
// macro goes out and comes back whole.
TEST(Rx240ctlProfileFile, AFactoryProfileChangedBySetAndMacroComesBack) {
    Folder source, target;
    // A factory config.bin with no record.ini or str.ini, changed below only through other
    // rx240ctl commands.
    source.write("config.bin", rx::factoryConfigBin());
    writeFile(source.file("events.txt"), "a dn\n50ms\na up\n");
    const QStringList steps[] = {
        {"macro", "import", "Jump", source.file("events.txt")},
        {"macro", "new", "Empty"},
        {"set", "button", "2", "left-click"},
        {"set", "button", "2", "left-click", "--mode", "B"},
        {"set", "button", "1", "shift"},
        {"set", "button", "3", "macro", "Jump", "--repeat", "while-held"},
        {"set", "button", "4", "fire-key", "C", "--speed", "40"},
        {"set", "button", "5", "combo-key", "Left Ctrl", "C"},
        {"set", "dpi", "2", "off"},
        {"set", "lighting", "neon", "10S"},
        {"macro", "loop", "Jump", "9"},
    };
    for (const QStringList& step : steps) {
        // Every step must succeed. The failing step and its stderr are printed on failure.
        const CtlRun r = source.run(step);
        ASSERT_EQ(r.exitCode, 0) << step.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    const QString file = source.file("profile.json");
    CtlRun r = source.run({"export", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_NO_FATAL_FAILURE(expectImportedAsIn(target, source, file));
    // Export again with no sensor option, as in the first export of this test.
    r = target.run({"export", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toUtf8(), readFile(file));
}

// Edits at the edge of the rules that the other commands would make too.
TEST(Rx240ctlProfileFile, WhatTheRulesAllowImports) {
    Folder source;
    makeRichFolder(source);
    const QString good = source.file("profile.json");
    // Exported with no sensor option. DPI values stay in whatever form that export writes, and the
    // edits below do not touch them.
    ASSERT_EQ(source.run({"export", good}).exitCode, 0);
    const QByteArray text = readFile(good);
    const struct {
        const char* what;
        JsonEdit edit;
    } cases[] = {
        // The guard counts all twelve slots, the hidden ones too.
        {"the only left click on slot 12",
         [](QJsonObject& root) {
             put("buttons/A/0/function", "right-click")(root);
             put("buttons/A/11/function", "left-click")(root);
         }},
        {"a macro name of 31", put("macros/0/name", QString(31, 'n'))},
        // The macro page leaves 0 when events are confirmed into a macro that was empty.
        {"a macro with events and loop count 0", put("macros/0/loop-count", 0)},
        {"a macro without events keeps loop count 0",
         [](QJsonObject& root) {
             put("macros/2/events", QJsonArray())(root);
             put("macros/2/loop-count", 0)(root);
         }},
        {"the longest delay", put("macros/0/events/1", "25599 ms")},
        {"a mouse button and a keypad key",
         put("macros/0/events", QJsonArray{"M-Button   Dn", "Num 1   Up"})},
        {"a button name with blanks and CJK",
         put("captions/Setting-EN/A/0", QStringLiteral(" 键 ; x "))},
        {"macro-index and repeat out of range where no macro is bound",
         [](QJsonObject& root) {
             put("buttons/A/0/macro-index", 200)(root);
             put("buttons/A/0/macro-repeat", 7)(root);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty target: success must come from the file alone, shown by config.bin being
        // created.
        Folder target;
        QJsonObject root = QJsonDocument::fromJson(text).object();
        c.edit(root);
        const QString file = target.file("edited.json");
        writeFile(file, QJsonDocument(root).toJson());
        const CtlRun r = target.run({"import", file});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(target.exists("config.bin"));
    }
}

TEST(Rx240ctlProfileFile, AFileThatCannotBeReplacedStopsTheImportBeforeAnyWrite) {
    Folder source;
    makeRichFolder(source);
    const QString file = source.file("profile.json");
    ASSERT_EQ(source.run({"export", file}).exitCode, 0);
    // Each of the three data files in turn is made impossible to replace.
    for (const char* name : {"str.ini", "record.ini", "config.bin"}) {
        SCOPED_TRACE(name);
        Folder target;
        makeRichFolder(target);
        ASSERT_EQ(target.run({"set", "report-rate", "500"}).exitCode, 0);
        // A folder where the file should be.
        ASSERT_TRUE(QFile::remove(target.file(name)));
        // A directory now stands where the file was. The import must name that path and stop with
        // exit code 3 before writing any of the three files.
        ASSERT_TRUE(QDir().mkdir(target.file(name)));
        const auto before = target.files();
        const CtlRun r = target.run({"import", file});
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(r.err.contains(target.file(name))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("nothing was imported")) << r.err.toStdString();
        // The snapshot was taken after the directory was made, so the other two files are checked
        // unchanged as well.
        EXPECT_EQ(target.files(), before);
    }
}

TEST(Rx240ctlProfileFile, ImportWithApplySendsAndIsRefusedBesideTheConfigurator) {
    Folder source, target;
    makeRichFolder(source);
    const QString file = source.file("profile.json");
    ASSERT_EQ(source.run({"export", file}).exitCode, 0);
    makeRichFolder(target);
    ASSERT_EQ(target.run({"set", "report-rate", "500"}).exitCode, 0);
    const auto before = target.files();
    {
        // While the configurator claims the folder, import is refused with exit code 3 and no file
        // changes.
        rx::ConfiguratorPresence presence;
        ASSERT_TRUE(presence.claim(target.path()));
        const CtlRun r = target.run({"import", file});
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(r.err.contains("is running on")) << r.err.toStdString();
        EXPECT_EQ(target.files(), before);
    }
    {
        // With no mouse in the system nothing is written.
        QTemporaryDir noDevices;
        // Both device roots point at an empty temporary folder, so --apply finds no mouse. It
        // fails with exit code 1 and no file is written.
        const rx::test::ScopedEnv sysfs("RX240_SYSFS_ROOT", noDevices.path().toUtf8());
        const rx::test::ScopedEnv dev("RX240_DEV_ROOT", noDevices.path().toUtf8());
        const CtlRun r = target.run({"import", file, "--apply"});
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_EQ(target.files(), before);
    }
    // With a virtual mouse, --apply succeeds, reports that it applied the profile, and config.bin
    // matches the source.
    const CtlRun r = target.run({"import", file, "--apply"}, {"--virtual-mouse"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("applied the profile of")) << r.out.toStdString();
    EXPECT_EQ(target.read("config.bin"), source.read("config.bin"));
}

TEST(Rx240ctlProfileFile, ExportUsage) {
    Folder f;
    makeRichFolder(f);
    const struct {
        QStringList args;
        int status;
        const char* message;
    } cases[] = {
        {{"export"}, 2, "usage: export FILE"},
        {{"export", "a", "b"}, 2, "usage: export FILE"},
        {{"export", "-", "--sensor", "7"}, 2, "--sensor takes a sensor type"},
        {{"import"}, 2, "usage: import FILE"},
        {{"import", "a", "--sensor", "1"}, 2, "usage: import FILE"},
        {{"export", "/nonexistent/folder/p.json"}, 3, "/nonexistent/folder"},
    };
    for (const auto& c : cases) {
        const CtlRun r = f.run(c.args);
        EXPECT_EQ(r.exitCode, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

}  // namespace
