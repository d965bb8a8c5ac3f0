/*
 * Checks the hotplug layer in four steps: which HID id strings count as the mouse, how
 * HotplugMonitor folds a burst of reports into one arrived or removed signal once kSettleMs has
 * passed, how an arrival waits on the ready check for the mouse's other interface up to the
 * maximum wait, and which collection lists count as the mouse being present. The last test
 * connects a monitor to the window's arrival and removal slots and drives it with the fixture's
 * virtual mouse.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include "app/hotplug.h"
#include "device/device_link.h"
#include "support/window_fixture.h"

namespace rx {
namespace {

// The id has the form bus:vendor:product in hex. The cases show that the bus is ignored and letter
// case does not matter. Vendor 04D9 and product A0FC must appear in that order; a truncated or
// empty id never matches.
TEST(Hotplug, OnlyTheMousesIdCounts) {
    struct Case {
        const char* hidId;
        bool mouse;
    };
    const Case cases[] = {
        {"0003:000004D9:0000A0FC", true},  {"0003:000004d9:0000a0fc", true},
        {"0005:000004D9:0000A0FC", true},   // any bus
        {"0003:000004D9:0000A0FD", false},  // another product of the maker
        {"0003:0000046D:0000A0FC", false},  // another maker
        {"0003:0000A0FC:000004D9", false},  // the two swapped
        {"0003:000004D9", false},          {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isMouseHidId(c.hidId), c.mouse) << c.hidId;
}

TEST(Hotplug, EventsOfBothInterfacesGiveOneReport) {
    test::widgetsApp();
    struct Case {
        std::vector<bool> events;  // true: arrival
        int arrived;
        int removed;
    };
    // Only the last report of a burst counts: false, false, true, true gives one arrival and no
    // removal.
    const Case cases[] = {
        {{true, true}, 1, 0},                // the two interfaces of one plug-in
        {{false, false}, 0, 1},              // and of one removal
        {{false, false, true, true}, 1, 0},  // replugged at once: the last word counts
        {{true}, 1, 0},
    };
    for (const Case& c : cases) {
        HotplugMonitor monitor;
        QSignalSpy arrived(&monitor, &HotplugMonitor::arrived);
        QSignalSpy removed(&monitor, &HotplugMonitor::removed);
        for (bool a : c.events) monitor.report(a);
        // report() emits nothing at once; any signal waits for the settle timer.
        EXPECT_EQ(arrived.count() + removed.count(), 0) << "reported before the events settled";
        // The 150 ms margin lets the settle timer fire before the counts are read.
        QTest::qWait(HotplugMonitor::kSettleMs + 150);
        EXPECT_EQ(arrived.count(), c.arrived);
        EXPECT_EQ(removed.count(), c.removed);
    }
}

// A plug-in whose second interface probes slowly: the arrival waits for it, without a false
// "not detected", and a sibling that never comes is given up on.
TEST(Hotplug, ArrivalWaitsForTheMousesOtherInterface) {
    test::widgetsApp();
    struct Case {
        const char* name;
        int siblingAfterMs;  // -1: never
        int reportedAfterAtLeastMs;
    };
    // With no sibling ever ready, the arrival is still emitted once kMaxWaitMs has run out.
    constexpr int kMaxWaitMs = 1500;
    const Case cases[] = {
        {"both at once", 0, HotplugMonitor::kSettleMs},
        {"second interface a second later", 1000, 1000 + HotplugMonitor::kSettleMs},
        {"second interface never", -1, kMaxWaitMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HotplugMonitor monitor;
        monitor.setMaxWaitMs(kMaxWaitMs);
        // Only the "both at once" case is ready from the start, so its first check already passes.
        bool siblingUp = c.siblingAfterMs == 0;
        int checks = 0;
        monitor.setReadyCheck([&] {
            ++checks;
            return siblingUp;
        });
        QSignalSpy arrived(&monitor, &HotplugMonitor::arrived);
        QElapsedTimer clock;
        clock.start();
        monitor.report(true);
        if (c.siblingAfterMs > 0) {
            QTimer::singleShot(c.siblingAfterMs, [&] {
                siblingUp = true;
                // The expected delay of 1000 + kSettleMs shows that the sibling's report restarts
                // the settle.
                monitor.report(true);  // its add event
            });
        }
        ASSERT_TRUE(arrived.wait(kMaxWaitMs + 2000));
        // Qt's coarse timers may fire up to 5 % early.
        EXPECT_GE(clock.elapsed(), c.reportedAfterAtLeastMs * 9 / 10);
        // This waits one more settle to prove that no second arrival follows.
        QTest::qWait(HotplugMonitor::kSettleMs + 100);
        EXPECT_EQ(arrived.count(), 1);
        EXPECT_GE(checks, 1);
    }
}

TEST(Hotplug, MouseCollectionsPresentNeedsBoth) {
    // Builds a collection for product A0FC with both usage page and usage set to page; the vendor
    // defaults to 04D9.
    auto of = [](uint16_t page, uint16_t vendor = 0x04D9) {
        HidCollectionInfo c;
        c.vendorId = vendor;
        c.productId = 0xA0FC;
        c.usagePage = c.usage = page;
        return c;
    };
    auto unreadable = of(0xFF00);
    // The "commands unreadable" case shows that a 0xFF00 collection with a bad descriptor does not
    // count.
    unreadable.caps = HidCollectionInfo::Caps::BadDescriptor;
    struct Case {
        const char* name;
        std::vector<HidCollectionInfo> list;
        bool present;
    };
    const Case cases[] = {
        {"both", {of(0x0001), of(0xFF01), of(0xFF00)}, true},
        {"commands only", {of(0x0001), of(0xFF00)}, false},
        {"notices only", {of(0xFF01)}, false},
        {"another maker's commands", {of(0xFF01), of(0xFF00, 0x1234)}, false},
        {"commands unreadable", {of(0xFF01), unreadable}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(mouseCollectionsPresent(c.list), c.present) << c.name;
}

TEST(Hotplug, VirtualUnplugAndPlugReachTheWindow) {
    test::WindowFixture f;
    CMurexDlg& w = f.start();
    HotplugMonitor monitor;
    QObject::connect(&monitor, &HotplugMonitor::arrived, &w, &CMurexDlg::onDeviceArrival);
    QObject::connect(&monitor, &HotplugMonitor::removed, &w, &CMurexDlg::onDeviceRemoval);
    w.onTrayClick();
    f.mouse.unplug();
    // The virtual mouse is unplugged before the report, so the removal slot finds it gone.
    monitor.report(false);
    QTest::qWait(HotplugMonitor::kSettleMs + 150);
    EXPECT_FALSE(w.link().connected());
    // The window, shown by the tray click, is hidden on removal.
    EXPECT_FALSE(w.isVisible());
    f.mouse.plug();
    monitor.report(true);
    QTest::qWait(HotplugMonitor::kSettleMs + 150);
    EXPECT_TRUE(w.link().connected());
    EXPECT_EQ(f.notifier.balloons.back().text, "The system detect the gaming mouse.");
}

}  // namespace
}  // namespace rx
