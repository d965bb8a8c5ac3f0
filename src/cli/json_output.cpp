/*
 * Builds the JSON that --json prints. profileJson turns a ProfileRecord, with its captions, sensor
 * type and macro names, into one object: mode, report rate, DPI stages, both modes' seven buttons,
 * lighting, loop colours, LED bits and macros. statusJson gives the status command's connection
 * fields, and printJson writes either object indented to standard output. Numbers meant for users
 * are 1-based while the record's indexes are 0-based. An index or code that a name table lacks
 * becomes JSON null rather than an error.
 */
#include "cli/json_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <iostream>

#include "profile/dpi_tables.h"
#include "profile/function_names.h"
#include "profile/key_codes.h"

namespace rx::ctl {

namespace {

// A listed name, or null for an index the list does not have.
QJsonValue listed(std::span<const std::string_view> list, int index) {
    // Both a negative index and one past the end give null: index 5 in a list of 4, or -1.
    if (index < 0 || index >= int(list.size())) return QJsonValue::Null;
    return q(list[size_t(index)]);
}

QJsonValue keyOf(uint8_t usage) {
    const std::string_view name = KeyNameFromUsage(usage);
    // A usage code without a key name gives null.
    return name.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(q(name));
}

QJsonObject buttonJson(const ProfileRecord& r, Mode m, int slot, const QString& caption,
                       const QStringList& macroNames) {
    const uint8_t type = r.functionType(m, slot);
    QJsonObject b;
    b["button"] = slot + 1;
    b["type"] = type;
    b["function"] = functionWord(type).empty() ? QJsonValue(QJsonValue::Null)
                                               : QJsonValue(q(functionWord(type)));
    b["caption"] = caption;
    switch (static_cast<FunctionType>(type)) {
        case FunctionType::DpiSwitch:
            // Switch kinds start at 1: kind 1 gives the first word, and kind 0 becomes index -1
            // and so null.
            b["dpi"] = listed(dpiKindWords(), r.dpiSwitchKind(m, slot) - 1);
            break;
        case FunctionType::Windows:
            b["name"] = listed(windowsNames(), r.windowsIndex(m, slot));
            break;
        case FunctionType::Multimedia:
            b["name"] = listed(mediaNames(), r.mediaIndex(m, slot));
            break;
        case FunctionType::FireKey: {
            const std::string_view name = FireKeyName(r.fireIndex(m, slot));
            b["key"] = name.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(q(name));
            b["speed"] = r.fireSpeed(m, slot);
            b["times"] = r.fireTimes(m, slot);
            break;
        }
        case FunctionType::SingleKey:
            b["key"] = keyOf(r.singleKeyUsage(m, slot));
            break;
        case FunctionType::ComboKey: {
            const uint8_t bits = r.comboModifier(m, slot);
            QJsonValue modifier = QJsonValue::Null;
            // The whole modifier byte must equal one name's bit. A combination that matches no
            // single name stays null.
            for (std::string_view name : modifierNames())
                if (ModifierBitFromName(name) == bits) modifier = q(name);
            b["modifier"] = modifier;
            QJsonArray keys;
            for (uint8_t usage : {r.comboKey1(m, slot), r.comboKey2(m, slot)})
                if (usage != 0) keys.append(keyOf(usage));
            b["keys"] = keys;
            break;
        }
        case FunctionType::MacroKey: {
            const int index = r.macroNumber(m, slot);
            b["macro_index"] = index;
            // macro_index keeps the raw number. An index past the names read from record.ini gives
            // a null macro name.
            b["macro"] = index < macroNames.size() ? QJsonValue(macroNames[index])
                                                   : QJsonValue(QJsonValue::Null);
            b["repeat"] = listed(repeatWords(), r.macroRepeat(m, slot));
            break;
        }
        default:
            break;
    }
    return b;
}

QString hexColour(const std::array<uint8_t, 3>& rgb) {
    return QString::asprintf("#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
}

}  // namespace

QJsonObject profileJson(const ProfileRecord& r, const ButtonCaptions& captions, int sensorType,
                        const QStringList& macroNames) {
    QJsonObject root;
    // Only Mode::B prints "B"; every other value prints "A".
    root["mode"] = r.currentMode() == Mode::B ? "B" : "A";
    root["report_rate"] = reportRateHz(r.reportRate());
    root["sensor_type"] = sensorType;

    QJsonArray dpi;
    for (int s = 0; s < ProfileRecord::kDpiStages; ++s) {
        // The level is shown 1-based. The value comes from the level's text for this sensor type,
        // converted to a number, and is null when that text is empty.
        const std::string_view text = DpiLevelText(sensorType, r.dpiLevel(s));
        dpi.append(QJsonObject{
            {"stage", s + 1},
            {"enabled", r.stageEnabled(s)},
            {"level", r.dpiLevel(s) + 1},
            {"value", text.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(q(text).toInt())}});
    }
    root["dpi"] = dpi;

    QJsonObject buttons;
    for (Mode m : {Mode::A, Mode::B}) {
        QJsonArray list;
        const auto& names = m == Mode::B ? captions.modeB : captions.modeA;
        for (int slot = 0; slot < 7; ++slot)
            list.append(buttonJson(r, m, slot, names[size_t(slot)], macroNames));
        buttons[m == Mode::B ? "B" : "A"] = list;
    }
    root["buttons"] = buttons;

    const int effect = r.effectMode();
    QJsonObject lighting;
    lighting["effect"] = listed(effectWords(), effect);
    const QString param =
        effect >= 1 && effect <= 3 ? effectParameterText(effect, r.effectParam(effect)) : QString();
    lighting["parameter"] = param.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(param);
    root["lighting"] = lighting;

    QJsonArray colours;
    for (int c = 0; c < ProfileRecord::kLoopColourCount; ++c)
        colours.append(QJsonObject{{"colour", c + 1},
                                   {"rgb", hexColour(r.loopColour(c))},
                                   {"enabled", r.loopColourEnabled(c)}});
    root["colours"] = colours;

    QJsonArray leds;
    for (int stage = 0; stage < 4; ++stage) {
        // Two option bytes hold four 4-bit stages, low nibble first. With ledOption(0) = 0x52,
        // stage 1 gets nibble 0x2 and bits [2], and stage 2 gets nibble 0x5 and bits [1, 3].
        const uint8_t nibble = uint8_t(r.ledOption(stage / 2) >> ((stage % 2) * 4)) & 0x0F;
        QJsonArray bits;
        for (int b = 0; b < 4; ++b)
            if (nibble & (1 << b)) bits.append(b + 1);
        leds.append(QJsonObject{{"stage", stage + 1}, {"bits", bits}});
    }
    root["led"] = leds;
    root["macros"] = QJsonArray::fromStringList(macroNames);
    return root;
}

QJsonObject statusJson(bool connected, bool scrambled, const SensorBlock& s) {
    QJsonObject o;
    o["connected"] = connected;
    // A disconnected mouse yields only "connected": false, with no sensor fields.
    if (!connected) return o;
    o["scrambled"] = scrambled;
    o["sensor_type"] = s.sensorType;
    o["rate"] = s.rate;
    o["option1"] = s.option1;
    o["option2"] = s.option2;
    return o;
}

void printJson(const QJsonObject& object) {
    // Flushed at once, so the JSON is written out before any later error lines and before the
    // exit.
    std::cout << QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString() << std::flush;
}

}  // namespace rx::ctl
