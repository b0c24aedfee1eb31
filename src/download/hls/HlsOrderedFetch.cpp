/*
 * Runs a pool of worker threads that claim pieces by index, fetch each with a fetcher of their own
 * and park the results in a map, while the calling thread takes them out strictly in index order.
 * One mutex and condition variable cover the claims, the parked results, the queued retry notices
 * and the first failure. Workers may claim only pieces within a window past the last piece handed
 * over. A stop of the caller's token, or any failure, requests the internal stop, which ends every
 * wait and every worker.
 */
#include "download/hls/HlsOrderedFetch.h"

#include "download/hls/HlsKeyCache.h"
#include "download/hls/HlsResourceSizes.h"
#include "download/hls/HlsSegmentFetcher.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace vidmora {
namespace {

class OrderedFetch {
public:
    OrderedFetch(std::span<const HlsPiece> pieces, const HttpClientSettings& client,
                 const HlsOptions& options)
        : pieces_(pieces), client_(client), options_(options),
          threads_(std::clamp(options.concurrency, 1, 16)),
          window_(static_cast<std::size_t>(threads_) * 2),
          forwardStop_(options.stop, [this] { stop_.request_stop(); }) {}

    void run(const std::function<void(std::size_t, const std::string&)>& write) {
        std::vector<std::jthread> workers;
        // No more threads than pieces are started. With no pieces none start and the loop below
        // writes nothing.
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
    struct Retry {
        int attempt = 0;
        std::string reason;
        std::chrono::milliseconds pause{0};
    };

    // Waits for the piece `index`, hands it over and lets the workers move on. The retries
    // told meanwhile are passed on here, on the caller's thread.
    std::string next(std::size_t index) {
        std::unique_lock lock(mutex_);
        for (;;) {
            // With a stop token the wait also returns once a stop is requested, so the checks
            // below decide what the wake-up meant.
            changed_.wait(lock, stop_.get_token(),
                          [&] { return ready_.contains(index) || failure_ || !retries_.empty(); });
            while (!retries_.empty()) {
                const Retry retry = std::move(retries_.front());
                retries_.pop_front();
                // The lock is released during the callback so that workers can keep queueing
                // notices and parking results while it runs.
                lock.unlock();
                options_.retrying(retry.attempt, retry.reason, retry.pause);
                lock.lock();
            }
            // A recorded failure is thrown before the stop is checked, so the real cause wins over
            // the generic abort. A piece already parked is still handed over when only a stop is
            // pending.
            if (failure_) {
                std::rethrow_exception(failure_);
            }
            if (ready_.contains(index)) {
                break;
            }
            if (stop_.stop_requested()) {
                throw HttpError("the transfer was stopped", true);
            }
        }
        std::string data = std::move(ready_[index]);
        ready_.erase(index);
        // Moving written_ forward opens room in the window; notify_all wakes the workers that wait
        // for it.
        written_ = index + 1;
        changed_.notify_all();
        return data;
    }

    void work() {
        HlsRetrying retrying;
        if (options_.retrying) {
            // Notices are queued rather than passed on directly, so that `next` can pass them to
            // options.retrying on the calling thread.
            retrying = [this](int attempt, const std::string& reason,
                              std::chrono::milliseconds pause) {
                std::lock_guard lock(mutex_);
                retries_.push_back({attempt, reason, pause});
                changed_.notify_all();
            };
        }
        // Every worker has its own fetcher, but all of them share the key cache and the resource
        // sizes.
        HlsSegmentFetcher fetcher(client_, stop_.get_token(), options_.retry, retrying, sizes_);
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, stop_.get_token(), [&] {
                    // A worker wakes when a failure is recorded, when every piece is claimed, or
                    // when the next index falls inside the window.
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
            // Later failures are mostly aborts caused by the stop below, so only the first one is
            // kept.
            if (!failure_) {
                failure_ = failure;
            }
        }
        stop_.request_stop();
        changed_.notify_all();
    }

    const std::span<const HlsPiece> pieces_;
    const HttpClientSettings& client_;
    const HlsOptions& options_;
    const int threads_;
    const std::size_t window_;
    std::stop_source stop_;
    std::stop_callback<std::function<void()>> forwardStop_;
    HlsKeyCache keys_;
    HlsResourceSizes sizes_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::size_t nextJob_ = 0;
    std::size_t written_ = 0;
    std::map<std::size_t, std::string> ready_;
    std::deque<Retry> retries_; // told by the workers, not yet passed on
    std::exception_ptr failure_;
};

} // namespace

void FetchHlsPiecesInOrder(
    std::span<const HlsPiece> pieces, const HttpClientSettings& client, const HlsOptions& options,
    const std::function<void(std::size_t index, const std::string& data)>& write) {
    OrderedFetch(pieces, client, options).run(write);
}

} // namespace vidmora
