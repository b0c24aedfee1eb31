/*
 * Keeps each run's thread in a map under its key and each grab's thread under a number, touched
 * only on the owner's thread. A run's thread posts its `ended` event through the sink; deliver()
 * then joins and erases the run, frees its place for waiting entries and checks whether all has
 * ended. A grab's thread instead posts its result through `post`, reaching grabEnded() through
 * self_. Entries beyond the limit wait as keys in queued_ and are started again through
 * startQueued_.
 */
#include "download/RunOwner.h"

#include "download/RunKey.h"

#include <algorithm>
#include <utility>

namespace vidmora {

RunOwner::RunOwner(DownloadSink& sink, Post post, DownloadFunction download, GrabFunction grab)
    : sink_(sink), post_(std::move(post)), download_(std::move(download)), grab_(std::move(grab)),
      self_(std::make_shared<RunOwner*>(this)) {}

// Joins first; grab results posted earlier that run later find the pointer null and are dropped.
RunOwner::~RunOwner() {
    joinAll();
    *self_ = nullptr;
}

std::uint32_t RunOwner::start(const TItem& entry, const HttpClientSettings& client) {
    const std::uint32_t key = next_run_key();
    launch(key, entry, client);
    return key;
}

std::uint32_t RunOwner::startOrQueue(const TItem& entry, const HttpClientSettings& client) {
    const auto waiting = std::find(queued_.begin(), queued_.end(), entry.thread_id);
    // Key 0 is never issued, so an entry that never ran cannot match a waiting key.
    const bool wasWaiting = entry.thread_id != 0 && waiting != queued_.end();
    if (!roomForOneMore()) {
        if (wasWaiting) {
            // Already waiting: it keeps its key and place instead of taking a second one.
            return entry.thread_id;
        }
        const std::uint32_t key = next_run_key();
        queued_.push_back(key);
        return key;
    }
    if (wasWaiting) {
        queued_.erase(waiting);
        // Starts under its waiting key, so the thread_id the caller holds stays valid.
        launch(entry.thread_id, entry, client);
        return entry.thread_id;
    }
    return start(entry, client);
}

void RunOwner::launch(std::uint32_t key, const TItem& entry, const HttpClientSettings& client) {
    // Creates the Run as Running; it counts toward the limit until its ended event is delivered.
    Run& run = runs_[key];
    TItem copy = entry;
    copy.thread_id = key;
    run.thread = std::jthread(
        [this, download = download_, copy = std::move(copy), client, key](std::stop_token stop) {
            if (download) {
                download(copy, client, sink_, stop);
            }
            // The run's last word: its body is over, and with it every use of its files.
            DownloadEvent ended;
            ended.key = key;
            ended.ended = true;
            sink_.post(std::move(ended));
        });
}

void RunOwner::setLimit(int limit) {
    // A negative limit becomes 0, meaning no limit.
    limit_ = std::max(limit, 0);
    startWaiting();
}

void RunOwner::dequeue(std::uint32_t key) {
    queued_.erase(std::remove(queued_.begin(), queued_.end(), key), queued_.end());
}

bool RunOwner::roomForOneMore() const {
    // Ending runs count: with a limit of 2, one Running and one Ending run leave no room.
    return limit_ <= 0 || runs_.size() < static_cast<std::size_t>(limit_);
}

void RunOwner::startWaiting() {
    while (!queued_.empty() && roomForOneMore()) {
        // Without a rank the oldest key in queued_ goes first.
        auto next = queued_.begin();
        if (rank_) {
            // An entry that is gone leaves the queue; the first in list order goes first.
            std::erase_if(queued_, [this](std::uint32_t key) { return !rank_(key); });
            if (queued_.empty()) {
                break;
            }
            next = std::min_element(
                queued_.begin(), queued_.end(),
                [this](std::uint32_t a, std::uint32_t b) { return *rank_(a) < *rank_(b); });
        }
        const std::uint32_t key = *next;
        // Without startQueued_ the key just leaves the queue unstarted; the dequeue below shrinks
        // the queue on every pass, so the loop ends.
        if (startQueued_) {
            startQueued_(key);
        }
        // Started (which took it out already), or no longer startable.
        dequeue(key);
    }
}

void RunOwner::stop(std::uint32_t key) {
    auto run = runs_.find(key);
    // Queued or already Ending keys are left alone, so a second stop does nothing.
    if (run == runs_.end() || run->second.state != RunState::Running) {
        return;
    }
    run->second.state = RunState::Ending;
    run->second.thread.request_stop();
}

RunOwner::RunState RunOwner::state(std::uint32_t key) const {
    auto run = runs_.find(key);
    if (run != runs_.end()) {
        return run->second.state;
    }
    const bool waiting =
        key != 0 && std::find(queued_.begin(), queued_.end(), key) != queued_.end();
    return waiting ? RunState::Queued : RunState::None;
}

void RunOwner::deliver(const DownloadEvent& event) {
    if (event.ended) {
        auto run = runs_.find(event.key);
        if (run != runs_.end()) {
            // Posted as the thread's last act: the join returns at once.
            run->second.thread.join();
            runs_.erase(run);
        }
    }
    // The run is erased already, so the observer sees it as None and outside runCount(); waiting
    // entries start into its place only afterwards.
    if (observer_) {
        observer_(event);
    }
    if (event.ended) {
        startWaiting();
        checkAllEnded();
    }
}

std::uint64_t RunOwner::startGrab(TItem entry, const HttpClientSettings& client,
                                  GrabMessage message, GrabDone done) {
    // Numbers start at 1 and are never reused by this owner.
    const std::uint64_t id = ++nextGrab_;
    Grab& grab = grabs_[id];
    grab.done = std::move(done);
    // The thread copies the functions and self_ rather than capturing this, so it never touches
    // the owner directly.
    grab.thread = std::jthread([grabFunction = grab_, entry = std::move(entry), client,
                                message = std::move(message), post = post_, self = self_,
                                id](std::stop_token stop) {
        TItem result = grabFunction ? grabFunction(entry, client, stop, message) : TItem{};
        // A stop that comes after this read is caught by givenUp in grabEnded.
        const bool stopped = stop.stop_requested();
        post([self, id, stopped, result = std::move(result)]() mutable {
            if (*self != nullptr) {
                (*self)->grabEnded(id, stopped, std::move(result));
            }
        });
    });
    return id;
}

void RunOwner::stopGrab(std::uint64_t id) {
    auto grab = grabs_.find(id);
    if (grab != grabs_.end()) {
        // Needed because the grab may already have a result before it sees the stop.
        grab->second.givenUp = true;
        grab->second.thread.request_stop();
    }
}

void RunOwner::grabEnded(std::uint64_t id, bool stopped, TItem result) {
    auto grab = grabs_.find(id);
    // A number cleared by joinAll is ignored.
    if (grab == grabs_.end()) {
        return;
    }
    // Posted as the thread's last act: the join returns at once.
    grab->second.thread.join();
    const bool givenUp = stopped || grab->second.givenUp;
    // Taken out before the erase and called after it, so done sees the grab gone.
    GrabDone done = std::move(grab->second.done);
    grabs_.erase(grab);
    if (!givenUp && done) {
        done(std::move(result));
    }
    checkAllEnded();
}

void RunOwner::stopAll() {
    // Waiting entries are dropped, not started.
    queued_.clear();
    for (auto& [key, run] : runs_) {
        if (run.state == RunState::Running) {
            run.state = RunState::Ending;
            run.thread.request_stop();
        }
    }
    for (auto& [id, grab] : grabs_) {
        grab.givenUp = true;
        grab.thread.request_stop();
    }
}

void RunOwner::whenAllEnded(std::function<void()> then) {
    allEnded_ = std::move(then);
    checkAllEnded();
}

void RunOwner::checkAllEnded() {
    if (allEnded_ && runs_.empty() && grabs_.empty()) {
        // Cleared before the call, so it fires once and `then` may register a new one.
        std::function<void()> then = std::move(allEnded_);
        allEnded_ = nullptr;
        then();
    }
}

void RunOwner::joinAll() {
    stopAll();
    // The threads end promptly on their stop; nothing they started outlives the program.
    runs_.clear();
    grabs_.clear();
}

} // namespace vidmora
