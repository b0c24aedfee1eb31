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

std::vector<DownloadEvent> EventQueue::take(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    posted_.wait_for(lock, timeout, [this] { return !events_.empty(); });
    return std::exchange(events_, {});
}

} // namespace vidmora::get
