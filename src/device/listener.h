// The listener thread: reads the mouse's notice reports and hands each notice, synchronously,
// to the UI thread.
#pragma once

#include <atomic>
#include <thread>

#include "device/device_link.h"
#include "device/notices.h"

namespace rx {

class NoticeDelivery;

class Listener {
  public:
    // deliver must return only once the notice has been handled (see NoticeDelivery).
    Listener(DeviceLink& link, NoticeDelivery& deliver);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Starts the thread; it waits until the link is connected and has a reader.
    void start();
    bool running() const { return thread_.joinable(); }
    // Ends the thread, also while a notice is being delivered. Idempotent.
    void stop();

    // Times the thread started a read; lets tests see it is reading, not waiting.
    int readsStarted() const { return readsStarted_.load(); }
    // The kernel's id of the thread (0 before it runs), for measuring it.
    int threadId() const { return threadId_.load(); }

  private:
    void run();

    DeviceLink& link_;
    NoticeDelivery& deliver_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> readsStarted_{0};
    std::atomic<int> threadId_{0};
};

}  // namespace rx
