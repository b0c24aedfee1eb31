#pragma once

#include "download/DownloadEvent.h"
#include "download/RunFunctions.h"
#include "intake/TItem.h"
#include "net/HttpClientSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vidmora {

// Starts, stops and ends every download run and page grab of a program. All of its methods
// are called on one thread, the owner's (the window's user-interface thread, the command
// line's main thread), and it never waits there for another thread except in joinAll().
//
// A run works on a private copy of its entry under a key of its own and reports through the
// sink the owner was made with; the host hands every event that sink delivers, in order, to
// deliver() on the owner's thread. Each run's last event (`ended`) is posted by the owner
// once the run's body has returned: from then on nothing of that run touches its entry or
// its files, and only then does the owner count the run as gone. A stopped run is still a
// run while it ends.
class RunOwner {
public:
    enum class RunState {
        None,    // no such run, or it has ended
        Queued,  // waiting for a free place (see setLimit)
        Running, // working
        Ending,  // asked to stop, not yet ended
    };

    // Told, on the owner's thread, of each event of a run, in the order the run posted
    // them, the `ended` one last.
    using Observer = std::function<void(const DownloadEvent& event)>;

    // Runs `function` on the owner's thread later; callable from any thread.
    using Post = std::function<void(std::function<void()>)>;
    using GrabDone = std::function<void(TItem result)>;
    // Starts the entry that waits under `key`, by calling startOrQueue() with it; called when a
    // place is free, on the owner's thread.
    using StartQueued = std::function<void(std::uint32_t key)>;
    // Where the entry that waits under `key` stands in the list (the queue goes in list
    // order); nothing when it is gone, which takes it out of the queue.
    using QueueRank = std::function<std::optional<std::size_t>(std::uint32_t key)>;

    RunOwner(DownloadSink& sink, Post post, DownloadFunction download, GrabFunction grab = {});
    // Stops everything and waits for it (joinAll).
    ~RunOwner();
    RunOwner(const RunOwner&) = delete;
    RunOwner& operator=(const RunOwner&) = delete;

    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Starts a run of a copy of `entry` under a fresh key, which it returns (the caller sets
    // it as the entry's thread_id). Nothing is started without a download function: the key
    // is then still returned, and the run ends at once.
    std::uint32_t start(const TItem& entry, const HttpClientSettings& client);
    // As start(), while fewer runs than the limit exist (ending ones count); otherwise the
    // entry waits under the key returned (state Queued) until startQueued is told to start
    // it. An entry whose thread_id is a key that waits starts under that key.
    std::uint32_t startOrQueue(const TItem& entry, const HttpClientSettings& client);
    // At most `limit` runs at once (0: no limit). A raised limit starts waiting entries at
    // once; a lowered one lets the runs go on and starts nothing until there is room.
    void setLimit(int limit);
    int limit() const { return limit_; }
    void setQueue(StartQueued startQueued, QueueRank rank) {
        startQueued_ = std::move(startQueued);
        rank_ = std::move(rank);
    }
    // Takes a waiting entry out of the queue.
    void dequeue(std::uint32_t key);
    std::size_t queuedCount() const { return queued_.size(); }
    // Asks run `key` to end; its transfer in flight is aborted. It stays Ending until its
    // `ended` event has been delivered.
    void stop(std::uint32_t key);
    RunState state(std::uint32_t key) const;
    std::size_t runCount() const { return runs_.size(); }

    // Hands a delivered event of a run to the owner (before anyone else sees it).
    void deliver(const DownloadEvent& event);

    // Starts a grab of `entry` on a thread of its own; `done` gets its result on the owner's
    // thread, unless the grab was given up before. Returns the grab's number.
    std::uint64_t startGrab(TItem entry, const HttpClientSettings& client, GrabMessage message,
                            GrabDone done);
    // Gives grab `id` up: its request in flight ends, `done` is never called.
    void stopGrab(std::uint64_t id);
    std::size_t grabCount() const { return grabs_.size(); }

    // Asks every run and grab to end, without waiting.
    void stopAll();
    // Calls `then` once no run and no grab is left (at once when none is); each call replaces
    // the previous one.
    void whenAllEnded(std::function<void()> then);
    // Stops everything and waits for every thread (for leaving the program); the events
    // still on their way are dropped by the host's sink.
    void joinAll();

private:
    struct Run {
        RunState state = RunState::Running;
        std::jthread thread;
    };
    struct Grab {
        GrabDone done;
        bool givenUp = false;
        std::jthread thread;
    };

    void grabEnded(std::uint64_t id, bool stopped, TItem result);
    void checkAllEnded();
    bool roomForOneMore() const;
    // Starts waiting entries, first in list order first, while there is room.
    void startWaiting();
    void launch(std::uint32_t key, const TItem& entry, const HttpClientSettings& client);

    DownloadSink& sink_;
    Post post_;
    DownloadFunction download_;
    GrabFunction grab_;
    Observer observer_;
    std::map<std::uint32_t, Run> runs_;
    std::map<std::uint64_t, Grab> grabs_;
    std::vector<std::uint32_t> queued_;
    int limit_ = 0;
    StartQueued startQueued_;
    QueueRank rank_;
    std::uint64_t nextGrab_ = 0;
    std::function<void()> allEnded_;
    // Outlives the owner in the calls it posted, which must not touch a gone owner.
    std::shared_ptr<RunOwner*> self_;
};

} // namespace vidmora
