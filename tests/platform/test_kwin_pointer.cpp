// KDE Plasma's pointer settings against a stand-in KWin on a private session bus, and kdeglobals
// in a folder of the test's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/kwin_pointer.h"
#include "platform/pointer_settings.h"
#include "support/kwin_standin.h"

namespace rx {
namespace {

using test::KWinStandIn;
using test::PrivateBus;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace fs = std::filesystem;

// Only whether dbus-daemon was found on PATH matters here, so the path string is released right
// away and its pointer is used only as a found-or-not flag.
bool haveDbusDaemon() {
    gchar* path = g_find_program_in_path("dbus-daemon");
    g_free(path);
    return path != nullptr;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class KWinPointer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveDbusDaemon()) GTEST_SKIP() << "no dbus-daemon";
        // mkdtemp replaces the trailing XXXXXX in place, so name holds the created directory's
        // path afterwards.
        char name[] = "/tmp/rx-kwin-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        bus_ = std::make_unique<PrivateBus>();
        ASSERT_FALSE(bus_->address().empty());
        // The list mixes pointers with a keyboard and a consumer-control node. Two RX-240 entries
        // share vendor 0x04D9 and product 0xA0FC, so the settings must pick the right one by more
        // than those ids.
        kwin_ = std::make_unique<KWinStandIn>(
            bus_->address(),
            std::vector<KWinStandIn::Device>{
                {"event2", "Keyboard", 1, 1, false, 0, false, false},
                {"event3", "Other Mouse", 1133, 49291, true, -0.5, true, false},
                {"event5", "RX-240 Gaming Mouse", 0x04D9, 0xA0FC, true, 0.5, false, true},
                {"event6", "RX-240 Gaming Mouse Consumer Control", 0x04D9, 0xA0FC, false, 0, false,
                 false},
            },
            (dir_ / "kcminputrc").string());
        ASSERT_TRUE(kwin_->up());
        // dir_ stands in for the config home, so kdeglobals and kcminputrc land in the test's own
        // folder and never the user's.
        settings_ = makeKWinPointerSettings(bus_->address(), dir_.string());
        ASSERT_NE(settings_, nullptr);
    }
    void TearDown() override {
        settings_.reset();
        kwin_.reset();
        bus_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void writeGlobals(const std::string& text) { std::ofstream(dir_ / "kdeglobals") << text; }
    std::string globals() { return slurp(dir_ / "kdeglobals"); }
    // Signals come over the bus in their own time.
    std::vector<std::pair<int, int>> notificationsAfter(size_t count) {
        for (int i = 0; i < 100 && kwin_->notifications().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return kwin_->notifications();
    }

    fs::path dir_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<KWinStandIn> kwin_;
    std::unique_ptr<PointerSettings> settings_;
};

// The RX-240's acceleration of 0.5 reads as speed 15. Precision reads true from that device, not
// from the other mouse's flags.
TEST_F(KWinPointer, ReadsTheRx240AndKdeglobals) {
    EXPECT_EQ(settings_->desktopName(), "KDE Plasma");
    EXPECT_EQ(settings_->scope(), PointerScope::Rx240);
    // KDE's wheel turns lines, never a screen.
    EXPECT_FALSE(settings_->pageScrollAvailable());
    for (PointerSetting s : {PointerSetting::Precision, PointerSetting::MouseSpeed,
                             PointerSetting::ScrollLines, PointerSetting::DoubleClick})
        EXPECT_TRUE(settings_->available(s));
    EXPECT_EQ(settings_->mouseSpeed(), 15);
    EXPECT_EQ(settings_->precision(), true);
    // No kdeglobals yet: KDE's defaults.
    EXPECT_EQ(settings_->doubleClickMs(), 400);
    EXPECT_EQ(settings_->scrollLines(), 3);
    // The [General] group's DoubleClickInterval of 999 must be ignored, since only [KDE] is read.
    writeGlobals(
        "[General]\nDoubleClickInterval=999\n\n[KDE]\nDoubleClickInterval=650\n"
        "WheelScrollLines=7\n");
    EXPECT_EQ(settings_->doubleClickMs(), 650);
    EXPECT_EQ(settings_->scrollLines(), 7);
    // Reading must never push anything to KWin.
    EXPECT_THAT(kwin_->sets(), IsEmpty());
}

TEST_F(KWinPointer, WritesTheRx240OnlyAsKWinKeepsIt) {
    // Position 11 applies speed 20, which reaches KWin as acceleration 1.0 on event5 only.
    EXPECT_TRUE(settings_->setMouseSpeed(speedForPosition(11)));
    EXPECT_TRUE(settings_->setPrecision(false));
    EXPECT_THAT(kwin_->sets(), ElementsAre("event5 pointerAcceleration 1.0",
                                           "event5 pointerAccelerationProfileFlat true"));
    EXPECT_EQ(kwin_->device(1).acceleration, -0.5);  // the other mouse is not ours to change
    EXPECT_EQ(settings_->mouseSpeed(), 20);
    EXPECT_EQ(settings_->precision(), false);
    const std::string rc = slurp(dir_ / "kcminputrc");
    // The group names the ids in decimal: 0x04D9 is 1241 and 0xA0FC is 41212.
    EXPECT_THAT(rc, HasSubstr("[Libinput][1241][41212][RX-240 Gaming Mouse]\n"
                              "PointerAcceleration=1\nPointerAccelerationProfile=1\n"));
    EXPECT_THAT(rc, Not(HasSubstr("Other Mouse")));
    EXPECT_TRUE(settings_->setPrecision(true));
    EXPECT_EQ(kwin_->sets().back(), "event5 pointerAccelerationProfileAdaptive true");
}

TEST_F(KWinPointer, WithoutTheRx240EveryPointer) {
    // Indices 2 and 3 are event5 and event6, both RX-240 ids. With their vendor changed, no RX-240
    // is left.
    for (size_t i : {2u, 3u}) {
        auto d = kwin_->device(i);
        d.vendor = 0x1234;
        kwin_->setDevice(i, d);
    }
    EXPECT_EQ(settings_->scope(), PointerScope::EveryPointer);
    // The other mouse's -0.5 reads as 5, the mirror of the RX-240's 0.5 as 15.
    EXPECT_EQ(settings_->mouseSpeed(), 5);  // the first pointer KWin lists
    EXPECT_TRUE(settings_->setMouseSpeed(8));
    // Below 10 a speed step is a ninth: 8 is (8 - 10) / 9, about -0.222. It goes to both pointers,
    // event3 and event5, and to neither non-pointer.
    EXPECT_THAT(kwin_->sets(), ElementsAre(HasSubstr("event3 pointerAcceleration -0.222"),
                                           HasSubstr("event5 pointerAcceleration -0.222")));
    EXPECT_EQ(kwin_->device(0).acceleration, 0);  // no pointer
}

TEST_F(KWinPointer, DoubleClickAndWheelLinesInKdeglobals) {
    // Comments, unrelated keys and other groups must survive byte for byte; new keys go at the end
    // of [KDE], before its blank line.
    writeGlobals("# kept\n[General]\nfont=Noto Sans\n\n[KDE]\nSingleClick=false\n\n[WM]\nx=1\n");
    EXPECT_TRUE(settings_->setDoubleClickMs(doubleClickMsForPosition(11)));
    EXPECT_TRUE(settings_->setScrollLines(5));
    EXPECT_EQ(globals(),
              "# kept\n[General]\nfont=Noto Sans\n\n[KDE]\nSingleClick=false\n"
              "DoubleClickInterval=200\nWheelScrollLines=5\n\n[WM]\nx=1\n");
    EXPECT_EQ(settings_->doubleClickMs(), 200);
    EXPECT_EQ(settings_->scrollLines(), 5);
    // An existing key is replaced where it stands, not appended again.
    EXPECT_TRUE(settings_->setDoubleClickMs(900));
    EXPECT_THAT(globals(), HasSubstr("[KDE]\nSingleClick=false\nDoubleClickInterval=900\n"));
    // Each change is announced to running programs: settings changed, mouse.
    EXPECT_THAT(notificationsAfter(3),
                ElementsAre(std::pair(3, 0), std::pair(3, 0), std::pair(3, 0)));
    // Plasma has no screen per notch.
    EXPECT_FALSE(settings_->setScrollLines(kPageScroll));
    EXPECT_EQ(settings_->scrollLines(), 5);
}

TEST_F(KWinPointer, NoKdeglobalsYetGetsTheGroup) {
    EXPECT_TRUE(settings_->setScrollLines(9));
    // With no file at all, the write creates just the [KDE] group holding the one key.
    EXPECT_EQ(globals(), "[KDE]\nWheelScrollLines=9\n");
}

// A kdeglobals kept elsewhere and linked in (a dotfiles manager's) stays a link: the file it
// points to gets the change, with its mode, and nothing is left beside it.
TEST_F(KWinPointer, ALinkedKdeglobalsStaysALink) {
    // Mode 0640 is set on the real file so the check below can see that rewriting it keeps the
    // mode.
    const fs::path kept = dir_ / "dotfiles" / "kdeglobals";
    fs::create_directories(kept.parent_path());
    std::ofstream(kept) << "[KDE]\nWheelScrollLines=3\n";
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(kept, dir_ / "kdeglobals");
    EXPECT_TRUE(settings_->setScrollLines(6));
    EXPECT_TRUE(fs::is_symlink(dir_ / "kdeglobals"));
    EXPECT_EQ(slurp(kept), "[KDE]\nWheelScrollLines=6\n");
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Only kdeglobals may remain in the dotfiles folder, so no temporary or backup file is left
    // beside the target.
    for (const auto& entry : fs::directory_iterator(kept.parent_path()))
        EXPECT_EQ(entry.path().filename(), "kdeglobals");
}

TEST_F(KWinPointer, WritingBackWhatWasReadChangesNothing) {
    // 0.537 lies between the steps for 15 and 16 (0.5 and 0.6). Writing back the speed read must
    // count as no change rather than move the device onto a step.
    auto d = kwin_->device(2);
    d.acceleration = 0.537;
    kwin_->setDevice(2, d);
    writeGlobals("[KDE]\nDoubleClickInterval=555\n");
    EXPECT_TRUE(settings_->setMouseSpeed(*settings_->mouseSpeed()));
    EXPECT_TRUE(settings_->setPrecision(*settings_->precision()));
    EXPECT_TRUE(settings_->setDoubleClickMs(*settings_->doubleClickMs()));
    // With no WheelScrollLines key, writing 3 back must not add one.
    EXPECT_TRUE(settings_->setScrollLines(*settings_->scrollLines()));  // KDE's default, 3
    EXPECT_THAT(kwin_->sets(), IsEmpty());
    EXPECT_EQ(globals(), "[KDE]\nDoubleClickInterval=555\n");
    EXPECT_FALSE(fs::exists(dir_ / "kcminputrc"));
    // Gives any stray notification 100 ms to arrive before checking that none did.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_THAT(kwin_->notifications(), IsEmpty());
}

TEST_F(KWinPointer, RefusedWritesFail) {
    // With KWin refusing, each write fails and the speed still reads as the device's 15.
    kwin_->refuseSets(true);
    EXPECT_FALSE(settings_->setMouseSpeed(3));
    EXPECT_FALSE(settings_->setPrecision(false));
    EXPECT_EQ(settings_->mouseSpeed(), 15);
    // KDE's immutable marks lock a key or a whole group.
    for (const char* text : {"[KDE]\nDoubleClickInterval[$i]=400\n", "[KDE][$i]\nx=1\n"}) {
        writeGlobals(text);
        EXPECT_FALSE(settings_->setDoubleClickMs(700)) << text;
        EXPECT_EQ(globals(), text);
    }
}

// Covers an empty address, a missing socket, a malformed address and a live bus with no KWin. All
// four must give no backend, together within five seconds.
TEST(KWinPointerBus, NoKWinNoBackendAndNoHang) {
    if (!haveDbusDaemon()) GTEST_SKIP() << "no dbus-daemon";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(makeKWinPointerSettings("", "/tmp"), nullptr);
    EXPECT_EQ(makeKWinPointerSettings("unix:path=/nonexistent/bus", "/tmp"), nullptr);
    EXPECT_EQ(makeKWinPointerSettings("not an address", "/tmp"), nullptr);
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    EXPECT_EQ(makeKWinPointerSettings(bus.address(), "/tmp"), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // KWin there: Plasma's session picks it, and names it.
    KWinStandIn kwin(bus.address(), {}, "/dev/null");
    ASSERT_TRUE(kwin.up());
    DesktopSession session;
    session.currentDesktop = "KDE";
    session.sessionBus = bus.address();
    session.configHome = "/tmp";
    EXPECT_EQ(makePointerSettingsFor(session)->desktopName(), "KDE Plasma");
    // With KWin still on the bus, a GNOME session gets GNOME's backend, so the desktop name
    // decides before the compositor does.
    session.currentDesktop = "GNOME";
    EXPECT_EQ(makePointerSettingsFor(session)->desktopName(), "GNOME");
}

}  // namespace
}  // namespace rx
