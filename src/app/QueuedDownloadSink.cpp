#include "QueuedDownloadSink.h"

#include "QueuedCall.h"

#include <QTimer>

#include <algorithm>
#include <iterator>

namespace vidmora {

namespace {

constexpr int kRetryMs = 2;

bool progress_only(const DownloadEvent& event) {
    return !event.status && !event.filename && !event.filenamet && !event.partial &&
           !event.missing && !event.hlsHeld && !event.error && !event.message &&
           !event.enableButtons && !event.finished && !event.ended;
}

// Folds `later` into `earlier` when both only carry row texts (progress, size, speed) of the
// same run; the later texts win.
bool merge(DownloadEvent& earlier, DownloadEvent& later) {
    if (earlier.key != later.key || !progress_only(earlier) || !progress_only(later)) {
        return false;
    }
    if (later.sizeText) {
        earlier.sizeText = std::move(later.sizeText);
    }
    if (later.progressText) {
        earlier.progressText = std::move(later.progressText);
    }
    if (later.speedText) {
        earlier.speedText = std::move(later.speedText);
    }
    return true;
}

} // namespace

std::shared_ptr<QueuedDownloadSink> QueuedDownloadSink::create(QObject* receiver, Apply apply) {
    return std::shared_ptr<QueuedDownloadSink>(new QueuedDownloadSink(receiver, std::move(apply)));
}

QueuedDownloadSink::QueuedDownloadSink(QObject* receiver, Apply apply)
    : receiver_(receiver), apply_(std::move(apply)) {}

std::function<void()> QueuedDownloadSink::flusher() {
    // The call may come after the sink is gone.
    return [self = weak_from_this()] {
        if (auto sink = self.lock()) {
            sink->flush();
        }
    };
}

void QueuedDownloadSink::post(DownloadEvent event) {
    std::lock_guard lock(mutex_);
    if (receiver_ == nullptr) {
        return;
    }
    auto sameRun = std::find_if(pending_.rbegin(), pending_.rend(),
                                [&](const DownloadEvent& e) { return e.key == event.key; });
    if (sameRun == pending_.rend() || !merge(*sameRun, event)) {
        pending_.push_back(std::move(event));
    }
    if (!deliveryQueued_) {
        deliveryQueued_ = true;
        queue_call(receiver_, flusher());
    }
}

void QueuedDownloadSink::flush() {
    {
        // The runs post from threads of the lowest priority: one that holds the lock may wait
        // long for a processor, and the window must not wait with it. Another try follows
        // shortly.
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) {
            if (receiver_ == nullptr) {
                return; // detached (on this thread): nothing is delivered any more
            }
            QTimer::singleShot(kRetryMs, receiver_, flusher());
            return;
        }
        deliveryQueued_ = false;
        if (receiver_ == nullptr) {
            delivering_.clear();
            return;
        }
        std::move(pending_.begin(), pending_.end(), std::back_inserter(delivering_));
        pending_.clear();
    }
    // One event at a time from the shared line: a delivery started inside apply_ (by an
    // event loop there) goes on with the older events first, and this one then finds
    // nothing left of its batch to apply over the newer texts.
    while (!delivering_.empty()) {
        const DownloadEvent event = std::move(delivering_.front());
        delivering_.pop_front();
        apply_(event);
    }
}

void QueuedDownloadSink::detach() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
    pending_.clear();
    delivering_.clear();
}

} // namespace vidmora
