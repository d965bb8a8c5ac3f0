// Page 2's pointer half against the desktop's real settings store: GNOME's schema, kept by
// GIO's memory backend, so nothing of the machine's own desktop is touched.
#include <gio/gio.h>
#undef signals
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/hyprland_pointer.h"
#include "platform/kwin_pointer.h"
#include "platform/pointer_settings.h"
#include "platform/sway_pointer.h"
#include "skin/layout.h"
#include "support/compositor_standins.h"
#include "support/kwin_standin.h"
#include "support/window_fixture.h"
#include "ui/main/advanced_settings_page.h"

namespace rx {
namespace {

using test::kPane;
using test::kTick;
using test::WindowFixture;
namespace layout = rx::layout;

const QColor kSegmentDark(40, 0, 0);
const QColor kSegmentLight(255, 60, 60);

constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";

// GNOME's mouse settings as the desktop keeps them, read and written directly.
struct GnomeMouse {
    GSettings* settings = nullptr;
    GnomeMouse() {
        setenv("GSETTINGS_BACKEND", "memory", 1);
        settings = g_settings_new(kSchema);
        for (const char* key : {"speed", "accel-profile", "double-click"})
            g_settings_reset(settings, key);
    }
    ~GnomeMouse() { g_object_unref(settings); }
    double speed() const { return g_settings_get_double(settings, "speed"); }
    int doubleClick() const { return g_settings_get_int(settings, "double-click"); }
    QString accel() const {
        gchar* v = g_settings_get_string(settings, "accel-profile");
        const QString s = QString::fromUtf8(v);
        g_free(v);
        return s;
    }
    void set(double speed, int doubleClickMs, const char* accel) {
        g_settings_set_double(settings, "speed", speed);
        g_settings_set_int(settings, "double-click", doubleClickMs);
        g_settings_set_string(settings, "accel-profile", accel);
    }
};

bool gnomeSchemaInstalled() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
    if (schema) g_settings_schema_unref(schema);
    return schema != nullptr;
}

struct Page2 : WindowFixture {
    std::unique_ptr<PointerSettings> pointer;

    explicit Page2(bool gnome = true) {
        setenv("GSETTINGS_BACKEND", "memory", 1);
        pointer = gnome ? makeDesktopPointerSettings() : makeNoPointerSettings();
        const QString skin = dir.filePath("Skins/Test");
        test::writePicture(skin + "/slider-dark.png", {24, 11}, kSegmentDark);
        test::writePicture(skin + "/slider-light.png", {24, 11}, kSegmentLight);
    }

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
        int lit = 0;
        for (int i = 1; i <= layout::kSliderSegments; ++i)
            if (pixel(layout::sliderSegment(s, i).centre()) == kSegmentLight.rgb()) ++lit;
        return lit;
    }
};

#define REQUIRE_GNOME_SCHEMA()                                                    \
    do {                                                                          \
        setenv("GSETTINGS_BACKEND", "memory", 1);                                 \
        if (!gnomeSchemaInstalled()) GTEST_SKIP() << "no GNOME schema installed"; \
    } while (0)

TEST(AdvancedSettingsPage, WindowsDefaultsShowAndApplyBack) {
    REQUIRE_GNOME_SCHEMA();
    GnomeMouse gnome;
    gnome.set(0.0, 500, "default");
    Page2 f;
    CMurexDlg& w = f.open();
    ASSERT_EQ(w.pageState(), 2);
    EXPECT_EQ(f.record().pointerSpeed(), 6);
    EXPECT_EQ(f.record().doubleClick(), 6);
    EXPECT_TRUE(f.record().enhancePrecision());
    EXPECT_EQ(f.litSegments(0), 6);
    EXPECT_EQ(f.litSegments(2), 6);
    EXPECT_EQ(f.pixel(layout::kPrecisionTick.centre()), kTick.rgb());
    EXPECT_TRUE(f.messages.shown.empty());

    // Applied untouched, the desktop keeps its own values: 500 ms is on position 6, which
    // stands for 550 ms, and only a move of the slider changes it.
    f.click(layout::kApply);
    EXPECT_DOUBLE_EQ(gnome.speed(), 0.0);
    EXPECT_EQ(gnome.doubleClick(), 500);
    EXPECT_NE(gnome.accel(), "flat");
    f.click(layout::sliderSegment(2, 7));
    f.click(layout::kApply);
    EXPECT_EQ(gnome.doubleClick(), 480);
    EXPECT_DOUBLE_EQ(gnome.speed(), 0.0);
    EXPECT_TRUE(f.messages.shown.empty());
}

TEST(AdvancedSettingsPage, SpeedAndDoubleClickPositions) {
    REQUIRE_GNOME_SCHEMA();
    GnomeMouse gnome;
    struct Case {
        double gnomeSpeed;  // what the desktop holds at start
        int position;       // what the slider shows
        int kept;           // the speed after Apply with the slider untouched
        int moved;          // the segment then clicked
        int applied;        // the speed that segment sends
    };
    // Speed 3 shows as 2 and stays 3 until the slider moves; segment 1 sends speed 1, the
    // slowest, segment 11 speed 20.
    for (const Case c : {Case{-1.0, 1, 1, 2, 2}, Case{-7.0 / 9.0, 2, 3, 1, 1},
                         Case{1.0, 11, 20, 10, 18}, Case{0.5, 8, 15, 11, 20}}) {
        gnome.set(c.gnomeSpeed, 400, "flat");
        Page2 f;
        f.open();
        EXPECT_EQ(f.record().pointerSpeed(), c.position) << c.gnomeSpeed;
        EXPECT_FALSE(f.record().enhancePrecision());
        f.click(layout::kApply);
        EXPECT_EQ(f.pointer->mouseSpeed(), c.kept) << c.gnomeSpeed;
        f.click(layout::sliderSegment(0, c.moved));
        f.click(layout::kApply);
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
    f.mouse.unplug();
    f.window->onDeviceRemoval();
    f.window->show();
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
        AdvancedSettingsPage* page = dynamic_cast<AdvancedSettingsPage*>(f.window->page());
        ASSERT_NE(page, nullptr);
        // Every segment of the dimmed sliders would be lit; drawn dimmed, none shows the
        // picture's own colour, and clicks leave the record's byte alone.
        for (int s : c.dimmedSliders)
            f.record().bytes()[ProfileRecord::kPointerSpeed + size_t(s)] = 11;
        f.window->initPage(1);
        f.window->initPage(2);
        page = dynamic_cast<AdvancedSettingsPage*>(f.window->page());
        ASSERT_NE(page, nullptr);
        for (int s : c.dimmedSliders) {
            EXPECT_FALSE(page->sliderAvailable(s)) << s;
            const QRgb shown = f.pixel(layout::sliderSegment(s, 5).centre());
            EXPECT_NE(shown, kSegmentLight.rgb()) << s;
            EXPECT_NE(shown, kSegmentDark.rgb()) << s;
            f.click(layout::sliderSegment(s, 2));
            EXPECT_EQ(f.record().bytes()[ProfileRecord::kPointerSpeed + size_t(s)], 11) << s;
        }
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
    REQUIRE_GNOME_SCHEMA();
    GnomeMouse gnome;
    gnome.set(0.5, 650, "flat");
    Page2 f;
    MainWindowServices services{DataPaths(f.dir.path()), &f.mouse, &f.messages, &f.notifier, true,
                                Language::English};
    services.pointer = f.pointer.get();
    f.window = std::make_unique<CMurexDlg>(services);
    f.window->initialise();
    f.window->onTrayClick();
    f.record().setPointerSpeed(1);
    f.record().setDoubleClick(11);
    f.record().setEnhancePrecision(true);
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

// Page 2 on KDE Plasma: KWin on a private bus, kdeglobals in a folder of the test's own. The
// note names the desktop and the RX-240's own pointer; KDE's wheel turns lines only, so "Scroll
// One Screen" is dimmed and a tick in the record never makes a failing write.
TEST(AdvancedSettingsPage, OnKdePlasmaThePageEditsKWinAndSaysSo) {
    gchar* daemon = g_find_program_in_path("dbus-daemon");
    g_free(daemon);
    if (!daemon) GTEST_SKIP() << "no dbus-daemon";
    namespace fs = std::filesystem;
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    QTemporaryDir config;
    const fs::path folder = config.path().toStdString();
    std::ofstream(folder / "kdeglobals") << "[KDE]\nDoubleClickInterval=650\nWheelScrollLines=7\n";
    test::KWinStandIn kwin(
        bus.address(),
        {{"event3", "Other Mouse", 1133, 49291, true, -0.5, true, false},
         {"event5", "RX-240 Gaming Mouse", 0x04D9, 0xA0FC, true, 0.5, false, true}},
        (folder / "kcminputrc").string());
    ASSERT_TRUE(kwin.up());
    const auto globals = [&] {
        std::ifstream in(folder / "kdeglobals");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };

    Page2 f(false);
    f.pointer = makeKWinPointerSettings(bus.address(), folder.string());
    ASSERT_NE(f.pointer, nullptr);
    f.open();
    auto* page = dynamic_cast<AdvancedSettingsPage*>(f.window->page());
    ASSERT_NE(page, nullptr);
    // What KWin and kdeglobals hold.
    EXPECT_EQ(page->sliderPosition(0), speedPosition(15));
    EXPECT_EQ(page->sliderPosition(1), 7);
    EXPECT_EQ(page->sliderPosition(2), doubleClickPosition(650));
    EXPECT_TRUE(f.record().enhancePrecision());
    EXPECT_EQ(page->desktopNote(), "Settings of KDE Plasma, RX-240 only");
    for (int s = 0; s < AdvancedSettingsPage::kSliders; ++s) EXPECT_TRUE(page->sliderAvailable(s));
    EXPECT_TRUE(page->precisionAvailable());
    EXPECT_FALSE(page->scrollScreenAvailable());

    // The note is drawn in the speed caption's strip, where the page without a desktop has none.
    const QRect strip = layout::sliderCaption(0).rect();
    const QImage withNote = f.window->canvas().image().copy(strip);
    Page2 none(false);
    none.open();
    const QImage without = none.window->canvas().image().copy(strip);
    int differing = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = strip.width() / 2; x < strip.width(); ++x)
            if (withNote.pixel(x, y) != without.pixel(x, y)) ++differing;
    EXPECT_GT(differing, 20);

    // A tick the record holds from elsewhere: the slider's lines go out, not a page scroll.
    f.record().setScrollOneScreen(true);
    f.click(layout::sliderSegment(0, 11));
    f.click(layout::kOk);
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(kwin.sets(), std::vector<std::string>{"event5 pointerAcceleration 1.0"});
    EXPECT_EQ(kwin.device(0).acceleration, -0.5);
    EXPECT_NE(globals().find("WheelScrollLines=7"), std::string::npos);
    EXPECT_NE(globals().find("DoubleClickInterval=650"), std::string::npos);

    // Default: Windows' defaults at once, onto KWin's devices and kdeglobals.
    f.window->onTrayClick();
    f.click(layout::kPage2Button);
    f.click(layout::kPage2Default);
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(kwin.device(1).acceleration, 0.0);
    EXPECT_TRUE(kwin.device(1).flat);
    EXPECT_NE(globals().find("DoubleClickInterval=500"), std::string::npos);
    EXPECT_NE(globals().find("WheelScrollLines=3"), std::string::npos);
}

// Page 2 on sway and on Hyprland, each played by a stand-in of its socket: the speed and the
// precision the compositor holds, the note naming it, the settings it lacks dimmed, and OK
// sending only the slider that was moved.
TEST(AdvancedSettingsPage, OnSwayAndHyprlandThePageEditsTheCompositor) {
    QTemporaryDir sockets;
    test::SwayStandIn sway(
        sockets.filePath("sway.sock").toStdString(),
        {{"1241:41212:RX-240", "pointer", kRx240Vendor, kRx240Product, 0.5, "adaptive"}});
    test::HyprlandStandIn hyprland(sockets.filePath("hypr.sock").toStdString(), -0.5, "flat");
    ASSERT_TRUE(sway.up());
    ASSERT_TRUE(hyprland.up());
    struct Case {
        const char* desktop;
        std::function<std::unique_ptr<PointerSettings>()> make;
        int position;  // of the speed the compositor holds
        bool precision;
        const char* note;
        std::function<std::vector<std::string>()> sent;
        std::string moved;  // what moving the speed to segment 11 sends
    };
    const std::vector<Case> cases = {
        {"sway", [&] { return makeSwayPointerSettings(sway.path()); }, speedPosition(15), true,
         "Settings of sway, every mouse", [&] { return sway.commands(); },
         "input type:pointer pointer_accel 1.000000"},
        {"Hyprland",
         [&] { return makeHyprlandPointerSettings(sockets.filePath("hypr.sock").toStdString()); },
         speedPosition(5), false, "Settings of Hyprland",
         [&] {
             // Its writes: the reads go over the same socket.
             std::vector<std::string> keywords;
             for (const std::string& r : hyprland.requests())
                 if (r.starts_with("keyword")) keywords.push_back(r);
             return keywords;
         },
         "keyword input:sensitivity 1.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        Page2 f(false);
        f.pointer = c.make();
        ASSERT_NE(f.pointer, nullptr);
        f.open();
        auto* page = dynamic_cast<AdvancedSettingsPage*>(f.window->page());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->sliderPosition(0), c.position);
        EXPECT_EQ(f.record().enhancePrecision(), c.precision);
        EXPECT_EQ(page->desktopNote(), c.note);
        EXPECT_TRUE(page->sliderAvailable(0));
        EXPECT_TRUE(page->precisionAvailable());
        EXPECT_FALSE(page->sliderAvailable(1));
        EXPECT_FALSE(page->sliderAvailable(2));
        EXPECT_FALSE(page->scrollScreenAvailable());
        const size_t before = c.sent().size();
        f.click(layout::sliderSegment(0, 11));
        f.click(layout::kOk);
        EXPECT_TRUE(f.messages.shown.empty());
        const std::vector<std::string> sent = c.sent();
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back(), c.moved);
    }
}

}  // namespace
}  // namespace rx
