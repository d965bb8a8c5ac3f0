// The profile file's JSON read and written in memory, without the commands around it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <string>

#include "macros/macro_codec.h"
#include "profile/factory_profile.h"
#include "profiles/profile_json.h"

namespace {

using rx::ProfileFile;
using testing::HasSubstr;
using testing::StartsWith;

// Builds one profile that every round-trip and refusal case starts from: sensor type 1, a caption
// in each of two caption sets (one given as UTF-8 bytes, so a non-ASCII name is carried), and two
// macros with their own loop counts.
ProfileFile sample() {
    ProfileFile p;
    p.sensorType = 1;
    p.record = rx::factoryProfileRecord();
    p.captions[0].modeA[0] = "Fire!";
    p.captions[1].modeB[8] = QString::fromUtf8("\xe5\xb0\x84");
    p.macros.push_back({"Jump", 3, {"A   Dn", "50 ms", "A   Up"}});
    p.macros.push_back({"Long", 1, {"B   Dn", "B   Up"}});
    // The slots as a folder's config.bin holds them for these macros.
    for (int k = 0; k < 2; ++k) {
        // Each slot is filled from its macro's events and loop count, so the record's slot bytes
        // agree with p.macros and the round trip compares like with like.
        const rx::MacroSlot slot = p.record.macroSlot(k);
        EXPECT_TRUE(rx::encodeMacroSlot(p.macros[size_t(k)].events, slot));
        rx::setMacroLoopCount(slot, *p.macros[size_t(k)].loopCount);
    }
    return p;
}

TEST(ProfileJson, WhatIsWrittenReadsBackTheSame) {
    const ProfileFile p = sample();
    const QByteArray text = rx::writeProfileFile(p);
    ASSERT_FALSE(text.isEmpty());
    std::string error;
    // The name given here is the one a refused file's error message starts with.
    const auto again = rx::readProfileFile(text, "sample.json", error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->sensorType, 1);
    EXPECT_TRUE(again->record == p.record);
    EXPECT_EQ(again->macros, p.macros);
    for (size_t l = 0; l < p.captions.size(); ++l) {
        EXPECT_EQ(again->captions[l].modeA, p.captions[l].modeA);
        EXPECT_EQ(again->captions[l].modeB, p.captions[l].modeB);
    }
    // Written again, the same text: nothing is lost or reordered on the way.
    EXPECT_EQ(rx::writeProfileFile(*again), text);
}

// root's value at a path of keys and array positions ("dpi/1/value") set; Undefined removes it.
void put(QJsonValueRef ref, QStringList path, const QJsonValue& value) {
    // An empty path means the leaf is reached, so the value replaces whatever the reference held.
    if (path.isEmpty()) {
        ref = value;
        return;
    }
    // A key that parses as an integer indexes an array, counting from zero: in "buttons/A/2/turbo"
    // the 2 is the third element, which the error reports as buttons.A[3].
    const QString key = path.takeFirst();
    bool isIndex = false;
    const int index = key.toInt(&isIndex);
    if (isIndex) {
        // The array is edited as a copy and written back afterwards; without the assignment below,
        // the change would be lost.
        QJsonArray a = ref.toArray();
        put(a[index], path, value);
        ref = a;
    } else {
        QJsonObject o = ref.toObject();
        // A key is removed only when it is the last on the path and the value is Undefined; this
        // is how the "missing key" case drops 'report-rate'.
        if (path.isEmpty() && value.isUndefined())
            o.remove(key);
        else
            put(o[key], path, value);
        ref = o;
    }
}

QByteArray edited(const QString& path, const QJsonValue& value) {
    // The root object sits in a one-element array so that put can be handed an element reference,
    // holder[0], to rewrite.
    QJsonArray holder{QJsonDocument::fromJson(rx::writeProfileFile(sample())).object()};
    put(holder[0], path.split('/'), value);
    return QJsonDocument(holder[0].toObject()).toJson();
}

// Each bad text must be refused, and the error must start with the file name, contain the case's
// message, and hold no line break.
TEST(ProfileJson, ABadFileIsRefusedInOneLineNamingTheFile) {
    const struct {
        const char* what;
        QByteArray text;
        const char* message;
    } cases[] = {
        {"not JSON", "{\"format\": ", "p.json: line 1"},
        {"no object", "[1, 2]", "not an RX-240 profile (no { ... } around it)"},
        {"newer version", edited("version", 2), "format version 2 by a newer rx240ctl"},
        {"other format", edited("format", "rgb-profile"), "not an RX-240 profile"},
        {"unknown top key", edited("colour-mode", 1), "unknown key 'colour-mode'"},
        {"unknown button key", edited("buttons/A/2/turbo", true),
         "buttons.A[3]: unknown key 'turbo'"},
        {"missing key", edited("report-rate", QJsonValue::Undefined), "'report-rate' is missing"},
        {"report rate", edited("report-rate", 300), "accepted: 125, 250, 500 or 1000"},
        {"sensor type", edited("sensor-type", 4), "sensor-type"},
        {"DPI not in the table", edited("dpi/1/value", 1234),
         "1234 DPI is not offered on sensor type 1"},
        {"mode", edited("mode", "C"), "accepted: \"A\" or \"B\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(rx::readProfileFile(c.text, "p.json", error));
        EXPECT_THAT(error, StartsWith("p.json"));
        EXPECT_THAT(error, HasSubstr(c.message));
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
