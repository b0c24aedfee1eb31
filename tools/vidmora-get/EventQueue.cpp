/*
 * One mutex and one condition variable guard two vectors: workers append events or calls and
 * notify, and the main thread swaps each vector out whole under the lock.
 */
#include "EventQueue.h"

#include <utility>

namespace vidmora::get {

void EventQueue::post(DownloadEvent event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    posted_.notify_one();
}

void EventQueue::postCall(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    posted_.notify_one();
}

std::vector<DownloadEvent> EventQueue::take(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Either kind of posting ends the wait, so after a call alone the events returned may be
    // empty.
    posted_.wait_for(lock, timeout, [this] { return !events_.empty() || !calls_.empty(); });
    return std::exchange(events_, {});
}

void EventQueue::runCalls() {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(mutex_);
        calls = std::exchange(calls_, {});
    }
    // The calls run after the lock is released, so a call may post again without deadlocking.
    for (const auto& call : calls) {
        call();
    }
}

} // namespace vidmora::get
