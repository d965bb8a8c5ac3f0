// The desktop's pointer settings against GNOME's installed mouse schema, stored in GIO's memory
// backend (never the user's own settings), and the advanced page's slider positions.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/gsettings_pointer.h"
#include "platform/pointer_settings.h"

namespace rx {
namespace {

using ::testing::IsEmpty;

// GIO picks its default store once, at first use: the memory one from the start.
class MemoryStore : public ::testing::Environment {
  public:
    // Overwrites any backend named in the environment. Death-test children inherit this, so they
    // never reach the user's store either.
    void SetUp() override { setenv("GSETTINGS_BACKEND", "memory", 1); }
};
// Registered during static initialisation, so the environment is in place before RUN_ALL_TESTS
// starts any test; gtest owns the object.
[[maybe_unused]] const auto* const kMemoryStore =
    ::testing::AddGlobalTestEnvironment(new MemoryStore);

class ScopedEnv {
  public:
    // Any earlier value is saved so the destructor can put it back, or unset the name if there was
    // none.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Makes a fresh directory in the system temporary folder. path() is empty when that fails, and the
// directory with everything in it is removed on destruction.
class TempDir {
  public:
    TempDir() {
        gchar* path = g_dir_make_tmp("rx-pointer-XXXXXX", nullptr);
        if (path) path_ = path;
        g_free(path);
    }
    ~TempDir() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A schema source of its own, compiled from one schema file; nullptr when that fails.
GSettingsSchemaSource* compiledSource(const std::string& xml) {
    TempDir dir;
    if (dir.path().empty()) return nullptr;
    // glib-compile-schemas compiles every .gschema.xml in the target directory, so this one file
    // is the whole schema set.
    std::ofstream(dir.path() + "/test.gschema.xml") << xml;
    const std::string target = dir.path();
    // g_spawn_sync takes non-const strings, hence the casts. G_SPAWN_SEARCH_PATH finds the
    // compiler on PATH.
    gchar* argv[] = {const_cast<gchar*>("glib-compile-schemas"), const_cast<gchar*>(target.c_str()),
                     nullptr};
    gint status = -1;
    // Fails both when the compiler cannot be started and when it exits non-zero, for example on a
    // malformed schema.
    if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr, &status, nullptr) ||
        !g_spawn_check_wait_status(status, nullptr))
        return nullptr;
    // With no parent source, lookups see only the schema compiled here and never the installed
    // ones. The directory is removed when dir goes out of scope, after the source has been built
    // from it.
    return g_settings_schema_source_new_from_directory(target.c_str(), nullptr, FALSE, nullptr);
}

// The session of a desktop that names nothing and has no compositor, bus or X server of its
// own, so that only GNOME's schema decides, whatever desktop the tests run on.
class PlainSession {
  public:
    // Each variable is unset after its value is saved.
    PlainSession() {
        for (const char* name : {"XDG_CURRENT_DESKTOP", "SWAYSOCK", "HYPRLAND_INSTANCE_SIGNATURE",
                                 "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "XDG_RUNTIME_DIR"}) {
            const char* value = getenv(name);
            old_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    // Only variables that had a value are restored; the others were unset before and stay unset.
    ~PlainSession() {
        for (const auto& [name, value] : old_)
            if (value) setenv(name, value->c_str(), 1);
    }
    // Not copyable, so the saved values are restored by one destructor only.
    PlainSession(const PlainSession&) = delete;
    PlainSession& operator=(const PlainSession&) = delete;

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> old_;
};

// What a backend without settings must hold to: nothing available or read, no write failing.
std::vector<std::string> faultsOfNoSettings(PointerSettings& settings) {
    std::vector<std::string> faults;
    for (PointerSetting s : {PointerSetting::Precision, PointerSetting::MouseSpeed,
                             PointerSetting::ScrollLines, PointerSetting::DoubleClick}) {
        // The enum's integer identifies which setting wrongly reported itself available.
        if (settings.available(s)) faults.push_back("setting " + std::to_string(int(s)));
    }
    if (settings.precision()) faults.push_back("precision read");
    if (settings.mouseSpeed()) faults.push_back("mouse speed read");
    if (settings.scrollLines()) faults.push_back("scroll lines read");
    if (settings.doubleClickMs()) faults.push_back("double-click time read");
    if (!settings.setPrecision(true)) faults.push_back("precision write failed");
    if (!settings.setMouseSpeed(12)) faults.push_back("mouse speed write failed");
    // Even a page scroll must be accepted silently by a backend with nothing to write to.
    if (!settings.setScrollLines(kPageScroll)) faults.push_back("scroll lines write failed");
    if (!settings.setDoubleClickMs(500)) faults.push_back("double-click write failed");
    return faults;
}

TEST(NoPointerSettings, HasNothingAndFailsNothing) {
    EXPECT_THAT(faultsOfNoSettings(*makeNoPointerSettings()), IsEmpty());
    EXPECT_EQ(makeNoPointerSettings()->desktopName(), "");
}

// In a child process of its own: GIO finds its schemas once per process.
TEST(DesktopPointerSettingsDeathTest, WithoutTheGnomeSchemaThereAreNoSettings) {
    // The threadsafe style runs the child as a fresh process of this binary. Its GIO therefore
    // looks up schemas for the first time there, under the empty directories set below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir empty;
    ASSERT_FALSE(empty.path().empty());
    // All three schema search paths point at one empty directory, so the child finds no GNOME
    // mouse schema anywhere.
    ScopedEnv dataDirs("XDG_DATA_DIRS", empty.path());
    ScopedEnv dataHome("XDG_DATA_HOME", empty.path());
    ScopedEnv schemaDir("GSETTINGS_SCHEMA_DIR", empty.path());
    const PlainSession plain;
    // The child prints each fault to stderr and exits 1 if there were any. The empty pattern
    // accepts any output, so only the exit code decides.
    EXPECT_EXIT(
        {
            const auto faults = faultsOfNoSettings(*makeDesktopPointerSettings());
            for (const auto& fault : faults) std::fprintf(stderr, "%s\n", fault.c_str());
            std::exit(faults.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The real schema on a memory store of the test's own; store_ looks at what was written.
class GnomePointerSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        // The default source is not owned by the caller, so TearDown releases the schema, store
        // and backend but not the source.
        source_ = g_settings_schema_source_get_default();
        ASSERT_NE(source_, nullptr);
        schema_ = g_settings_schema_source_lookup(source_, kGnomeMouseSchema, TRUE);
        ASSERT_NE(schema_, nullptr) << "the GNOME desktop schemas are not installed";
        // settings_ and store_ share this backend, so store_ sees exactly what settings_ writes,
        // and test writes through store_ are what settings_ reads.
        backend_ = g_memory_settings_backend_new();
        store_ = g_settings_new_full(schema_, backend_, nullptr);
        settings_ = makeGSettingsPointerSettings(source_, backend_);
        ASSERT_NE(settings_, nullptr);
    }
    void TearDown() override {
        // The settings are released before the backend they were built on.
        settings_.reset();
        if (store_) g_object_unref(store_);
        if (backend_) g_object_unref(backend_);
        if (schema_) g_settings_schema_unref(schema_);
    }

    double gnomeSpeed() { return g_settings_get_double(store_, "speed"); }
    std::string profile() {
        gchar* value = g_settings_get_string(store_, "accel-profile");
        std::string result = value;
        g_free(value);
        return result;
    }
    // Keys that hold a value of their own rather than the schema's default.
    std::vector<std::string> writtenKeys() {
        std::vector<std::string> keys;
        gchar** names = g_settings_schema_list_keys(schema_);
        for (gchar** name = names; *name; ++name) {
            // A key with no value of its own gives NULL here, so only keys that were written are
            // listed.
            if (GVariant* value = g_settings_get_user_value(store_, *name)) {
                keys.push_back(*name);
                g_variant_unref(value);
            }
        }
        g_strfreev(names);
        return keys;
    }

    GSettingsSchemaSource* source_ = nullptr;
    GSettingsSchema* schema_ = nullptr;
    GSettingsBackend* backend_ = nullptr;
    GSettings* store_ = nullptr;
    std::unique_ptr<PointerSettings> settings_;
};

TEST_F(GnomePointerSettings, FreshDesktopReadsAsWindowsDefaults) {
    EXPECT_TRUE(settings_->available(PointerSetting::Precision));
    EXPECT_TRUE(settings_->available(PointerSetting::MouseSpeed));
    EXPECT_TRUE(settings_->available(PointerSetting::DoubleClick));
    // GNOME's "default" profile counts as precision on, so a fresh desktop reads as on.
    EXPECT_EQ(settings_->precision(), true);  // "default", the device's own acceleration
    EXPECT_EQ(settings_->mouseSpeed(), 10);
    EXPECT_EQ(settings_->doubleClickMs(), 400);
    // GNOME's default speed 0.0 reads as 10 and sits at slider position 6. 400 ms sits at position
    // 8.
    EXPECT_EQ(speedPosition(*settings_->mouseSpeed()), 6);
    EXPECT_EQ(doubleClickPosition(*settings_->doubleClickMs()), 8);
    EXPECT_THAT(writtenKeys(), IsEmpty());
}

TEST_F(GnomePointerSettings, ScrollLinesAreNotOnGnome) {
    EXPECT_FALSE(settings_->available(PointerSetting::ScrollLines));
    EXPECT_EQ(settings_->scrollLines(), std::nullopt);
    // Both writes report success but store nothing, as the empty key list shows.
    EXPECT_TRUE(settings_->setScrollLines(5));
    EXPECT_TRUE(settings_->setScrollLines(kPageScroll));
    EXPECT_THAT(writtenKeys(), IsEmpty());
}

// GNOME's value read as a Windows speed, shown on the slider, applied from it.
TEST_F(GnomePointerSettings, SpeedsShownAndApplied) {
    struct Case {
        double gnome;
        int speed;
        int position;
        int applied;
        double gnomeAfter;
    };
    // From 1 to 10 a speed step is a ninth of GNOME's range, and from 10 to 20 a tenth. -7/9 reads
    // as 3, shows at position 2, and applies 2, which is -8/9. 0.5 reads as 15, shows at 8, and
    // applies 14, which is 0.4.
    const Case cases[] = {
        {0.0, 10, 6, 10, 0.0},          // both desktops' default
        {-1.0, 1, 1, 1, -1.0},          // slowest: position 1 applies 1
        {-7.0 / 9, 3, 2, 2, -8.0 / 9},  // an odd speed shows one below
        {1.0, 20, 11, 20, 1.0},         // fastest
        {0.5, 15, 8, 14, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gnome);
        ASSERT_TRUE(g_settings_set_double(store_, "speed", c.gnome));
        ASSERT_EQ(settings_->mouseSpeed(), c.speed);
        EXPECT_EQ(speedPosition(c.speed), c.position);
        EXPECT_EQ(speedForPosition(c.position), c.applied);
        EXPECT_TRUE(settings_->setMouseSpeed(c.applied));
        EXPECT_DOUBLE_EQ(gnomeSpeed(), c.gnomeAfter);
        EXPECT_EQ(settings_->mouseSpeed(), c.applied);
    }
}

TEST_F(GnomePointerSettings, EveryWindowsSpeedComesBackAsWritten) {
    // Starts below GNOME's range so speed 1 can pass the strictly-greater check. Each further
    // speed must land strictly higher and within -1 to 1.
    double previous = -2;
    for (int speed = 1; speed <= 20; ++speed) {
        SCOPED_TRACE(speed);
        ASSERT_TRUE(settings_->setMouseSpeed(speed));
        EXPECT_EQ(settings_->mouseSpeed(), speed);
        EXPECT_GT(gnomeSpeed(), previous);
        EXPECT_GE(gnomeSpeed(), -1.0);
        EXPECT_LE(gnomeSpeed(), 1.0);
        previous = gnomeSpeed();
    }
    // Out of Windows' range: held to its ends, never past GNOME's.
    EXPECT_TRUE(settings_->setMouseSpeed(0));
    EXPECT_EQ(gnomeSpeed(), -1.0);
    EXPECT_TRUE(settings_->setMouseSpeed(25));
    EXPECT_EQ(gnomeSpeed(), 1.0);
}

TEST_F(GnomePointerSettings, WritingBackWhatWasReadChangesNothing) {
    for (int step = -100; step <= 100; ++step) {
        // The small offset puts most values off the speed steps: step 3 gives 0.0303. Step -100
        // gives -1.0002 because -100 % 7 is -2, so it is skipped as outside GNOME's range. Writing
        // back must leave the stored double exactly as it was.
        const double gnome = step / 100.0 + (step % 7) * 1e-4;
        if (gnome < -1 || gnome > 1) continue;
        SCOPED_TRACE(gnome);
        ASSERT_TRUE(g_settings_set_double(store_, "speed", gnome));
        const auto speed = settings_->mouseSpeed();
        ASSERT_TRUE(speed);
        EXPECT_TRUE(settings_->setMouseSpeed(*speed));
        EXPECT_EQ(gnomeSpeed(), gnome);
    }
    for (const char* value : {"default", "adaptive", "flat"}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(g_settings_set_string(store_, "accel-profile", value));
        // Turning precision back to what it read must keep "adaptive" rather than replace it with
        // "default".
        EXPECT_TRUE(settings_->setPrecision(*settings_->precision()));
        EXPECT_EQ(profile(), value);
    }
    for (int ms : {150, 400, 555, 1200}) {
        ASSERT_TRUE(g_settings_set_int(store_, "double-click", ms));
        EXPECT_TRUE(settings_->setDoubleClickMs(*settings_->doubleClickMs()));
        EXPECT_EQ(g_settings_get_int(store_, "double-click"), ms);
    }
}

TEST_F(GnomePointerSettings, PrecisionIsTheAccelerationProfile) {
    struct Case {
        const char* profile;
        bool on;
        const char* turnedOn;
    };
    // Turning precision on keeps any profile already counted as on and turns "flat" into
    // "default". Turning it off always writes "flat".
    const Case cases[] = {
        {"default", true, "default"},
        {"adaptive", true, "adaptive"},  // an accelerating profile of the user's own stays
        {"flat", false, "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        ASSERT_TRUE(g_settings_set_string(store_, "accel-profile", c.profile));
        EXPECT_EQ(settings_->precision(), c.on);
        EXPECT_TRUE(settings_->setPrecision(true));
        EXPECT_EQ(profile(), c.turnedOn);
        EXPECT_EQ(settings_->precision(), true);
        EXPECT_TRUE(settings_->setPrecision(false));
        EXPECT_EQ(profile(), "flat");
        EXPECT_EQ(settings_->precision(), false);
    }
}

TEST_F(GnomePointerSettings, DoubleClickSliderEnds) {
    struct Case {
        int position;
        int ms;
    };
    // Positions step 70 ms down from 900: position 1 is 900, 8 is 410 and 11 is 200. Each written
    // time reads back at its own position.
    for (const Case c : {Case{11, 200}, Case{1, 900}, Case{8, 410}}) {
        SCOPED_TRACE(c.position);
        EXPECT_TRUE(settings_->setDoubleClickMs(doubleClickMsForPosition(c.position)));
        EXPECT_EQ(g_settings_get_int(store_, "double-click"), c.ms);
        EXPECT_EQ(settings_->doubleClickMs(), c.ms);
        EXPECT_EQ(doubleClickPosition(c.ms), c.position);
    }
    // No time at all is no time to show.
    ASSERT_TRUE(g_settings_set_int(store_, "double-click", 0));
    EXPECT_EQ(settings_->doubleClickMs(), std::nullopt);
}

// GIO's read-only store refuses every write, as the desktop's does for a locked-down key.
TEST_F(GnomePointerSettings, RefusedWritesFail) {
    // GIO's null backend accepts no writes, so each write that reaches the store must report
    // failure.
    GSettingsBackend* readOnly = g_null_settings_backend_new();
    auto settings = makeGSettingsPointerSettings(source_, readOnly);
    g_object_unref(readOnly);
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->setPrecision(true));
    EXPECT_FALSE(settings->setPrecision(false));
    EXPECT_FALSE(settings->setMouseSpeed(4));
    EXPECT_FALSE(settings->setDoubleClickMs(550));
    EXPECT_TRUE(settings->setScrollLines(3));  // not on GNOME, so nothing to refuse
    // Reads still come from the schema's defaults, speed 0.0 as 10 and 400 ms.
    EXPECT_EQ(settings->mouseSpeed(), 10);
    EXPECT_EQ(settings->doubleClickMs(), 400);
}

// Schemas that differ from the desktop's: only what is missing or unusable drops out.
TEST(GSettingsPointerSchema, KeysMissingOrOfAnotherKindAreUnavailable) {
    // Only speed is usable here: accel-profile is absent, double-click is unsigned, and a default
    // of 0.5 reads as speed 15.
    GSettingsSchemaSource* source = compiledSource(R"(<schemalist>
  <schema id="org.gnome.desktop.peripherals.mouse" path="/org/gnome/desktop/peripherals/mouse/">
    <key name="speed" type="d"><default>0.5</default></key>
    <key name="double-click" type="u"><default>300</default></key>
  </schema>
</schemalist>)");
    ASSERT_NE(source, nullptr) << "glib-compile-schemas failed";
    GSettingsBackend* backend = g_memory_settings_backend_new();
    auto settings = makeGSettingsPointerSettings(source, backend);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->available(PointerSetting::MouseSpeed));
    EXPECT_FALSE(settings->available(PointerSetting::Precision));    // no key
    EXPECT_FALSE(settings->available(PointerSetting::DoubleClick));  // unsigned, not int
    EXPECT_FALSE(settings->available(PointerSetting::ScrollLines));
    EXPECT_EQ(settings->mouseSpeed(), 15);
    EXPECT_EQ(settings->precision(), std::nullopt);
    EXPECT_EQ(settings->doubleClickMs(), std::nullopt);
    // Writes to unavailable settings succeed without storing anything; the unsigned double-click
    // stays at its 300 default below.
    EXPECT_TRUE(settings->setPrecision(false));
    EXPECT_TRUE(settings->setDoubleClickMs(700));
    EXPECT_TRUE(settings->setMouseSpeed(20));

    // No recursion is needed, since this source has no parent.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kGnomeMouseSchema, FALSE);
    GSettings* store = g_settings_new_full(schema, backend, nullptr);
    EXPECT_EQ(g_settings_get_double(store, "speed"), 1.0);
    EXPECT_EQ(g_settings_get_uint(store, "double-click"), 300u);
    g_object_unref(store);
    g_settings_schema_unref(schema);
    // The settings go before the backend and source they were built from.
    settings.reset();
    g_object_unref(backend);
    g_settings_schema_source_unref(source);
}

TEST(GSettingsPointerSchema, ProfilesWithoutFlatAreUnavailable) {
    // Without a "flat" choice precision could never be turned off, so the whole setting drops out
    // and writes to it are silently accepted.
    GSettingsSchemaSource* source = compiledSource(R"(<schemalist>
  <schema id="org.gnome.desktop.peripherals.mouse" path="/org/gnome/desktop/peripherals/mouse/">
    <key name="accel-profile" type="s">
      <choices><choice value="default"/><choice value="adaptive"/></choices>
      <default>"default"</default>
    </key>
  </schema>
</schemalist>)");
    ASSERT_NE(source, nullptr) << "glib-compile-schemas failed";
    GSettingsBackend* backend = g_memory_settings_backend_new();
    auto settings = makeGSettingsPointerSettings(source, backend);
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->available(PointerSetting::Precision));
    EXPECT_TRUE(settings->setPrecision(false));
    settings.reset();
    g_object_unref(backend);
    g_settings_schema_source_unref(source);
}

TEST(GSettingsPointerSchema, NoMouseSchemaNoSettings) {
    EXPECT_EQ(makeGSettingsPointerSettings(nullptr), nullptr);
    const char* other = R"(<schemalist>
  <schema id="org.example.other" path="/org/example/other/">
    <key name="speed" type="d"><default>0</default></key>
  </schema>
</schemalist>)";
    // A schema without a path is relocatable and cannot be opened without one, so it gives no
    // backend, just as a source lacking the id does.
    const char* pathless = R"(<schemalist>
  <schema id="org.gnome.desktop.peripherals.mouse">
    <key name="speed" type="d"><default>0</default></key>
  </schema>
</schemalist>)";
    for (const char* xml : {other, pathless}) {
        GSettingsSchemaSource* source = compiledSource(xml);
        ASSERT_NE(source, nullptr) << "glib-compile-schemas failed";
        EXPECT_EQ(makeGSettingsPointerSettings(source), nullptr);
        g_settings_schema_source_unref(source);
    }
}

// The desktop's own store, which this process has as GIO's memory backend.
TEST(DesktopPointerSettings, GnomeSchemaGivesGnomeSettings) {
    // The default backend comes back with a reference, released at once. Only its type name is
    // kept, to refuse to run against any store but the memory one.
    GSettingsBackend* store = g_settings_backend_get_default();
    const std::string kind = G_OBJECT_TYPE_NAME(store);
    g_object_unref(store);
    ASSERT_EQ(kind, "GMemorySettingsBackend") << "refusing to change this desktop's settings";

    GSettings* mouse = g_settings_new(kGnomeMouseSchema);
    // PlainSession comes after g_settings_new so that only the choice of backend runs without a
    // desktop session.
    const PlainSession plain;
    auto settings = makeDesktopPointerSettings();
    EXPECT_EQ(settings->desktopName(), "GNOME");
    EXPECT_TRUE(settings->available(PointerSetting::MouseSpeed));
    EXPECT_TRUE(settings->available(PointerSetting::Precision));
    EXPECT_TRUE(settings->available(PointerSetting::DoubleClick));
    EXPECT_FALSE(settings->available(PointerSetting::ScrollLines));
    EXPECT_TRUE(settings->setMouseSpeed(20));
    EXPECT_TRUE(settings->setDoubleClickMs(250));
    EXPECT_TRUE(settings->setPrecision(false));
    EXPECT_EQ(g_settings_get_double(mouse, "speed"), 1.0);
    EXPECT_EQ(g_settings_get_int(mouse, "double-click"), 250);
    EXPECT_EQ(g_settings_get_enum(mouse, "accel-profile"), 1);  // flat
    // The memory store lives for the whole process, so the keys are reset to their defaults for
    // any later test that reads them.
    for (const char* key : {"speed", "double-click", "accel-profile"}) g_settings_reset(mouse, key);
    g_object_unref(mouse);
}

TEST(SliderPositions, MouseSpeed) {
    struct Case {
        int speed;
        int position;
    };
    // Speeds outside 1 to 20 clamp to the ends. Above 1, each position covers two speeds: 2 and 3
    // are position 2, and 10 and 11 are position 6.
    const Case shown[] = {{1, 1},   {2, 2}, {3, 2},  {10, 6},  {11, 6},   {19, 10},
                          {20, 11}, {0, 1}, {-5, 1}, {21, 11}, {1000, 11}};
    for (const Case c : shown) EXPECT_EQ(speedPosition(c.speed), c.position) << c.speed;
    // A position applies the lower speed of its pair, 2 × position - 2, and position 1 applies
    // speed 1. Positions outside 1 to 11 clamp to speeds 1 or 20.
    const Case applied[] = {{1, 1}, {2, 2}, {20, 11}, {10, 6}, {1, 0}, {20, 12}, {1, -3}};
    for (const Case c : applied) EXPECT_EQ(speedForPosition(c.position), c.speed) << c.position;
    for (int position = 1; position <= 11; ++position)
        EXPECT_EQ(speedPosition(speedForPosition(position)), position);
}

TEST(SliderPositions, DoubleClick) {
    struct Case {
        int ms;
        int position;
    };
    // Each position covers its own time down to just above the next one: 550 and 500 are both
    // position 6. Times above 900 clamp to 1, and those at or below 200, including 0 and
    // negatives, clamp to 11.
    const Case shown[] = {{900, 1},  {830, 2}, {500, 6}, {550, 6}, {400, 8}, {200, 11},
                          {131, 11}, {50, 11}, {0, 11},  {-1, 11}, {901, 1}, {2000, 1}};
    for (const Case c : shown) EXPECT_EQ(doubleClickPosition(c.ms), c.position) << c.ms;
    const Case applied[] = {{900, 1}, {550, 6}, {200, 11}, {900, 0}, {200, 12}, {900, -40}};
    for (const Case c : applied)
        EXPECT_EQ(doubleClickMsForPosition(c.position), c.ms) << c.position;
    for (int position = 1; position <= 11; ++position)
        EXPECT_EQ(doubleClickPosition(doubleClickMsForPosition(position)), position);
}

TEST(SliderPositions, ScrollLines) {
    struct Case {
        int lines;
        int position;
    };
    // Lines up to 11 are their own position and more clamp to 11. Zero, negatives and kPageScroll
    // all give position 0.
    const Case cases[] = {{3, 3},     {1, 1}, {11, 11},         {12, 11},
                          {1000, 11}, {0, 0}, {kPageScroll, 0}, {-7, 0}};
    for (const Case c : cases) EXPECT_EQ(scrollLinesPosition(c.lines), c.position) << c.lines;
}

}  // namespace
}  // namespace rx
