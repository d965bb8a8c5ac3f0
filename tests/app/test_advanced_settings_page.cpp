// Page 2's pointer half against the desktop's real settings store: GNOME's schema, kept by
// GIO's memory backend, so nothing of the machine's own desktop is touched.
#include <gio/gio.h>
#undef signals
#include <gtest/gtest.h>

#include <cstdlib>

#include "app_fixture.h"
#include "platform/pointer_settings.h"
#include "skin/layout.h"
#include "ui/main/advanced_settings_page.h"

namespace rx {
namespace {

using test::AppFixture;
using test::kPane;
using test::kTick;
namespace layout = rx::layout;

// The two colours the fixture paints into the skin's slider pictures; litSegments counts a segment
// as lit only when its centre pixel matches kSegmentLight, and the dimming test checks that
// neither colour shows.
const QColor kSegmentDark(40, 0, 0);
const QColor kSegmentLight(255, 60, 60);

// The same schema is opened by GnomeMouse and looked up by gnomeSchemaInstalled, so a test reads
// and writes exactly the keys the page works with.
constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";

// GNOME's mouse settings as the desktop keeps them, read and written directly.
struct GnomeMouse {
    // Owned by this object and released in the destructor; it stays null only if g_settings_new is
    // never reached.
    GSettings* settings = nullptr;
    GnomeMouse() {
        // GIO chooses its backend from GSETTINGS_BACKEND, so the variable must be set before the
        // first GSettings is made in the process; otherwise the machine's real settings would be
        // used.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        // Reset each key the tests touch so that values an earlier test wrote through the
        // in-process memory backend do not carry into this one.
        settings = g_settings_new(kSchema);
        for (const char* key : {"speed", "accel-profile", "double-click"})
            g_settings_reset(settings, key);
    }
    ~GnomeMouse() { g_object_unref(settings); }
    double speed() const { return g_settings_get_double(settings, "speed"); }
    int doubleClick() const { return g_settings_get_int(settings, "double-click"); }
    QString accel() const {
        // g_settings_get_string hands back a new string the caller must free, so it is copied into
        // a QString before g_free.
        gchar* v = g_settings_get_string(settings, "accel-profile");
        const QString s = QString::fromUtf8(v);
        g_free(v);
        return s;
    }
    // All three keys are written together; tests call this before building Page2 so the page reads
    // these values when it opens.
    void set(double speed, int doubleClickMs, const char* accel) {
        g_settings_set_double(settings, "speed", speed);
        g_settings_set_int(settings, "double-click", doubleClickMs);
        g_settings_set_string(settings, "accel-profile", accel);
    }
};

// True only when the mouse schema can be found; the lookup is recursive, so parent schema sources
// count, and a null default source means no schemas at all.
bool gnomeSchemaInstalled() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
    // The lookup returns a reference of its own, released here because only its presence matters.
    if (schema) g_settings_schema_unref(schema);
    return schema != nullptr;
}

// A main window opened on page 2, drawing its sliders from a small test skin and handing pointer
// changes to `pointer`.
struct Page2 : AppFixture {
    std::unique_ptr<PointerSettings> pointer;

    // gnome selects the desktop-backed pointer settings or the one that has none; the backend is
    // set here as well because this fixture is also built in tests that never make a GnomeMouse.
    explicit Page2(bool gnome = true) {
        setenv("GSETTINGS_BACKEND", "memory", 1);
        pointer = gnome ? makeDesktopPointerSettings() : makeNoPointerSettings();
        // Both 24×11 pictures are solid colours, so a single pixel at a segment's centre tells lit
        // from unlit.
        const QString skin = dir.filePath("Skins/Test");
        test::writePicture(skin + "/slider-dark.png", {24, 11}, kSegmentDark);
        test::writePicture(skin + "/slider-light.png", {24, 11}, kSegmentLight);
    }

    // The pointer settings are attached to the services before the window is constructed;
    // initialise, the tray click and then the page-2 button bring the page up so it reads the
    // desktop.
    CMurexDlg& open() {
        MainWindowServices services{DataPaths(dir.path()), &mouse, &messages, &notifier, true,
                                    Language::English};
        services.pointer = pointer.get();
        window = std::make_unique<CMurexDlg>(services);
        window->initialise();
        window->onTrayClick();
        click(layout::kPage2Button);
        return *window;
    }
    void click(const layout::Box& box) { test::clickAt(*window, box.centre()); }
    ProfileRecord& record() { return window->profile().record; }
    QRgb pixel(QPoint p) { return window->canvas().image().pixel(p); }
    // How many segments of slider s are drawn lit.
    int litSegments(int s) {
        // Walks segments 1 through kSliderSegments; for example, a slider at position 6 has six
        // centres in the light colour.
        int lit = 0;
        for (int i = 1; i <= layout::kSliderSegments; ++i)
            if (pixel(layout::sliderSegment(s, i).centre()) == kSegmentLight.rgb()) ++lit;
        return lit;
    }
};

// A macro rather than a function because GTEST_SKIP returns from the test body that expands it;
// do/while(0) makes it behave as a single statement.
#define REQUIRE_GNOME_SCHEMA()                                                    \
    do {                                                                          \
        setenv("GSETTINGS_BACKEND", "memory", 1);                                 \
        if (!gnomeSchemaInstalled()) GTEST_SKIP() << "no GNOME schema installed"; \
    } while (0)

// Desktop speed 0.0, 500 ms and the default profile show as positions 6 and 6 with precision
// ticked; Apply then writes 550 ms rather than 500, because it sends what the slider position
// stands for.
TEST(AdvancedSettingsPage, WindowsDefaultsShowAndApplyBack) {
    REQUIRE_GNOME_SCHEMA();
    GnomeMouse gnome;
    gnome.set(0.0, 500, "default");
    Page2 f;
    CMurexDlg& w = f.open();
    // pageState 2 confirms that open() landed on the advanced page before any pixels are read.
    ASSERT_EQ(w.pageState(), 2);
    EXPECT_EQ(f.record().pointerSpeed(), 6);
    EXPECT_EQ(f.record().doubleClick(), 6);
    EXPECT_TRUE(f.record().enhancePrecision());
    // Slider 0 is speed and slider 2 is double-click, the same indices the record's pointer bytes
    // use.
    EXPECT_EQ(f.litSegments(0), 6);
    EXPECT_EQ(f.litSegments(2), 6);
    EXPECT_EQ(f.pixel(layout::kPrecisionTick.centre()), kTick.rgb());
    EXPECT_TRUE(f.messages.shown.empty());

    f.click(layout::kApply);
    EXPECT_DOUBLE_EQ(gnome.speed(), 0.0);
    EXPECT_EQ(gnome.doubleClick(), 550);  // position 6 stands for 550 ms
    // With precision ticked the accel profile may be anything except flat.
    EXPECT_NE(gnome.accel(), "flat");
    EXPECT_TRUE(f.messages.shown.empty());
}

TEST(AdvancedSettingsPage, SpeedAndDoubleClickPositions) {
    REQUIRE_GNOME_SCHEMA();
    GnomeMouse gnome;
    struct Case {
        double gnomeSpeed;  // what the desktop holds at start
        int position;       // what the slider shows
        int applied;        // the speed the position sends back
    };
    // Speed 1 (the slowest) shows 1 and goes back as 1; speed 3 shows 2 and goes back as 2.
    for (const Case c : {Case{-1.0, 1, 1}, Case{-7.0 / 9.0, 2, 2}, Case{1.0, 11, 20}}) {
        // Every case writes "flat" so precision shows unticked, and Apply must leave it flat.
        gnome.set(c.gnomeSpeed, 400, "flat");
        // A fresh window per case, so each one reads the desktop value just written.
        Page2 f;
        f.open();
        EXPECT_EQ(f.record().pointerSpeed(), c.position) << c.gnomeSpeed;
        EXPECT_FALSE(f.record().enhancePrecision());
        f.click(layout::kApply);
        // Read back through the same PointerSettings: desktop 1.0 shows as position 11, and Apply
        // sends 20.
        EXPECT_EQ(f.pointer->mouseSpeed(), c.applied) << c.gnomeSpeed;
        EXPECT_EQ(gnome.accel(), "flat");
    }
    // Segment 11 of the double-click slider sends 200 ms, segment 1 900 ms.
    Page2 f;
    f.open();
    for (const auto& [segment, ms] : {std::pair{11, 200}, std::pair{1, 900}}) {
        f.click(layout::sliderSegment(2, segment));
        EXPECT_EQ(f.litSegments(2), segment);
        f.click(layout::kApply);
        EXPECT_EQ(gnome.doubleClick(), ms);
    }
}

// Default writes 0.0, 500 ms and flat to the desktop straight away, with no Apply, and Cancel does
// not restore 0.6, 300 ms and adaptive.
TEST(AdvancedSettingsPage, DefaultAppliesAtOnceAndCancelDoesNotUndoIt) {
    REQUIRE_GNOME_SCHEMA();
    GnomeMouse gnome;
    gnome.set(0.6, 300, "adaptive");
    Page2 f;
    f.open();
    f.click(layout::kPage2Default);
    EXPECT_DOUBLE_EQ(gnome.speed(), 0.0);
    EXPECT_EQ(gnome.doubleClick(), 500);
    EXPECT_EQ(gnome.accel(), "flat");
    EXPECT_EQ(f.record().pointerSpeed(), 6);
    // The pane colour at the tick's centre means precision is drawn unticked.
    EXPECT_EQ(f.pixel(layout::kPrecisionTick.centre()), kPane.rgb());
    f.click(layout::kCancel);
    EXPECT_DOUBLE_EQ(gnome.speed(), 0.0);
    EXPECT_EQ(gnome.doubleClick(), 500);
    EXPECT_TRUE(f.messages.shown.empty());
}

TEST(AdvancedSettingsPage, WithoutTheMouseOkAndApplyLeaveTheDesktopAlone) {
    REQUIRE_GNOME_SCHEMA();
    GnomeMouse gnome;
    gnome.set(0.2, 450, "default");
    Page2 f;
    f.open();
    // The virtual mouse is unplugged and the window told of it; after that, neither Apply nor OK
    // may send slider or tick changes to the desktop.
    f.mouse.unplug();
    f.window->onDeviceRemoval();
    f.window->show();
    // Speed to 1, double-click to 11, precision toggled: each of these would change a desktop key
    // if it were sent.
    f.click(layout::sliderSegment(0, 1));
    f.click(layout::sliderSegment(2, 11));
    f.click(layout::kPrecisionTick);
    f.click(layout::kApply);
    f.click(layout::kOk);
    EXPECT_DOUBLE_EQ(gnome.speed(), 0.2);
    EXPECT_EQ(gnome.doubleClick(), 450);
    EXPECT_EQ(gnome.accel(), "default");
}

TEST(AdvancedSettingsPage, WhatTheDesktopLacksIsDimmedAndKeptInTheRecord) {
    struct Case {
        bool gnome;
        std::vector<int> dimmedSliders;
        bool precisionDimmed;
    };
    // Worked out once, so that the case without pointer settings always runs and the GNOME case is
    // added only where the schema exists.
    const bool haveGnome = [] {
        setenv("GSETTINGS_BACKEND", "memory", 1);
        return gnomeSchemaInstalled();
    }();
    std::vector<Case> cases = {{false, {0, 1, 2}, true}};
    if (haveGnome) cases.push_back({true, {1}, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gnome ? "GNOME" : "no pointer settings");
        Page2 f(c.gnome);
        f.open();
        // The current page must be the advanced page before its availability queries are used.
        AdvancedSettingsPage* page = dynamic_cast<AdvancedSettingsPage*>(f.window->page());
        ASSERT_NE(page, nullptr);
        // Every segment of the dimmed sliders would be lit; drawn dimmed, none shows the
        // picture's own colour, and clicks leave the record's byte alone.
        for (int s : c.dimmedSliders)
            f.record().bytes()[ProfileRecord::kPointerSpeed + size_t(s)] = 11;
        // Page 1 and then page 2 again rebuild the advanced page from the bytes just set to 11;
        // the page pointer is fetched again afterwards.
        f.window->initPage(1);
        f.window->initPage(2);
        page = dynamic_cast<AdvancedSettingsPage*>(f.window->page());
        ASSERT_NE(page, nullptr);
        for (int s : c.dimmedSliders) {
            EXPECT_FALSE(page->sliderAvailable(s)) << s;
            // With the byte at 11, segment 5 would be lit if the slider were drawn normally.
            const QRgb shown = f.pixel(layout::sliderSegment(s, 5).centre());
            EXPECT_NE(shown, kSegmentLight.rgb()) << s;
            EXPECT_NE(shown, kSegmentDark.rgb()) << s;
            // A click on segment 2 would set the byte to 2 on a usable slider; a dimmed one keeps
            // 11.
            f.click(layout::sliderSegment(s, 2));
            EXPECT_EQ(f.record().bytes()[ProfileRecord::kPointerSpeed + size_t(s)], 11) << s;
        }
        // Scroll-one-screen is dimmed in both cases, and clicking its tick must leave the record's
        // flag as it was.
        EXPECT_FALSE(page->scrollScreenAvailable());
        const bool scrollBefore = f.record().scrollOneScreen();
        f.click(layout::kScrollScreenTick);
        EXPECT_EQ(f.record().scrollOneScreen(), scrollBefore);
        EXPECT_EQ(page->precisionAvailable(), !c.precisionDimmed);
        // Default and Apply skip them without a word.
        const uint8_t lines = f.record().scrollLines();
        f.click(layout::kPage2Default);
        f.click(layout::kApply);
        EXPECT_EQ(f.record().scrollLines(), lines);
        EXPECT_TRUE(f.messages.shown.empty());
    }
}

// OK before page 2 was ever shown sends the profile but leaves the desktop as it is: the
// record's pointer bytes are from the last save, not from this desktop.
TEST(AdvancedSettingsPage, PointerSettingsGoOutOnlyOnceReadFromTheDesktop) {
    // The desktop holds 0.5, 650 ms and flat, and the record is set to values unlike any of them,
    // so any write would show.
    REQUIRE_GNOME_SCHEMA();
    GnomeMouse gnome;
    gnome.set(0.5, 650, "flat");
    Page2 f;
    // Built the way open() builds it, but stopping before page 2 is clicked, so the page never
    // reads the desktop.
    MainWindowServices services{DataPaths(f.dir.path()), &f.mouse, &f.messages, &f.notifier, true,
                                Language::English};
    services.pointer = f.pointer.get();
    f.window = std::make_unique<CMurexDlg>(services);
    f.window->initialise();
    f.window->onTrayClick();
    f.record().setPointerSpeed(1);
    f.record().setDoubleClick(11);
    f.record().setEnhancePrecision(true);
    // Applied before page 2 was read, so none of the record's pointer bytes reach the desktop.
    f.click(layout::kApply);
    EXPECT_DOUBLE_EQ(gnome.speed(), 0.5);
    EXPECT_EQ(gnome.doubleClick(), 650);
    EXPECT_EQ(gnome.accel(), "flat");
    // Once page 2 has read the desktop, OK sends what it shows.
    f.click(layout::kPage2Button);
    f.click(layout::sliderSegment(2, 11));
    f.click(layout::kApply);
    EXPECT_EQ(gnome.doubleClick(), 200);
}

}  // namespace
}  // namespace rx
