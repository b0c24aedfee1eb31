#pragma once

#include "download/DownloadEvent.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace vidmora::test {

// Keeps every event of a run, in order, as the program's list would receive them.
class RecordingSink : public DownloadSink {
public:
    void post(DownloadEvent event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }
    std::vector<DownloadEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Waits until an event satisfies `wanted`; false after `timeout`.
    template <typename Predicate>
    bool waitFor(Predicate wanted, std::chrono::steady_clock::duration timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(
            lock, timeout, [&] { return std::any_of(events_.begin(), events_.end(), wanted); });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<DownloadEvent> events_;
};

} // namespace vidmora::test
