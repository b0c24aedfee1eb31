#include "download/hls/HlsOrderedFetch.h"

#include "download/hls/HlsKeyCache.h"
#include "download/hls/HlsSegmentFetcher.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace vidmora {
namespace {

class OrderedFetch {
public:
    OrderedFetch(const std::vector<HlsPiece>& pieces, const HttpClientSettings& client,
                 const HlsOptions& options)
        : pieces_(pieces), client_(client), threads_(std::clamp(options.concurrency, 1, 16)),
          window_(static_cast<std::size_t>(threads_) * 2),
          forwardStop_(options.stop, [this] { stop_.request_stop(); }) {}

    void run(const std::function<void(std::size_t, const std::string&)>& write) {
        std::vector<std::jthread> workers;
        for (int i = 0; i < threads_ && std::size_t(i) < pieces_.size(); ++i) {
            workers.emplace_back([this] { work(); });
        }
        try {
            for (std::size_t index = 0; index < pieces_.size(); ++index) {
                write(index, next(index));
            }
        } catch (...) {
            stop_.request_stop();
            workers.clear(); // joins
            throw;
        }
        workers.clear();
    }

private:
    // Waits for the piece `index`, hands it over and lets the workers move on.
    std::string next(std::size_t index) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, stop_.get_token(), [&] { return ready_.contains(index) || failure_; });
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        if (!ready_.contains(index)) {
            throw HttpError("the transfer was stopped", true);
        }
        std::string data = std::move(ready_[index]);
        ready_.erase(index);
        written_ = index + 1;
        changed_.notify_all();
        return data;
    }

    void work() {
        HlsSegmentFetcher fetcher(client_, stop_.get_token());
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, stop_.get_token(), [&] {
                    return failure_ || nextJob_ >= pieces_.size() || nextJob_ < written_ + window_;
                });
                if (failure_ || stop_.stop_requested() || nextJob_ >= pieces_.size()) {
                    return;
                }
                index = nextJob_++;
            }
            try {
                std::string data = fetcher.fetchPiece(pieces_[index], keys_);
                std::lock_guard lock(mutex_);
                ready_.emplace(index, std::move(data));
                changed_.notify_all();
            } catch (...) {
                fail(std::current_exception());
                return;
            }
        }
    }

    // The first failure wins; the aborted transfers it causes in other threads do not
    // replace it.
    void fail(std::exception_ptr failure) {
        {
            std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = failure;
            }
        }
        stop_.request_stop();
        changed_.notify_all();
    }

    const std::vector<HlsPiece>& pieces_;
    const HttpClientSettings& client_;
    const int threads_;
    const std::size_t window_;
    std::stop_source stop_;
    std::stop_callback<std::function<void()>> forwardStop_;
    HlsKeyCache keys_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::size_t nextJob_ = 0;
    std::size_t written_ = 0;
    std::map<std::size_t, std::string> ready_;
    std::exception_ptr failure_;
};

} // namespace

void FetchHlsPiecesInOrder(
    const std::vector<HlsPiece>& pieces, const HttpClientSettings& client,
    const HlsOptions& options,
    const std::function<void(std::size_t index, const std::string& data)>& write) {
    OrderedFetch(pieces, client, options).run(write);
}

} // namespace vidmora
