/*
 * Runs the listener thread. Each pass resets the link's event and takes the current reader. While
 * the link is disconnected or has no reader, it sleeps on the event. Otherwise it reads one input
 * report and passes any notice in it to NoticeDelivery, which blocks until the UI thread has
 * handled it.
 */
#include "device/listener.h"

#include <unistd.h>

#include "device/notice_delivery.h"

namespace rx {

Listener::Listener(DeviceLink& link, NoticeDelivery& deliver) : link_(link), deliver_(deliver) {}

Listener::~Listener() {
    stop();
}

void Listener::start() {
    // start() does nothing while a thread is running.
    if (thread_.joinable()) return;
    stopping_.store(false);
    thread_ = std::thread([this] { run(); });
}

void Listener::stop() {
    if (!thread_.joinable()) return;
    stopping_.store(true);
    link_.signalListener();
    deliver_.cancel();
    thread_.join();
}

void Listener::run() {
    threadId_.store(static_cast<int>(::gettid()));
    uint8_t report[kMaxReportLength] = {};
    ListenerEvent& event = link_.listenerEvent();
    while (!stopping_.load()) {
        // The event is reset before the state is checked, so a set() that comes after the check
        // still ends the wait.
        event.reset();
        std::shared_ptr<HidReader> reader = link_.reader();
        if (!link_.connected() || !reader) {
            // stop() sets the flag before it signals, so a signal cleared by the reset above is
            // still caught here.
            if (stopping_.load()) break;
            event.wait();
            continue;
        }
        readsStarted_.fetch_add(1);
        const int n = reader->read(report, link_.inputReportLength());
        if (stopping_.load()) break;
        if (n < 0) {
            // The device is gone: sleep until discovery opens it again.
            if (link_.reader() == reader) event.wait();
            continue;
        }
        // A report that comes in after the link dropped is ignored.
        if (n == 0 || !link_.connected()) continue;
        int value = 0;
        if (const int code = noticeFromReport(report, n, &value)) deliver_.deliver(code, value);
    }
}

}  // namespace rx
