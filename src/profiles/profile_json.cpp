/*
 * Turns a profile (the record's bytes, its sensor type, the button captions and the macros) into
 * the JSON export text and back. Writing goes namedFields, then profileDocument, then writeJson.
 * namedFields gives each known field as a word wherever that word reads back to the same byte.
 * profileDocument reads the result back with a rule-free Reader and puts every byte it does not
 * restore under "other-bytes". writeJson prints the object with a fixed key order. Reading goes
 * readProfileFile, then readNamed, then readOtherBytes, then checkRules, and the first error the
 * Reader records is the one reported. writeAcceptedProfileFile writes and then reads back with the
 * rules, so it only returns text that reading accepts.
 */
#include "profiles/profile_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "macros/macro_codec.h"
#include "profile/dpi_tables.h"
#include "profile/function_names.h"
#include "profile/ini_file.h"
#include "profile/key_codes.h"
#include "profile/ui_texts.h"
#include "profile/validators.h"

namespace rx {

namespace {

// The format this program writes and the newest it reads.
constexpr int kFormatVersion = 1;
// readNamed compares "format" with this exact text and turns away any other document before
// looking at its keys.
const QString kFormatName = QStringLiteral("rx240-profile");

// The caption key of a language is the setting section's title in that language, so writing and
// readCaptions use the same keys.
QString sectionOf(Language language) {
    return UiTexts(language).qtext(ui_text::kSettingSection);
}

// Any mode other than B is written as "A", which matches the two values readNamed accepts.
QString modeKey(Mode m) {
    return m == Mode::B ? QStringLiteral("B") : QStringLiteral("A");
}

// --- Writing: each byte as a word where a word gives back exactly that byte, else its number.

// The word of list at byte - offset, as wordByte reads it back.
QJsonValue wordOr(std::span<const std::string_view> list, uint8_t byte, int offset = 0) {
    // The word is used only if findWord gives this same position back. A word that appears twice,
    // or that findWord resolves to another position, falls back to the number. For example, with
    // offset 1, byte 2 looks at list[1].
    const int index = byte - offset;
    if (index >= 0 && index < int(list.size()) && findWord(list, list[size_t(index)]) == index)
        return q(list[size_t(index)]);
    return byte;
}

// Usage 0 is always written as a number. A name is used only when KeyUsageFromName turns it back
// into the same usage.
QJsonValue keyOr(uint8_t usage) {
    const std::string_view name = KeyNameFromUsage(usage);
    if (usage != 0 && !name.empty() && KeyUsageFromName(name) == usage) return q(name);
    return usage;
}

// A fire key name is used only when fireKeyIndex maps it back to this index. An index with no name
// stays a number.
QJsonValue fireKeyOr(uint8_t index) {
    const std::string_view name = FireKeyName(index);
    if (!name.empty() && fireKeyIndex(name) == index) return q(name);
    return index;
}

// A name is given only when bits equals one modifier's bit exactly. Zero, or a mix of several
// bits, stays a number, and modifierByte reads that number back as it is.
QJsonValue modifierOr(uint8_t bits) {
    for (std::string_view name : modifierNames())
        if (bits != 0 && ModifierBitFromName(name) == bits) return q(name);
    return bits;
}

// readLighting matches a text exactly against effectParameterText, so an index without a text is
// written as its number.
QJsonValue effectParamOr(int effect, uint8_t index) {
    const QString text = effectParameterText(effect, index);
    return text.isEmpty() ? QJsonValue(index) : QJsonValue(text);
}

// Every field is written whatever the button's function, so the bytes of functions that are not
// active survive a round trip. For example, windows-usage with low byte 0x34 and high byte 0x12 is
// written as 4660.
QJsonObject buttonObject(const ProfileRecord& r, Mode m, int slot) {
    QJsonObject b;
    b["function"] = wordOr(functionWords(), r.functionType(m, slot));
    b["dpi-switch"] = wordOr(dpiKindWords(), r.dpiSwitchKind(m, slot), 1);
    b["media-index"] = wordOr(mediaNames(), r.mediaIndex(m, slot));
    b["media-usage"] = r.mediaUsage(m, slot);
    b["windows-index"] = wordOr(windowsNames(), r.windowsIndex(m, slot));
    b["windows-usage"] = r.windowsUsageLow(m, slot) | (r.windowsUsageHigh(m, slot) << 8);
    b["fire-index"] = fireKeyOr(r.fireIndex(m, slot));
    b["fire-code"] = r.fireCode(m, slot);
    b["fire-speed"] = r.fireSpeed(m, slot);
    b["fire-times"] = r.fireTimes(m, slot);
    b["single-key"] = keyOr(r.singleKeyUsage(m, slot));
    b["combo-modifier"] = modifierOr(r.comboModifier(m, slot));
    b["combo-key-1"] = keyOr(r.comboKey1(m, slot));
    b["combo-key-2"] = keyOr(r.comboKey2(m, slot));
    b["macro-index"] = r.macroNumber(m, slot);
    b["macro-repeat"] = wordOr(repeatWords(), r.macroRepeat(m, slot));
    return b;
}

// The named fields only; the bytes they do not give back go to "other-bytes" afterwards.
QJsonObject namedFields(const ProfileFile& p) {
    // Record-level fields come first. report-rate is written in Hz, and readNamed turns it back
    // into a code with reportRateCode.
    const ProfileRecord& r = p.record;
    QJsonObject root;
    root["format"] = kFormatName;
    root["version"] = kFormatVersion;
    root["sensor-type"] = p.sensorType;
    root["report-rate"] = reportRateHz(r.reportRate());
    root["mode"] = modeKey(r.currentMode());

    QJsonArray dpi;
    for (int s = 0; s < ProfileRecord::kDpiStages; ++s) {
        QJsonObject stage;
        // A level the sensor type gives no text for is written as "level", 1-based (byte 0 is
        // level 1). Otherwise it is written as "value", the DPI number from that text, which
        // readDpi looks up again.
        const std::string_view text = DpiLevelText(p.sensorType, r.dpiLevel(s));
        if (text.empty())
            stage["level"] = r.dpiLevel(s) + 1;
        else
            stage["value"] = q(text).toInt();
        stage["enabled"] = r.stageEnabled(s);
        dpi.append(stage);
    }
    root["dpi"] = dpi;

    QJsonObject buttons;
    for (Mode m : {Mode::A, Mode::B}) {
        QJsonArray list;
        for (int slot = 0; slot < ProfileRecord::kSlots; ++slot)
            list.append(buttonObject(r, m, slot));
        buttons[modeKey(m)] = list;
    }
    root["buttons"] = buttons;

    QJsonObject lighting;
    lighting["effect"] = wordOr(effectWords(), r.effectMode());
    // These names follow the effect numbers 1 to 3 in order, the same way readLighting reads them.
    const char* const params[] = {"standard", "respiration", "neon"};
    for (int effect = 1; effect <= 3; ++effect)
        lighting[params[effect - 1]] = effectParamOr(effect, r.effectParam(effect));
    QJsonArray colours;
    for (int c = 0; c < ProfileRecord::kLoopColourCount; ++c) {
        const auto rgb = r.loopColour(c);
        colours.append(
            QJsonObject{{"rgb", QString::asprintf("#%02x%02x%02x", rgb[0], rgb[1], rgb[2])},
                        {"enabled", r.loopColourEnabled(c)}});
    }
    lighting["colours"] = colours;
    QJsonArray leds;
    for (int stage = 0; stage < ProfileRecord::kDpiStages; ++stage) {
        // Each ledOption byte holds two stages: even stages in the low nibble, odd stages in the
        // high nibble. For example, stage 3 is byte 1 shifted by 4. A set bit b is listed as b +
        // 1.
        const int nibble = (r.ledOption(stage / 2) >> ((stage % 2) * 4)) & 0x0F;
        QJsonArray bits;
        for (int b = 0; b < 4; ++b)
            if (nibble & (1 << b)) bits.append(b + 1);
        leds.append(bits);
    }
    lighting["led"] = leds;
    root["lighting"] = lighting;

    root["pointer"] = QJsonObject{{"speed", r.pointerSpeed()},
                                  {"scroll-lines", r.scrollLines()},
                                  {"double-click", r.doubleClick()},
                                  {"enhance-precision", r.enhancePrecision()},
                                  {"scroll-one-screen", r.scrollOneScreen()}};

    QJsonObject captions;
    // Captions are grouped by language section and then by mode. Each list is written as stored,
    // with no length check here; readCaptions requires kCaptionSlots entries.
    for (int l = 0; l < kProfileLanguageCount; ++l) {
        QJsonObject modes;
        for (Mode m : {Mode::A, Mode::B}) {
            const auto& list =
                m == Mode::B ? p.captions[size_t(l)].modeB : p.captions[size_t(l)].modeA;
            QJsonArray names;
            for (const QString& name : list) names.append(name);
            modes[modeKey(m)] = names;
        }
        captions[sectionOf(kProfileLanguages[l])] = modes;
    }
    root["captions"] = captions;

    QJsonArray macros;
    for (const FileMacro& macro : p.macros) {
        QJsonObject o{{"name", macro.name}, {"events", QJsonArray::fromStringList(macro.events)}};
        // loop-count is written only when the macro has one. readMacros requires it for the first
        // kMacroCount macros and refuses it after those.
        if (macro.loopCount) o["loop-count"] = *macro.loopCount;
        macros.append(o);
    }
    root["macros"] = macros;
    return root;
}

// --- Reading: every key known, every value in range, or one line that says where and why.

class Reader {
  public:
    // rules: also refuse what the pages and the other commands refuse; export reads its own
    // text back without them, so that what it finds in the folder can always be written.
    explicit Reader(std::string file, bool rules = true) : file_(std::move(file)), rules_(rules) {}

    // When false, readButton, readCaptions and readMacros skip the checks of the pages and
    // commands. Only the shape and the ranges of the values are checked then.
    bool rules() const { return rules_; }

    // Empty until the first failure. ok() is true exactly when nothing has failed yet.
    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }

    // Only the first failure is kept, as "FILE: WHERE: WHY" (WHERE is left out when it is empty).
    // Later calls change nothing but still return false, so callers can write "return
    // in.fail(...)".
    bool fail(const QString& where, const std::string& why) {
        if (error_.empty())
            error_ = shown(QString::fromStdString(file_)) + ": " +
                     (where.isEmpty() ? "" : where.toStdString() + ": ") + why;
        return false;
    }

    // Every key of o is one of known or extra, and every one of known is there.
    bool keys(const QJsonObject& o, const QString& where, std::initializer_list<const char*> known,
              std::initializer_list<const char*> extra = {}) {
        // An unknown key is reported before a missing one. The message lists the known keys and
        // then the extra ones, whose presence is optional.
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool listed = false;
            for (const char* k : known) listed = listed || it.key() == QLatin1String(k);
            for (const char* k : extra) listed = listed || it.key() == QLatin1String(k);
            if (!listed) {
                std::string names;
                for (const char* k : known) names += std::string(names.empty() ? "" : ", ") + k;
                for (const char* k : extra) names += std::string(", ") + k;
                return fail(where,
                            "unknown key '" + shown(it.key()) + "'; the keys here are " + names);
            }
        }
        for (const char* k : known)
            if (!o.contains(QLatin1String(k)))
                return fail(where, std::string("the key '") + k + "' is missing");
        return true;
    }

    // Each of these helpers fails through fail() and returns nullopt, so a caller can read several
    // values and test ok() once at the end.
    std::optional<QJsonObject> object(const QJsonValue& v, const QString& where) {
        if (!v.isObject()) {
            fail(where, "an object { ... } is expected");
            return std::nullopt;
        }
        return v.toObject();
    }

    // A size of -1 accepts a list of any length. A size of 0 or more requires exactly that many
    // entries.
    std::optional<QJsonArray> array(const QJsonValue& v, const QString& where, qsizetype size) {
        if (!v.isArray() || (size >= 0 && v.toArray().size() != size)) {
            fail(where, size >= 0 ? "a list of " + std::to_string(size) + " entries is expected"
                                  : std::string("a list [ ... ] is expected"));
            return std::nullopt;
        }
        return v.toArray();
    }

    // JSON numbers arrive as doubles. Any value that is not a number, that has a fractional part,
    // or that lies outside lo..hi fails. For example, 3.0 passes as 3, while 2.5 and "3" fail.
    std::optional<int> integer(const QJsonValue& v, const QString& where, int lo, int hi) {
        const double d = v.toDouble(-1e300);
        if (!v.isDouble() || std::floor(d) != d || d < lo || d > hi) {
            fail(where, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                            " is expected");
            return std::nullopt;
        }
        return int(d);
    }

    // Only JSON true or false is accepted. 0 and 1 are not.
    std::optional<bool> boolean(const QJsonValue& v, const QString& where) {
        if (!v.isBool()) {
            fail(where, "true or false is expected");
            return std::nullopt;
        }
        return v.toBool();
    }

    // Only a JSON string is accepted. A number is never turned into a text.
    std::optional<QString> string(const QJsonValue& v, const QString& where) {
        if (!v.isString()) {
            fail(where, "a text in double quotes is expected");
            return std::nullopt;
        }
        return v.toString();
    }

    // A byte given as a name (what lookup finds) or as its number.
    using Lookup = std::function<std::optional<uint8_t>(const std::string&)>;
    // A value that is not a string must be a byte number from 0 to 255. A string must be found by
    // lookup. The failure message lists the accepted words and mentions the numeric form as well.
    std::optional<uint8_t> named(const QJsonValue& v, const QString& where, const Lookup& lookup,
                                 const char* what, const std::string& accepted) {
        if (!v.isString()) return byteNumber(v, where);
        if (const auto byte = lookup(v.toString().toStdString())) return byte;
        fail(where, "'" + shown(v.toString()) + "' is not " + what + "; accepted: " + accepted +
                        ", or a number from 0 to 255");
        return std::nullopt;
    }

    // A word of list stands for its position plus offset.
    std::optional<uint8_t> wordByte(const QJsonValue& v, const QString& where,
                                    std::span<const std::string_view> list, int offset = 0) {
        // The reverse of wordOr. For example, with offset 1 the word at position 0 gives byte 1.
        return named(
            v, where,
            [&](const std::string& word) -> std::optional<uint8_t> {
                if (const auto i = findWord(list, word)) return uint8_t(*i + offset);
                return std::nullopt;
            },
            "accepted", acceptedList(list));
    }

    // The word first goes through keyName, and the name that returns is turned into a usage.
    std::optional<uint8_t> keyByte(const QJsonValue& v, const QString& where) {
        return named(
            v, where,
            [](const std::string& word) -> std::optional<uint8_t> {
                if (const auto name = keyName(word)) return KeyUsageFromName(*name);
                return std::nullopt;
            },
            "a key name", keyNamesAccepted());
    }

    std::optional<uint8_t> fireByte(const QJsonValue& v, const QString& where) {
        return named(
            v, where,
            [](const std::string& word) -> std::optional<uint8_t> {
                if (const auto i = fireKeyIndex(word)) return uint8_t(*i);
                return std::nullopt;
            },
            "a fire key", fireKeysAccepted());
    }

    // The word is first found in modifierNames, and then the bit of the name stored there is
    // returned.
    std::optional<uint8_t> modifierByte(const QJsonValue& v, const QString& where) {
        return named(
            v, where,
            [](const std::string& word) -> std::optional<uint8_t> {
                if (const auto i = findWord(modifierNames(), word))
                    return ModifierBitFromName(modifierNames()[size_t(*i)]);
                return std::nullopt;
            },
            "a modifier", acceptedList(modifierNames()));
    }

    // The shared 0 to 255 check behind every plain byte field and behind any number given where a
    // name is accepted.
    std::optional<uint8_t> byteNumber(const QJsonValue& v, const QString& where) {
        const auto n = integer(v, where, 0, 255);
        return n ? std::optional<uint8_t>(uint8_t(*n)) : std::nullopt;
    }

  private:
    // The name used at the start of every error message. profileDocument uses "export".
    std::string file_;
    bool rules_;
    // Holds only the first failure (see fail).
    std::string error_;
};

// Builds the WHERE part of error messages, for example "buttons.A[3].function".
QString at(const QString& path, const char* key) {
    return path.isEmpty() ? QString::fromLatin1(key) : path + '.' + QLatin1String(key);
}
// Indexes are shown 1-based, so at("dpi", 0) gives "dpi[1]".
QString at(const QString& path, qsizetype index) {
    return path + '[' + QString::number(index + 1) + ']';
}

// Every field is read before ok() is tested once, so the first bad field is the one reported.
// Nothing is stored in r for this slot until all the fields and the rules pass. Slots read earlier
// are already stored by then.
bool readButton(Reader& in, const QJsonValue& value, const QString& where, ProfileRecord& r, Mode m,
                int slot) {
    const auto b = in.object(value, where);
    if (!b || !in.keys(*b, where,
                       {"function", "dpi-switch", "media-index", "media-usage", "windows-index",
                        "windows-usage", "fire-index", "fire-code", "fire-speed", "fire-times",
                        "single-key", "combo-modifier", "combo-key-1", "combo-key-2", "macro-index",
                        "macro-repeat"}))
        return false;
    auto field = [&](const char* key) { return (*b)[QLatin1String(key)]; };
    const auto function = in.wordByte(field("function"), at(where, "function"), functionWords());
    const auto dpiKind =
        in.wordByte(field("dpi-switch"), at(where, "dpi-switch"), dpiKindWords(), 1);
    const auto mediaIndex =
        in.wordByte(field("media-index"), at(where, "media-index"), mediaNames());
    const auto mediaUsage = in.byteNumber(field("media-usage"), at(where, "media-usage"));
    const auto windowsIndex =
        in.wordByte(field("windows-index"), at(where, "windows-index"), windowsNames());
    const auto windowsUsage =
        in.integer(field("windows-usage"), at(where, "windows-usage"), 0, 65535);
    const auto fireIndex = in.fireByte(field("fire-index"), at(where, "fire-index"));
    const auto fireCode = in.byteNumber(field("fire-code"), at(where, "fire-code"));
    const auto fireSpeed = in.byteNumber(field("fire-speed"), at(where, "fire-speed"));
    const auto fireTimes = in.byteNumber(field("fire-times"), at(where, "fire-times"));
    const auto single = in.keyByte(field("single-key"), at(where, "single-key"));
    const auto modifier = in.modifierByte(field("combo-modifier"), at(where, "combo-modifier"));
    const auto key1 = in.keyByte(field("combo-key-1"), at(where, "combo-key-1"));
    const auto key2 = in.keyByte(field("combo-key-2"), at(where, "combo-key-2"));
    const auto macro = in.byteNumber(field("macro-index"), at(where, "macro-index"));
    const auto repeat =
        in.wordByte(field("macro-repeat"), at(where, "macro-repeat"), repeatWords());
    if (!in.ok()) return false;
    // The fields of the function the button has must be what its popup or list can give;
    // the other functions' fields are kept as they are.
    if (in.rules()) {
        // Only the field of the button's active function is checked against what the configurator
        // offers. Fields of inactive functions may hold any byte.
        switch (FunctionType(*function)) {
            case FunctionType::DpiSwitch:
                // DPI kind bytes are 1 to 3, because dpiKindWords starts at offset 1.
                if (*dpiKind < 1 || *dpiKind > 3)
                    return in.fail(at(where, "dpi-switch"),
                                   "a DPI Switch button is " + acceptedList(dpiKindWords()));
                break;
            case FunctionType::Multimedia:
                if (*mediaIndex >= mediaNames().size())
                    return in.fail(at(where, "media-index"),
                                   "a Multimedia button is one of " + acceptedList(mediaNames()));
                break;
            case FunctionType::Windows:
                if (*windowsIndex >= windowsNames().size())
                    return in.fail(at(where, "windows-index"),
                                   "a Windows button is one of " + acceptedList(windowsNames()));
                break;
            case FunctionType::FireKey:
                if (FireKeyName(*fireIndex).empty())
                    return in.fail(at(where, "fire-index"), "a Fire Key button names a fire key");
                // Only the lower bound is checked, because byteNumber already limits the speed to
                // 255.
                if (*fireSpeed < kFireSpeedMin)
                    return in.fail(
                        at(where, "fire-speed"),
                        "the fire key's speed is " + std::to_string(kFireSpeedMin) + " to 255");
                break;
            case FunctionType::SingleKey:
                // Usage 0 means no key, so a Single Key button must name a real key.
                if (*single == 0)
                    return in.fail(at(where, "single-key"), "a Single Key button names a key");
                break;
            default:
                break;
        }
    }
    // Stored in the same order buttonObject writes the fields. windows-usage is split back into
    // its low and high bytes.
    r.setFunctionType(m, slot, *function);
    r.setDpiSwitchKind(m, slot, *dpiKind);
    r.setMediaIndex(m, slot, *mediaIndex);
    r.setMediaUsage(m, slot, *mediaUsage);
    r.setWindowsIndex(m, slot, *windowsIndex);
    r.setWindowsUsageLow(m, slot, uint8_t(*windowsUsage & 0xFF));
    r.setWindowsUsageHigh(m, slot, uint8_t(*windowsUsage >> 8));
    r.setFireIndex(m, slot, *fireIndex);
    r.setFireCode(m, slot, *fireCode);
    r.setFireSpeed(m, slot, *fireSpeed);
    r.setFireTimes(m, slot, *fireTimes);
    r.setSingleKeyUsage(m, slot, *single);
    r.setComboModifier(m, slot, *modifier);
    r.setComboKey1(m, slot, *key1);
    r.setComboKey2(m, slot, *key2);
    r.setMacroNumber(m, slot, *macro);
    r.setMacroRepeat(m, slot, *repeat);
    return true;
}

// The list must have exactly kDpiStages entries. Each stage gives exactly one of "value" or
// "level", and "enabled" is always required.
bool readDpi(Reader& in, const QJsonValue& value, int sensorType, ProfileRecord& r) {
    const auto stages = in.array(value, "dpi", ProfileRecord::kDpiStages);
    if (!stages) return false;
    for (int s = 0; s < ProfileRecord::kDpiStages; ++s) {
        const QString where = at("dpi", s);
        const auto stage = in.object((*stages)[s], where);
        if (!stage || !in.keys(*stage, where, {"enabled"}, {"value", "level"})) return false;
        const bool hasValue = stage->contains("value"), hasLevel = stage->contains("level");
        if (hasValue == hasLevel) return in.fail(where, "give either 'value' or 'level'");
        if (hasLevel) {
            // A level is from 1 to 256 and is stored as the byte level - 1, so level 1 becomes
            // byte 0.
            const auto level = in.integer((*stage)["level"], at(where, "level"), 1, 256);
            if (!level) return false;
            r.setDpiLevel(s, uint8_t(*level - 1));
        } else {
            const auto dpi = in.integer((*stage)["value"], at(where, "value"), 1, 100000);
            if (!dpi) return false;
            std::optional<int> found;
            std::string values;
            // The value is compared with each level's text for this sensor type, and the same pass
            // builds the list shown when nothing matches. If two levels share a text, the last one
            // wins. For example, 800 matches the level whose text is "800".
            for (int i = 0; i < DpiLevelCount(sensorType); ++i) {
                const std::string text(DpiLevelText(sensorType, i));
                if (text == std::to_string(*dpi)) found = i;
                values += (values.empty() ? "" : ", ") + text;
            }
            if (!found)
                return in.fail(at(where, "value"),
                               std::to_string(*dpi) + " DPI is not offered on sensor type " +
                                   std::to_string(sensorType) + "; accepted: " + values +
                                   " (or 'level' instead of 'value')");
            r.setDpiLevel(s, uint8_t(*found));
        }
        const auto enabled = in.boolean((*stage)["enabled"], at(where, "enabled"));
        if (!enabled) return false;
        r.setStageEnabled(s, *enabled);
    }
    return true;
}

// The effect comes from effectWords. Each of the three effect parameters may be an exact text of
// that effect or a byte number.
bool readLighting(Reader& in, const QJsonValue& value, ProfileRecord& r) {
    const auto o = in.object(value, "lighting");
    if (!o ||
        !in.keys(*o, "lighting", {"effect", "standard", "respiration", "neon", "colours", "led"}))
        return false;
    const auto effect = in.wordByte((*o)["effect"], "lighting.effect", effectWords());
    if (!effect) return false;
    r.setEffectMode(*effect);
    const char* const params[] = {"standard", "respiration", "neon"};
    for (int e = 1; e <= 3; ++e) {
        const QJsonValue v = (*o)[QLatin1String(params[e - 1])];
        const QString where = at("lighting", params[e - 1]);
        // The text must equal one of effectParameterText(e, i) exactly, including case. The
        // matching i is stored.
        if (v.isString()) {
            std::optional<int> found;
            QStringList accepted;
            for (int i = 0; i < effectParameterCount(e); ++i) {
                accepted.append(effectParameterText(e, i));
                if (effectParameterText(e, i) == v.toString()) found = i;
            }
            if (!found)
                return in.fail(where, "'" + shown(v.toString()) + "' is not offered; accepted: " +
                                          accepted.join(", ").toStdString());
            r.setEffectParam(e, uint8_t(*found));
        } else {
            const auto n = in.byteNumber(v, where);
            if (!n) return false;
            r.setEffectParam(e, *n);
        }
    }
    const auto colours = in.array((*o)["colours"], "lighting.colours", 8);
    if (!colours) return false;
    for (int c = 0; c < ProfileRecord::kLoopColourCount; ++c) {
        const QString where = at("lighting.colours", c);
        const auto colour = in.object((*colours)[c], where);
        if (!colour || !in.keys(*colour, where, {"rgb", "enabled"})) return false;
        const auto rgb = in.string((*colour)["rgb"], at(where, "rgb"));
        const auto enabled = in.boolean((*colour)["enabled"], at(where, "enabled"));
        if (!rgb || !enabled) return false;
        // Exactly '#' followed by six hex digits. For example, "#ff8000" gives 0xff8000, which
        // splits into 255, 128 and 0 below.
        bool ok = rgb->size() == 7 && rgb->startsWith('#');
        const uint value = ok ? rgb->mid(1).toUInt(&ok, 16) : 0;
        if (!ok)
            return in.fail(at(where, "rgb"),
                           "'" + shown(*rgb) + "' is not a colour; accepted: '#rrggbb'");
        r.setLoopColour(c, uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value));
        r.setLoopColourEnabled(c, *enabled);
    }
    const auto leds = in.array((*o)["led"], "lighting.led", ProfileRecord::kDpiStages);
    if (!leds) return false;
    for (int stage = 0; stage < ProfileRecord::kDpiStages; ++stage) {
        const QString where = at("lighting.led", stage);
        // Each stage's list may have any length, with entries from 1 to 4. A repeated bit is
        // harmless because the bits are ORed together.
        const auto bits = in.array((*leds)[stage], where, -1);
        if (!bits) return false;
        int nibble = 0;
        for (qsizetype i = 0; i < bits->size(); ++i) {
            const auto bit = in.integer((*bits)[i], at(where, i), 1, 4);
            if (!bit) return false;
            nibble |= 1 << (*bit - 1);
        }
        const int shift = (stage % 2) * 4;
        // Only this stage's nibble is replaced. The other stage that shares the byte keeps its
        // bits.
        const uint8_t old = r.ledOption(stage / 2);
        r.setLedOption(stage / 2, uint8_t((old & ~(0x0F << shift)) | (nibble << shift)));
    }
    return true;
}

// The three byte fields and the two booleans are all read before ok() is tested, then stored
// together.
bool readPointer(Reader& in, const QJsonValue& value, ProfileRecord& r) {
    const auto o = in.object(value, "pointer");
    if (!o || !in.keys(*o, "pointer",
                       {"speed", "scroll-lines", "double-click", "enhance-precision",
                        "scroll-one-screen"}))
        return false;
    const auto speed = in.byteNumber((*o)["speed"], "pointer.speed");
    const auto lines = in.byteNumber((*o)["scroll-lines"], "pointer.scroll-lines");
    const auto dbl = in.byteNumber((*o)["double-click"], "pointer.double-click");
    const auto precision = in.boolean((*o)["enhance-precision"], "pointer.enhance-precision");
    const auto screen = in.boolean((*o)["scroll-one-screen"], "pointer.scroll-one-screen");
    if (!in.ok()) return false;
    r.setPointerSpeed(*speed);
    r.setScrollLines(*lines);
    r.setDoubleClick(*dbl);
    r.setEnhancePrecision(*precision);
    r.setScrollOneScreen(*screen);
    return true;
}

// The keys are the three language section titles. Their UTF-8 copies in names must outlive the
// keys() call, because it keeps only pointers.
bool readCaptions(Reader& in, const QJsonValue& value, ProfileFile& p) {
    const auto o = in.object(value, "captions");
    if (!o) return false;
    const QString sections[] = {sectionOf(kProfileLanguages[0]), sectionOf(kProfileLanguages[1]),
                                sectionOf(kProfileLanguages[2])};
    const QByteArray names[] = {sections[0].toUtf8(), sections[1].toUtf8(), sections[2].toUtf8()};
    if (!in.keys(*o, "captions",
                 {names[0].constData(), names[1].constData(), names[2].constData()}))
        return false;
    for (int l = 0; l < kProfileLanguageCount; ++l) {
        const QString where = at("captions", names[l].constData());
        const auto modes = in.object((*o)[sections[l]], where);
        if (!modes || !in.keys(*modes, where, {"A", "B"})) return false;
        for (Mode m : {Mode::A, Mode::B}) {
            const QString modeWhere = where + '.' + modeKey(m);
            const auto list = in.array((*modes)[modeKey(m)], modeWhere, kCaptionSlots);
            if (!list) return false;
            auto& target = m == Mode::B ? p.captions[size_t(l)].modeB : p.captions[size_t(l)].modeA;
            for (int slot = 0; slot < kCaptionSlots; ++slot) {
                const auto text = in.string((*list)[slot], at(modeWhere, slot));
                if (!text) return false;
                // The caption rule is applied only with rules on. Without them, any string is
                // stored.
                if (in.rules() && CheckCaption(*text) != CaptionProblem::None)
                    return in.fail(at(modeWhere, slot),
                                   "a button name is one line of at most 1023 characters, "
                                   "without control characters or half of a surrogate pair");
                target[size_t(slot)] = *text;
            }
        }
    }
    return true;
}

// Why a macro name cannot be, as the macro page and rx240ctl macro new refuse it.
std::string macroNameRule(MacroNameProblem problem) {
    switch (problem) {
        case MacroNameProblem::Blank:
            return "a macro name is not blank";
        case MacroNameProblem::TooLong:
            return "a macro name has 1 to " + std::to_string(kMacroNameMaxLength) + " characters";
        default:
            return "no [ or ], no line break or other control character, no ; or # first, no "
                   "blank first or last";
    }
}

// NotAsWritten shows the form CheckMacroEntry expects, which it passes back through expected.
std::string macroEntryRule(MacroEntryProblem problem, const QString& expected) {
    switch (problem) {
        case MacroEntryProblem::UnknownKey:
            return "the key name is not one of those 'rx240ctl complete keys' lists, nor "
                   "L-Button, R-Button or M-Button";
        case MacroEntryProblem::DelayOutOfRange:
            return "a delay is 0 to " + std::to_string(kMacroDelayMaxMs) + " ms";
        case MacroEntryProblem::NotAsWritten:
            return "the event list writes it '" + shown(expected) + "'";
        default:
            return "an event is 'KEY   Dn' or 'KEY   Up', a delay 'N ms'";
    }
}

// Macros keep the file's order, and position k is the slot number for the first kMacroCount of
// them. With rules on, two names with the same MacroNameKey are refused.
bool readMacros(Reader& in, const QJsonValue& value, ProfileFile& p) {
    const auto list = in.array(value, "macros", -1);
    if (!list) return false;
    QSet<QString> names;  // as record.ini tells sections apart
    names.reserve(list->size());
    for (qsizetype k = 0; k < list->size(); ++k) {
        const QString where = at("macros", k);
        const auto o = in.object((*list)[k], where);
        if (!o) return false;
        // Tested before keys() so that a loop count on an extra macro gets this specific message
        // instead of "unknown key".
        if (k >= kMacroCount && o->contains("loop-count"))
            return in.fail(where,
                           "only the first twelve macros have a slot in the mouse and a "
                           "loop count");
        // Slotted macros must give loop-count. Later macros must not.
        if (k < kMacroCount ? !in.keys(*o, where, {"name", "events", "loop-count"})
                            : !in.keys(*o, where, {"name", "events"}))
            return false;
        FileMacro macro;
        const auto name = in.string((*o)["name"], at(where, "name"));
        if (!name) return false;
        if (const MacroNameProblem problem = CheckMacroNameForm(*name);
            in.rules() && problem != MacroNameProblem::None)
            return in.fail(at(where, "name"), "'" + shown(*name) + "' cannot be a macro name: " +
                                                  macroNameRule(problem));
        const QString key = MacroNameKey(*name);
        if (in.rules() && names.contains(key))
            return in.fail(at(where, "name"), "the macro '" + shown(*name) + "' is given twice");
        names.insert(key);
        macro.name = *name;
        const auto events = in.array((*o)["events"], at(where, "events"), -1);
        if (!events) return false;
        for (qsizetype j = 0; j < events->size(); ++j) {
            const QString eventWhere = at(at(where, "events"), j);
            const auto text = in.string((*events)[j], eventWhere);
            if (!text) return false;
            QString expected;
            if (const MacroEntryProblem problem =
                    in.rules() ? CheckMacroEntry(*text, &expected) : MacroEntryProblem::None;
                problem != MacroEntryProblem::None)
                return in.fail(eventWhere, "'" + shown(*text) + "' is no event or delay: " +
                                               macroEntryRule(problem, expected));
            macro.events.append(*text);
        }
        // The size of the encoded events must fit a mouse slot. This is checked only with rules
        // on.
        if (const size_t bytes = MacroEventBytes(macro.events);
            in.rules() && bytes > kMacroEventBytes)
            return in.fail(where, "the events of '" + shown(*name) + "' need " +
                                      std::to_string(bytes) +
                                      " bytes; a macro of the mouse holds 126");
        if (k < kMacroCount) {
            // 0 is what a slot holds after it was cleared for an empty macro, and it stays when
            // events are confirmed into that macro later; a folder in that state must come
            // back from its own export.
            const auto loop =
                in.integer((*o)["loop-count"], at(where, "loop-count"), 0, kLoopCountMax);
            if (!loop) return false;
            macro.loopCount = uint16_t(*loop);
        }
        p.macros.push_back(macro);
    }
    return true;
}

// The macro slots as the macros give them: events encoded as the advanced page encodes them,
// the loop count in front.
void encodeMacros(ProfileFile& p) {
    for (int k = 0; k < kMacroCount && k < int(p.macros.size()); ++k) {
        const FileMacro& macro = p.macros[size_t(k)];
        const MacroSlot slot = p.record.macroSlot(k);
        encodeMacroSlot(macro.events, slot);
        setMacroLoopCount(slot, macro.loopCount.value_or(0));
    }
}

// The named fields of root into p; other-bytes not applied.
bool readNamed(Reader& in, const QJsonObject& root, ProfileFile& p) {
    // Format and version are checked before the key list, so a foreign or newer file gets a clear
    // message and not a complaint about unknown keys.
    if (root["format"] != QJsonValue(kFormatName))
        return in.fail({}, "not an RX-240 profile (its \"format\" is not \"rx240-profile\")");
    const auto version = in.integer(root["version"], "version", 1, INT_MAX);
    if (!version) return false;
    if (*version > kFormatVersion)
        return in.fail({}, "written in profile format version " + std::to_string(*version) +
                               " by a newer rx240ctl; this one reads version " +
                               std::to_string(kFormatVersion) + " and older");
    if (!in.keys(root, {},
                 {"format", "version", "sensor-type", "report-rate", "mode", "dpi", "buttons",
                  "lighting", "pointer", "captions", "macros"},
                 {"other-bytes"}))
        return false;
    // The sensor type is read before the DPI stages because readDpi needs it to match values.
    const auto sensor = in.integer(root["sensor-type"], "sensor-type", 0, 3);
    if (!sensor) return false;
    p.sensorType = *sensor;
    ProfileRecord& r = p.record;
    // The range check gives a clear message for far-off numbers. reportRateCode then accepts only
    // the four rates.
    const auto hz = in.integer(root["report-rate"], "report-rate", 125, 1000);
    if (!hz) return false;
    const std::optional<uint8_t> rateCode = reportRateCode(*hz);
    if (!rateCode) return in.fail("report-rate", "accepted: 125, 250, 500 or 1000");
    r.setReportRate(*rateCode);
    const auto mode = in.string(root["mode"], "mode");
    if (!mode) return false;
    if (*mode != "A" && *mode != "B") return in.fail("mode", "accepted: \"A\" or \"B\"");
    r.setCurrentMode(*mode == "B" ? Mode::B : Mode::A);
    if (!readDpi(in, root["dpi"], p.sensorType, r)) return false;
    const auto buttons = in.object(root["buttons"], "buttons");
    if (!buttons || !in.keys(*buttons, "buttons", {"A", "B"})) return false;
    for (Mode m : {Mode::A, Mode::B}) {
        const QString where = "buttons." + modeKey(m);
        const auto list = in.array((*buttons)[modeKey(m)], where, ProfileRecord::kSlots);
        if (!list) return false;
        for (int slot = 0; slot < ProfileRecord::kSlots; ++slot)
            if (!readButton(in, (*list)[slot], at(where, slot), r, m, slot)) return false;
    }
    if (!readLighting(in, root["lighting"], r) || !readPointer(in, root["pointer"], r) ||
        !readCaptions(in, root["captions"], p) || !readMacros(in, root["macros"], p))
        return false;
    // This runs after readMacros, so the macro slot bytes come from the events. other-bytes,
    // applied later, can still override them.
    encodeMacros(p);
    return true;
}

// other-bytes is optional. Each key must be a byte offset written in its plain decimal form, so
// "07" and "+7" are refused even though they parse as 7. Its bytes overwrite whatever the named
// fields set.
bool readOtherBytes(Reader& in, const QJsonValue& value, ProfileRecord& r) {
    if (value.isUndefined()) return true;
    const auto o = in.object(value, "other-bytes");
    if (!o) return false;
    for (auto it = o->begin(); it != o->end(); ++it) {
        bool ok = false;
        const int offset = it.key().toInt(&ok);
        if (!ok || offset < 0 || offset >= int(ProfileRecord::kSize) ||
            QString::number(offset) != it.key())
            return in.fail("other-bytes", "'" + shown(it.key()) +
                                              "' is not a byte offset of the profile (0 to " +
                                              std::to_string(ProfileRecord::kSize - 1) + ")");
        const auto byte = in.byteNumber(it.value(), "other-bytes." + it.key());
        if (!byte) return false;
        r.data()[offset] = *byte;
    }
    return true;
}

// What the configurator and the other commands would refuse to leave behind.
bool checkRules(Reader& in, const ProfileFile& p) {
    const ProfileRecord& r = p.record;
    bool anyStage = false;
    for (int flag = 0; flag < ProfileRecord::kStageFlags; ++flag)
        anyStage = anyStage || r.stageEnabled(flag);
    if (!anyStage) return in.fail("dpi", "no stage is enabled; at least one stays enabled");
    if (const auto m = ModeWithoutLeftClick(r))
        return in.fail("buttons." + modeKey(*m),
                       "none of the 12 buttons is left-click: Left key must be selected!");
    for (Mode m : {Mode::A, Mode::B}) {
        for (int slot = 0; slot < ProfileRecord::kSlots; ++slot) {
            if (r.functionType(m, slot) != uint8_t(FunctionType::MacroKey)) continue;
            const QString where = at("buttons." + modeKey(m), slot);
            const int index = r.macroNumber(m, slot);
            switch (CheckMacroBinding(index, r.macroRepeat(m, slot), int(p.macros.size()))) {
                case MacroBindingProblem::None:
                    break;
                case MacroBindingProblem::IndexOutOfRange:
                    return in.fail(at(where, "macro-index"),
                                   "a macro button names one of the first twelve macros, 0 "
                                   "to 11");
                case MacroBindingProblem::NoSuchMacro:
                    return in.fail(at(where, "macro-index"),
                                   std::to_string(index) + " names no macro: the file has " +
                                       std::to_string(p.macros.size()) + " macros");
                case MacroBindingProblem::RepeatOutOfRange:
                    return in.fail(at(where, "macro-repeat"),
                                   "a macro button repeats by " + acceptedList(repeatWords()));
            }
        }
    }
    return true;
}

// --- The folder's files.

QJsonObject profileDocument(const ProfileFile& p) {
    QJsonObject root = namedFields(p);
    // Read back what the names give, and keep the bytes they do not as they are.
    Reader again("export", false);
    ProfileFile rebuilt;
    // Only the first twelve macros reach the record; reading back the rest would only cost.
    const QJsonArray macros = root["macros"].toArray();
    QJsonArray slotted;
    // Only the macros that are encoded into the record can change its bytes, so the rest are left
    // out of the copy that is read back.
    for (qsizetype k = 0; k < kMacroCount && k < macros.size(); ++k) slotted.append(macros[k]);
    QJsonObject slottedRoot = root;
    slottedRoot["macros"] = slotted;
    if (!readNamed(again, slottedRoot, rebuilt)) return {};
    QJsonObject other;
    for (size_t i = 0; i < ProfileRecord::kSize; ++i)
        if (rebuilt.record.data()[i] != p.record.data()[i])
            other[QString::number(i)] = p.record.data()[i];
    if (!other.isEmpty()) root["other-bytes"] = other;
    return root;
}

// The keys in the order a reader expects them: what the file is first, then the record as the
// pages show it; keys not listed follow in alphabetical order.
int keyRank(const QString& key) {
    // clang-format off
    static const char* const order[] = {
        "format", "version", "sensor-type", "report-rate", "mode", "dpi", "buttons", "lighting",
        "pointer", "captions", "macros", "other-bytes", "value", "level", "rgb", "enabled",
        "function", "dpi-switch", "media-index", "media-usage", "windows-index", "windows-usage",
        "fire-index", "fire-code", "fire-speed", "fire-times", "single-key", "combo-modifier",
        "combo-key-1", "combo-key-2", "macro-index", "macro-repeat", "effect", "standard",
        "respiration", "neon", "colours", "led", "speed", "scroll-lines", "double-click",
        "enhance-precision", "scroll-one-screen", "name", "loop-count", "events"};
    // clang-format on
    for (size_t i = 0; i < std::size(order); ++i)
        if (key == QLatin1String(order[i])) return int(i);
    return int(std::size(order));
}

// Strings or numbers for writeJson, whether keys or values.
QByteArray scalarText(const QJsonValue& v) {
    // Most texts are printable ASCII that needs no escaping; a document per macro event would
    // dominate a big export.
    if (v.isString()) {
        const QString s = v.toString();
        if (std::all_of(s.begin(), s.end(),
                        [](QChar c) { return c >= u' ' && c <= u'~' && c != u'"' && c != u'\\'; }))
            return '"' + s.toLatin1() + '"';
    }
    // One-element array: the library's escaping, without the brackets.
    QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // For example, 5 becomes "[5]" and is cut down to "5". A string with a quote gets the
    // library's escaping.
    return text.mid(1, text.size() - 2);
}

// Indented JSON with keys in keyRank order; lists of plain values on one line.
void writeJson(const QJsonValue& v, int depth, QByteArray& out) {
    // Scalars are written on the spot. Objects and arrays are indented by four spaces per depth.
    if (!v.isObject() && !v.isArray()) {
        out += scalarText(v);
        return;
    }
    const QByteArray indent(4 * (depth + 1), ' '), closing(4 * depth, ' ');
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        QStringList keys = o.keys();
        std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
            return keyRank(a) < keyRank(b);
        });
        // An object of at most three keys whose values are all scalars goes on one line, for
        // example {"value": 800, "enabled": true}.
        const bool small =
            keys.size() <= 3 && std::none_of(o.begin(), o.end(), [](const QJsonValue& e) {
                return e.isObject() || e.isArray();
            });
        if (small) {
            // A DPI stage or a colour: one line each.
            out += "{";
            for (qsizetype i = 0; i < keys.size(); ++i)
                out += (i ? ", " : "") + scalarText(keys[i]) + ": " + scalarText(o[keys[i]]);
            out += "}";
            return;
        }
        out += "{\n";
        for (qsizetype i = 0; i < keys.size(); ++i) {
            out += indent + scalarText(keys[i]) + ": ";
            writeJson(o[keys[i]], depth + 1, out);
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        out += closing + "}";
    } else if (v.isArray()) {
        const QJsonArray a = v.toArray();
        // A list of only numbers or booleans goes on one line, for example [1, 3]. The comma
        // replacement cannot touch text, because such lists hold no strings. Lists of strings or
        // objects get one entry per line.
        const bool flat = std::none_of(a.begin(), a.end(), [](const QJsonValue& e) {
            return e.isObject() || e.isArray() || e.isString();
        });
        if (flat || a.isEmpty()) {
            out += QJsonDocument(a).toJson(QJsonDocument::Compact).replace(",", ", ");
            return;
        }
        out += "[\n";
        for (qsizetype i = 0; i < a.size(); ++i) {
            out += indent;
            writeJson(a[i], depth + 1, out);
            out += i + 1 < a.size() ? ",\n" : "\n";
        }
        out += closing + "]";
    }
}

// "line L, column C" of a character offset in text.
std::string position(const QByteArray& text, int offset) {
    int line = 1, column = 1;
    for (int i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

// Returns empty when profileDocument cannot read its own named fields back. Otherwise it returns
// the text, ending in a newline.
QByteArray writeProfileFile(const ProfileFile& profile) {
    const QJsonObject root = profileDocument(profile);
    if (root.isEmpty()) return {};
    QByteArray text;
    writeJson(root, 0, text);
    return text + '\n';
}

// Order matters: the named fields, then other-bytes on top of them, then the rules on the final
// record. error is set only when nullopt is returned.
std::optional<ProfileFile> readProfileFile(const QByteArray& text, const std::string& fileName,
                                           std::string& error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (document.isNull()) {
        error = fileName + ": " + position(text, parseError.offset) + ": " +
                parseError.errorString().toStdString();
        return std::nullopt;
    }
    Reader in(fileName);
    ProfileFile p;
    if (!document.isObject()) {
        // A valid JSON array or scalar gets this message and not a parse error.
        in.fail({}, "not an RX-240 profile (no { ... } around it)");
    } else if (readNamed(in, document.object(), p) &&
               readOtherBytes(in, document.object().value("other-bytes"), p.record)) {
        checkRules(in, p);
    }
    if (!in.ok()) {
        error = in.error();
        return std::nullopt;
    }
    return p;
}

// The written text is read back with the rules, so only text readProfileFile would accept is
// returned. error is set when either the writing or the reading back fails.
QByteArray writeAcceptedProfileFile(const ProfileFile& profile, const std::string& fileName,
                                    std::string& error) {
    const QByteArray text = writeProfileFile(profile);
    if (text.isEmpty()) {
        error = fileName + ": the profile could not be written as a file";
        return {};
    }
    if (!readProfileFile(text, fileName, error)) return {};
    return text;
}

}  // namespace rx
