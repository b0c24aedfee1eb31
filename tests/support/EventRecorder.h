#pragma once

#include "download/DownloadEvent.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vidmora::test {

// A DownloadSink that keeps every event; `onPost`, when set, sees each one as it comes
// (from the poster's thread).
class EventRecorder : public DownloadSink {
public:
    std::function<void(const DownloadEvent&)> onPost;

    void post(DownloadEvent event) override {
        if (onPost) {
            onPost(event);
        }
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }

    // Waits until an event satisfies `wanted`; false after `timeout`.
    template <typename Predicate>
    bool waitFor(Predicate wanted, std::chrono::steady_clock::duration timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(
            lock, timeout, [&] { return std::any_of(events_.begin(), events_.end(), wanted); });
    }

    std::vector<DownloadEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // The texts of one kind of change, in order: e.g. texts(&DownloadEvent::progressText).
    std::vector<std::string> texts(std::optional<std::string> DownloadEvent::*field) const {
        std::vector<std::string> result;
        for (const DownloadEvent& event : events()) {
            if (event.*field) {
                result.push_back(*(event.*field));
            }
        }
        return result;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<DownloadEvent> events_;
};

} // namespace vidmora::test
