// Parts of a profile: which top-level settings a change touches, and a profile made of some
// parts of one and the rest of another.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "profile/factory_profile.h"
#include "profiles/profile_parts.h"

namespace rx {
namespace {

ProfileFile factory() {
    ProfileFile p;
    p.record = factoryProfileRecord();
    return p;
}

TEST(ProfileParts, EachChangeIsNamedByThePartItTouches) {
    struct Case {
        const char* what;
        std::function<void(ProfileFile&)> change;
        std::optional<QStringList> parts;  // nullopt: the whole profile
    };
    const std::vector<Case> cases = {
        {"nothing", [](ProfileFile&) {}, QStringList()},
        {"the report rate", [](ProfileFile& p) { p.record.setReportRate(2); },
         QStringList{"report-rate"}},
        {"a DPI stage", [](ProfileFile& p) { p.record.setDpiLevel(1, 6); }, QStringList{"dpi"}},
        {"the sensor the stages are of", [](ProfileFile& p) { p.sensorType = 2; },
         QStringList{"dpi"}},
        {"the mode", [](ProfileFile& p) { p.record.setCurrentMode(Mode::B); }, QStringList{"mode"}},
        {"a button", [](ProfileFile& p) { p.record.setFireSpeed(Mode::A, 3, 9); },
         QStringList{"buttons"}},
        {"the lighting", [](ProfileFile& p) { p.record.setLoopColour(2, 1, 2, 3); },
         QStringList{"lighting"}},
        {"the pointer", [](ProfileFile& p) { p.record.setPointerSpeed(3); },
         QStringList{"pointer"}},
        {"a button's name", [](ProfileFile& p) { p.captions[0].modeA[1] = "Jump"; },
         QStringList{"captions"}},
        // A macro has bytes of its slot that no field names (its loop count among them): the
        // whole profile is what changed.
        {"a macro",
         [](ProfileFile& p) {
             p.macros.push_back({"Jump", 1, {}});
         },
         std::nullopt},
        {"several, in the file's order",
         [](ProfileFile& p) {
             p.record.setPointerSpeed(3);
             p.record.setReportRate(2);
         },
         QStringList{"report-rate", "pointer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileFile after = factory();
        c.change(after);
        EXPECT_EQ(changedProfileParts(factory(), after), c.parts);
    }
}

// No byte of the record changes unseen: each is in a part, or the whole profile is said to
// have changed. Every seventh byte (each file is written twice a byte), across every block.
TEST(ProfileParts, NoByteOfTheRecordChangesUnseen) {
    const ProfileFile before = factory();
    for (size_t at = 0; at < ProfileRecord::size(); at += 7) {
        ProfileFile after = before;
        after.record.bytes()[at] ^= 0x01;
        const std::optional<QStringList> parts = changedProfileParts(before, after);
        EXPECT_TRUE(!parts || !parts->isEmpty()) << "byte " << at;
    }
}

TEST(ProfileParts, SomePartsOfOneProfileTheRestOfAnother) {
    ProfileFile given = factory();
    given.record.setReportRate(2);
    given.record.setDpiLevel(0, 9);
    given.captions[0].modeA[0] = "Fire";
    const QByteArray text = writeProfileFile(given);
    std::string error;

    std::optional<ProfileFile> made = takeProfileParts(factory(), text, {"report-rate"}, error);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(made->record.reportRate(), 2);
    EXPECT_EQ(made->record.dpiLevel(0), factory().record.dpiLevel(0));
    EXPECT_EQ(made->captions, factory().captions);

    made = takeProfileParts(factory(), text, {"dpi", "captions"}, error);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(made->record.reportRate(), factory().record.reportRate());
    EXPECT_EQ(made->record.dpiLevel(0), 9);
    EXPECT_EQ(made->captions[0].modeA[0], "Fire");

    // Only the parts named need be given.
    made = takeProfileParts(factory(), R"({"report-rate": 250})", {"report-rate"}, error);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(made->record.reportRate(), 4);

    made = takeProfileParts(factory(), text, {}, error);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(made->record, given.record);

    struct Refusal {
        QByteArray text;
        QStringList parts;
        const char* says;
    };
    const std::vector<Refusal> refusals = {
        {"nonsense", {}, "not JSON"},
        {"[1]", {"dpi"}, "not a JSON object"},
        {text, {"colour"}, "there is no part 'colour'"},
        {"{}", {"dpi"}, "has no 'dpi'"},
        {R"({"report-rate": 300})", {"report-rate"}, "125, 250, 500 or 1000"},
        {R"({"report-rate": 250})", {}, "the profile given"},
        {QByteArray(33 * 1024 * 1024, ' '), {}, "larger than a profile file can be"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.says);
        error.clear();
        EXPECT_FALSE(takeProfileParts(factory(), r.text, r.parts, error));
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace rx
