// `set` below the command: its words parsed and the edit made on a record in memory, with no
// files and no mouse, so that each rule is seen on its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/set_request.h"
#include "profile/factory_profile.h"
#include "profile/profile_record.h"
#include "profile/str_ini.h"
#include "profile/ui_texts.h"

namespace {

using rx::Mode;
using rx::ProfileRecord;
using rx::ctl::SetRequest;
using testing::HasSubstr;
using Words = std::vector<std::string>;

TEST(SetRequest, OptionsAreTakenOutOfTheWords) {
    struct Case {
        Words args;
        Words words;
        std::optional<std::string> mode, speed, times, repeat, level, sensor;
        bool apply;
    };
    const Case cases[] = {
        {{"report-rate", "500"}, {"report-rate", "500"}, {}, {}, {}, {}, {}, {}, false},
        {{"report-rate", "500", "--apply"}, {"report-rate", "500"}, {}, {}, {}, {}, {}, {}, true},
        {{"button", "2", "rgb", "--mode", "B"},
         {"button", "2", "rgb"},
         "B",
         {},
         {},
         {},
         {},
         {},
         false},
        {{"button", "2", "rgb", "--mode=b"},
         {"button", "2", "rgb"},
         "b",
         {},
         {},
         {},
         {},
         {},
         false},
        {{"--apply", "button", "6", "fire-key", "C", "--speed", "255", "--times=0"},
         {"button", "6", "fire-key", "C"},
         {},
         "255",
         "0",
         {},
         {},
         {},
         true},
        {{"button", "2", "macro", "Jump", "--repeat", "while-held"},
         {"button", "2", "macro", "Jump"},
         {},
         {},
         {},
         "while-held",
         {},
         {},
         false},
        {{"dpi", "1", "--level", "3", "--sensor=2"}, {"dpi", "1"}, {}, {}, {}, {}, "3", "2", false},
        // A lone "-" and a negative number are values, not options.
        {{"dpi", "-1", "-"}, {"dpi", "-1", "-"}, {}, {}, {}, {}, {}, {}, false},
        // The last of a repeated option counts.
        {{"button", "2", "rgb", "--mode", "A", "--mode", "B"},
         {"button", "2", "rgb"},
         "B",
         {},
         {},
         {},
         {},
         {},
         false},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE prints the whole argument list, so a failure names the case that caused it.
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::string error;
        const std::optional<SetRequest> r = rx::ctl::parseSet(c.args, error);
        // ASSERT_TRUE leaves the whole test on the first refused case, so the later cases are not
        // run; the streamed error shows the parser's own message.
        ASSERT_TRUE(r) << error;
        EXPECT_EQ(r->words, c.words);
        EXPECT_EQ(r->mode, c.mode);
        EXPECT_EQ(r->speed, c.speed);
        EXPECT_EQ(r->times, c.times);
        EXPECT_EQ(r->repeat, c.repeat);
        EXPECT_EQ(r->level, c.level);
        EXPECT_EQ(r->sensor, c.sensor);
        EXPECT_EQ(r->apply, c.apply);
    }
}

// Two kinds of refusal are covered: a value option at the very end with nothing after it, and any
// unknown long option. The message is compared exactly, so rewording it in parseSet breaks this
// test.
TEST(SetRequest, BadOptionsAreRefused) {
    const std::pair<Words, const char*> cases[] = {
        {{"button", "2", "rgb", "--mode"}, "--mode needs a value"},
        {{"dpi", "1", "--level"}, "--level needs a value"},
        {{"report-rate", "500", "--json"}, "unknown option --json of set"},
        {{"report-rate", "500", "--force-it"}, "unknown option --force-it of set"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::string error;
        EXPECT_FALSE(rx::ctl::parseSet(args, error));
        EXPECT_EQ(error, message);
    }
}

// needsSensorType is true only for the dpi cases here. needsMacroNames is true for the macro
// function whether it is written "macro" or "MACRO". sensorOption gives 0 when there is no
// --sensor and accepts 3. It refuses 4 and the non-number "x", giving nullopt and an error.
TEST(SetRequest, WhatTheEditNeedsBeyondTheRecord) {
    struct Case {
        Words args;
        bool sensorType, macroNames;
        std::optional<int> sensor;  // nullopt: --sensor refused
    };
    const Case cases[] = {
        {{"report-rate", "500"}, false, false, 0},
        {{"dpi", "1", "800"}, true, false, 0},
        {{"dpi", "1", "800", "--sensor", "3"}, true, false, 3},
        {{"dpi", "1", "800", "--sensor", "4"}, true, false, std::nullopt},
        {{"dpi", "1", "800", "--sensor", "x"}, true, false, std::nullopt},
        {{"button", "2", "macro", "Jump"}, false, true, 0},
        {{"button", "2", "MACRO", "Jump"}, false, true, 0},
        {{"button", "2", "rgb"}, false, false, 0},
        {{"button", "2"}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::string error;
        const std::optional<SetRequest> r = rx::ctl::parseSet(c.args, error);
        ASSERT_TRUE(r) << error;
        EXPECT_EQ(rx::ctl::needsSensorType(*r), c.sensorType);
        EXPECT_EQ(rx::ctl::needsMacroNames(*r), c.macroNames);
        // The error is cleared so that the check below sees only what sensorOption wrote, not
        // leftovers from parseSet.
        error.clear();
        EXPECT_EQ(rx::ctl::sensorOption(*r, error), c.sensor);
        // This enforces the rule that sensorOption writes an error exactly when it returns
        // nullopt, and leaves it empty when it returns a value.
        EXPECT_EQ(error.empty(), c.sensor.has_value()) << error;
    }
}

// The factory profile with slots 8-12 on "Key Off", so that button 1 holds the only "Left Click"
// of each mode.
ProfileRecord baseRecord() {
    ProfileRecord r = rx::factoryProfileRecord();
    // s counts from zero, so 7 up to kSlots covers the slots the comment above numbers 8 to 12, in
    // both modes.
    for (Mode m : {Mode::A, Mode::B})
        for (int s = 7; s < ProfileRecord::kSlots; ++s) r.setFunctionType(m, s, 15);
    return r;
}

// One edit's outcome: the record and captions after applySet, plus its error text.
struct Edited {
    ProfileRecord record = baseRecord();
    rx::ButtonCaptions captions;
    std::string error;
};

// The request is parsed, then applied to a fresh base record. If parsing fails, the failure is
// recorded and e is returned unedited with an empty error. Callers that check the error must
// therefore rely on that recorded failure.
Edited edit(const Words& args, int sensorType = 0) {
    Edited e;
    // A known caption is seeded so that refused edits can be shown to leave existing captions
    // untouched.
    e.captions.modeA[0] = "Fire!";
    std::string error;
    const std::optional<SetRequest> request = rx::ctl::parseSet(args, error);
    EXPECT_TRUE(request) << error;
    if (!request) return e;
    const rx::UiTexts texts(rx::Language::English);
    // The target offers "Jump" and "Long" as the only macro names, and the sensor type chosen by
    // the caller decides which dpi table is used.
    rx::ctl::SetTarget target{e.record, e.captions, texts, sensorType, {"Jump", "Long"}};
    // applySet returns its refusal as a string, and an empty string on success.
    e.error = rx::ctl::applySet(*request, target);
    return e;
}

// Each case builds its own expectation by making exactly one change to a fresh base record, then
// compares whole records with ==. The cases show the mapping from words to stored values. Report
// rate 125 is stored as 8 and 250 as 4. Stage and button numbers count from one, so dpi 2 becomes
// stage index 1 and button 3 becomes slot 2. A --level of 12 is stored as 11. 1250 on sensor 0 and
// 1600 on sensor 1 both land on level 4. Without --mode the button is set in mode A, and
// "--mode=b" picks B whatever its case.
TEST(SetRequest, EditsChangeWhatTheyNameAndNothingElse) {
    struct Case {
        Words args;
        int sensorType;
        std::function<void(ProfileRecord&)> expected;
    };
    const Case cases[] = {
        {{"report-rate", "125"}, 0, [](ProfileRecord& r) { r.setReportRate(8); }},
        {{"report-rate", "250"}, 0, [](ProfileRecord& r) { r.setReportRate(4); }},
        {{"dpi", "2", "1250"}, 0, [](ProfileRecord& r) { r.setDpiLevel(1, 4); }},
        // The value is looked up in the table of the sensor the command was given.
        {{"dpi", "3", "1600"}, 1, [](ProfileRecord& r) { r.setDpiLevel(2, 4); }},
        {{"dpi", "4", "--level", "12"}, 0, [](ProfileRecord& r) { r.setDpiLevel(3, 11); }},
        {{"dpi", "2", "off"}, 0, [](ProfileRecord& r) { r.setStageEnabled(1, false); }},
        {{"button", "3", "right-click"},
         0,
         [](ProfileRecord& r) { r.setFunctionType(Mode::A, 2, 1); }},
        {{"button", "4", "backward", "--mode=b"},
         0,
         [](ProfileRecord& r) { r.setFunctionType(Mode::B, 3, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Edited e = edit(c.args, c.sensorType);
        EXPECT_EQ(e.error, "");
        // A new copy is made for each case, so one case's lambda cannot leak into the next.
        ProfileRecord expected = baseRecord();
        c.expected(expected);
        EXPECT_TRUE(e.record == expected);
    }
}

// The cases cover report rate, dpi stage and value, button number, function, key, speed, macro,
// mode, lighting and colour. Button 1 is refused because, after baseRecord, it holds the only
// "Left Click". 1600 is refused here with sensor 0, though it is accepted above with sensor 1.
TEST(SetRequest, RefusedEditsSayWhyAndChangeNothing) {
    const std::pair<Words, const char*> cases[] = {
        {{"report-rate", "300"}, "accepted: 125, 250, 500 or 1000"},
        {{"dpi", "5", "800"}, "accepted: 1 to 4"},
        {{"dpi", "1", "1600"}, "accepted: 250, 500, 750, 1000, 1250, 1500"},
        {{"dpi", "1", "--level", "0"}, "accepted: 1 to 12"},
        {{"button", "8", "rgb"}, "accepted: 1 to 7"},
        {{"button", "1", "rgb"}, "Left key must be selected!"},
        {{"button", "2", "jump"}, "accepted: 'left-click', 'right-click'"},
        {{"button", "2", "single-key", "Foo"}, "'Space'"},
        {{"button", "2", "fire-key", "A", "--speed", "4"}, "accepted: 5 to 255"},
        {{"button", "2", "macro", "Nope"}, "accepted: 'Jump' or 'Long'"},
        {{"button", "2", "rgb", "--mode", "C"}, "accepted: A or B"},
        {{"lighting", "disco"}, "'respiration'"},
        {{"colour", "1", "#12345g"}, "'#rrggbb'"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Edited e = edit(args);
        EXPECT_THAT(e.error, HasSubstr(message));
        // Every refusal must fit on a single line.
        EXPECT_EQ(e.error.find('\n'), std::string::npos) << "one line";
        EXPECT_TRUE(e.record == baseRecord());
        EXPECT_EQ(e.captions.modeA[0], "Fire!");
        // The loop starts at 1 because slot 0 holds the seeded "Fire!".
        for (size_t s = 1; s < e.captions.modeA.size(); ++s)
            EXPECT_TRUE(e.captions.modeA[s].isEmpty());
        for (const QString& c : e.captions.modeB) EXPECT_TRUE(c.isEmpty());
    }
}

}  // namespace
