#pragma once

#include "download/DownloadEvent.h"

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
    std::vector<DownloadEvent> events_;
};

} // namespace vidmora::test
