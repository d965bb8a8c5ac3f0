#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/hotplug.h"
#include "app_fixture.h"

namespace rx {
namespace {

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
        EXPECT_EQ(arrived.count() + removed.count(), 0) << "reported before the events settled";
        QTest::qWait(HotplugMonitor::kSettleMs + 150);
        EXPECT_EQ(arrived.count(), c.arrived);
        EXPECT_EQ(removed.count(), c.removed);
    }
}

TEST(Hotplug, VirtualUnplugAndPlugReachTheWindow) {
    test::AppFixture f;
    CMurexDlg& w = f.start();
    HotplugMonitor monitor;
    QObject::connect(&monitor, &HotplugMonitor::arrived, &w, &CMurexDlg::onDeviceArrival);
    QObject::connect(&monitor, &HotplugMonitor::removed, &w, &CMurexDlg::onDeviceRemoval);
    w.onTrayClick();
    f.mouse.unplug();
    monitor.report(false);
    QTest::qWait(HotplugMonitor::kSettleMs + 150);
    EXPECT_FALSE(w.link().connected());
    EXPECT_FALSE(w.isVisible());
    f.mouse.plug();
    monitor.report(true);
    QTest::qWait(HotplugMonitor::kSettleMs + 150);
    EXPECT_TRUE(w.link().connected());
    EXPECT_EQ(f.notifier.balloons.back().text, "The system detect the gaming mouse.");
}

}  // namespace
}  // namespace rx
