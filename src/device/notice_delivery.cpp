/*
 * Passes notices from the listener thread to the thread that created the delivery. deliver() posts
 * a queued call to a context object on that thread, then waits until the call records its ticket
 * as handled or cancel() runs. On the owning thread the handler runs directly, since waiting there
 * would block the event loop that runs the call.
 */
#include "device/notice_delivery.h"

#include <QThread>

namespace rx {

NoticeDelivery::NoticeDelivery(NoticeHandler handler)
    : handler_(std::move(handler)), context_(new QObject) {}

NoticeDelivery::~NoticeDelivery() {
    cancel();
    // Deleting the context drops notices still queued for it.
    delete context_;
}

void NoticeDelivery::deliver(int code, int value) {
    if (QThread::currentThread() == context_->thread()) {
        handler_(code, value);
        return;
    }
    std::unique_lock lock(mutex_);
    if (cancelled_) return;
    // Tickets only grow, so handled_ >= ticket means this call or a later one has run. The wait
    // below releases the lock, which lets the posted call take it.
    const unsigned long long ticket = ++posted_;
    QMetaObject::invokeMethod(
        context_,
        [this, code, value, ticket] {
            bool skip;
            {
                std::lock_guard guard(mutex_);
                skip = cancelled_;
            }
            // After cancel() the call still records its ticket but skips the handler.
            if (!skip) handler_(code, value);
            {
                std::lock_guard guard(mutex_);
                handled_ = ticket;
            }
            cv_.notify_all();
        },
        Qt::QueuedConnection);
    cv_.wait(lock, [&] { return cancelled_ || handled_ >= ticket; });
}

void NoticeDelivery::cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    cv_.notify_all();
}

}  // namespace rx
