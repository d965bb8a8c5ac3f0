// Hands a notice from the listener thread to the UI thread and waits until it is handled.
#pragma once

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <mutex>

#include "device/notices.h"

namespace rx {

class NoticeDelivery {
  public:
    // handler runs on the thread that creates the delivery (the UI thread), which must run a
    // Qt event loop for notices to arrive.
    explicit NoticeDelivery(NoticeHandler handler);
    ~NoticeDelivery();

    // Called by the listener thread; returns once the UI thread has run the handler, or at
    // once after cancel().
    void deliver(int code, int value);
    // Releases a waiting deliver() and drops every later one (exit).
    void cancel();

  private:
    NoticeHandler handler_;
    QObject* context_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool cancelled_ = false;
    unsigned long long posted_ = 0;
    unsigned long long handled_ = 0;
};

}  // namespace rx
