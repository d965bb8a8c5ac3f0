/*
 * Drives a Listener over a DeviceLink to a virtual mouse and checks which input reports become
 * notices, that each reaches the delivery callback on the application's thread, that reading
 * follows the connection, and that stop returns promptly. The fixture's callback appends each
 * (code, value) to seen and clears onUiThread on any call from another thread.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <chrono>
#include <thread>

#include "device/device_link.h"
#include "device/listener.h"
#include "device/notice_delivery.h"
#include "fakes.h"
#include "vmouse/virtual_mouse.h"

namespace rx {
namespace {

using namespace std::chrono_literals;
using Seen = std::vector<std::pair<int, int>>;

// Pumps the UI thread's events until pred holds or two seconds pass.
template <class Pred>
bool waitFor(Pred pred) {
    // Each pass lets queued events, such as notice deliveries, run on this thread for up to 10 ms.
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Members are built in the order declared and destroyed in reverse, so listener goes before the
// delivery and link it refers to.
struct ListenerFixture : ::testing::Test {
    VirtualMouse mouse;
    test::RecordedMessages messages;
    DeviceLink link{mouse, messages};
    Seen seen;
    bool onUiThread = true;
    NoticeDelivery delivery{[this](int code, int value) {
        onUiThread = onUiThread && QThread::currentThread() == test::qtApp().thread();
        seen.emplace_back(code, value);
    }};
    Listener listener{link, delivery};

    ListenerFixture() { test::qtApp(); }
    bool connect() { return link.discover() && link.handshake(); }
};

TEST_F(ListenerFixture, ReportsBecomeNoticesOnTheUiThread) {
    ASSERT_TRUE(connect());
    listener.start();
    const std::vector<std::vector<uint8_t>> reports = {
        {0x06, 0x07, 0x55, 0x02, 0, 0, 0, 0},                // DPI stage 2
        {0x06, 0x06, 0x00, 0x01, 0, 0, 0, 0},                // unknown sub-code
        {0x05, 0x07, 0x00, 0x03, 0, 0, 0, 0},                // other report id
        {0x06, 0x05, 0x00, 0x04, 0, 0, 0, 0},                // report rate 250 Hz
        {0x06, 0x08, 0x00, 0x02, 0, 0, 0, 0},                // key matrix 2
        {0x06, 0x09, 0x00, 0x0C, 0, 0, 0, 0},                // macro 12
        {0x06, 0x00, 0x00, 0x01, 0, 0, 0, 0}, {0x06, 0x07},  // too short to carry a value
        {0x06, 0x07, 0x00, 0x04, 0, 0, 0, 0},
    };
    for (const auto& r : reports) mouse.sendInputReport(r);
    // Of these, the reports with id 0x06, code 5, 7, 8 or 9 and eight bytes yield pairs from bytes
    // 1 and 3: the first gives (7, 2), its 0x55 ignored.
    const Seen expected = {{7, 2}, {5, 4}, {8, 2}, {9, 12}, {7, 4}};
    EXPECT_TRUE(waitFor([&] { return seen.size() >= expected.size(); }));
    // Waits a little longer once the count is reached so that any unexpected extra notice lands in
    // seen and fails the comparison.
    std::this_thread::sleep_for(20ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(onUiThread);
}

TEST_F(ListenerFixture, UnplugWhileReadingThenPlugBackIn) {
    ASSERT_TRUE(connect());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return listener.readsStarted() >= 1; }));

    mouse.unplug();
    // What the window does on removal: rediscover, fail, clear the flag.
    EXPECT_FALSE(link.discover());
    link.setConnected(false);
    // The first pause lets the listener settle after the disconnect; the count taken after it must
    // not grow in the next 100 ms.
    std::this_thread::sleep_for(50ms);
    const int reads = listener.readsStarted();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(listener.readsStarted(), reads) << "the listener spins on a device that is gone";
    mouse.sendNotice(7, 1);  // lost: nobody is plugged in
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen.empty());

    // After reconnecting only the new notice arrives: the one sent while unplugged is not
    // replayed.
    mouse.plug();
    ASSERT_TRUE(connect());
    mouse.sendNotice(7, 3);
    EXPECT_TRUE(waitFor([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, (Seen{{7, 3}}));
}

TEST_F(ListenerFixture, StartedWithoutMouseWakesOnPlugIn) {
    mouse.unplug();
    EXPECT_FALSE(link.discover());
    listener.start();
    std::this_thread::sleep_for(50ms);
    // No read begins while the link was never connected.
    EXPECT_EQ(listener.readsStarted(), 0);

    mouse.plug();
    // Discovery's signal may come before the flag is set; the handshake signals again.
    ASSERT_TRUE(link.discover());
    ASSERT_TRUE(link.handshake());
    ASSERT_TRUE(waitFor([&] { return listener.readsStarted() >= 1; }));
    // Sent only after a read has begun, so the notice has a reader to take it.
    mouse.sendNotice(8, 1);
    EXPECT_TRUE(waitFor([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, (Seen{{8, 1}}));
}

TEST_F(ListenerFixture, StopsWhileANoticeWaitsForTheUiThread) {
    ASSERT_TRUE(connect());
    listener.start();
    mouse.sendNotice(7, 2);
    std::this_thread::sleep_for(50ms);  // the listener now waits for the UI thread
    const auto start = std::chrono::steady_clock::now();
    listener.stop();  // the UI thread does not run its event loop here: no deadlock allowed
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    QCoreApplication::processEvents();
    // The notice that was waiting is dropped: running the event loop afterwards delivers nothing.
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(listener.running());
}

TEST_F(ListenerFixture, StopsWhileIdleOrDisconnected) {
    listener.start();
    listener.stop();
    EXPECT_FALSE(listener.running());
    ASSERT_TRUE(connect());
    Listener second(link, delivery);
    second.start();
    ASSERT_TRUE(waitFor([&] { return second.readsStarted() >= 1; }));
    second.stop();
    EXPECT_FALSE(second.running());
}

}  // namespace
}  // namespace rx
