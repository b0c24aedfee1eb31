#include "download/RunOwner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vidmora {
namespace {

using namespace std::chrono_literals;
using State = RunOwner::RunState;

// The owner's thread as a test sees it: the events the runs post, delivered in order when the
// test pumps; the runs themselves wait until the test lets each one end.
class OwnerHost : public DownloadSink {
public:
    OwnerHost()
        : owner(
              *this, [this](std::function<void()> call) { postCall(std::move(call)); },
              [this](TItem item, const HttpClientSettings&, DownloadSink& sink,
                     std::stop_token stop) { run(std::move(item), sink, stop); }) {
        owner.setObserver([this](const DownloadEvent& event) {
            if (event.ended) {
                ended.push_back(event.key);
            }
        });
        owner.setQueue(
            [this](std::uint32_t key) {
                // The entry that waited under `key` starts from the list's copy of it.
                for (TItem& item : list) {
                    if (item.thread_id == key) {
                        started.push_back(item.title);
                        item.thread_id = owner.startOrQueue(item, {});
                    }
                }
            },
            [this](std::uint32_t key) -> std::optional<std::size_t> {
                for (std::size_t i = 0; i < list.size(); ++i) {
                    if (list[i].thread_id == key) {
                        return i;
                    }
                }
                return std::nullopt;
            });
    }
    ~OwnerHost() override {
        releaseAll();
        owner.joinAll();
    }

    void post(DownloadEvent event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }

    // Adds entries named `titles` to the list.
    void add(const std::vector<std::string>& titles) {
        for (const std::string& title : titles) {
            TItem item;
            item.title = title;
            list.push_back(item);
        }
    }
    TItem& entry(const std::string& title) {
        return *std::find_if(list.begin(), list.end(),
                             [&](const TItem& item) { return item.title == title; });
    }
    // Start as the window's Start does it.
    void start(const std::string& title) {
        TItem& item = entry(title);
        item.thread_id = owner.startOrQueue(item, {});
        if (owner.state(item.thread_id) != State::Queued) {
            started.push_back(title);
        }
    }
    State state(const std::string& title) { return owner.state(entry(title).thread_id); }

    // Lets run `title` end by itself.
    void release(const std::string& title) {
        std::lock_guard lock(mutex_);
        released_.insert(title);
        changed_.notify_all();
    }
    void releaseAll() {
        std::lock_guard lock(mutex_);
        releaseAll_ = true;
        changed_.notify_all();
    }

    // Delivers what the runs posted until `done` holds (or 10 s pass).
    bool pumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::deque<DownloadEvent> events;
            std::vector<std::function<void()>> calls;
            {
                std::lock_guard lock(mutex_);
                events.swap(events_);
                calls.swap(calls_);
            }
            for (const DownloadEvent& event : events) {
                owner.deliver(event);
            }
            for (const auto& call : calls) {
                call();
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    std::vector<TItem> list;
    std::vector<std::string> started;
    std::vector<std::uint32_t> ended;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    RunOwner owner;

private:
    void postCall(std::function<void()> call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    void run(TItem item, DownloadSink& sink, std::stop_token stop) {
        const int now = ++running;
        int most = mostAtOnce.load();
        while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
        }
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, stop,
                          [&] { return releaseAll_ || released_.count(item.title) != 0; });
        }
        --running;
        DownloadEvent last;
        last.key = item.thread_id;
        last.finished = true;
        sink.post(last);
    }

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<DownloadEvent> events_;
    std::vector<std::function<void()>> calls_;
    std::set<std::string> released_;
    bool releaseAll_ = false;
};

TEST(RunOwner, TheQueueKeepsItsLimitAndListOrderWhateverEndsARun) {
    OwnerHost host;
    host.add({"a", "b", "c", "d", "e"});
    host.owner.setLimit(2);
    for (const char* title : {"a", "b", "e", "c", "d"}) {
        host.start(title);
    }
    EXPECT_EQ(host.started, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(host.state("e"), State::Queued);
    EXPECT_EQ(host.owner.queuedCount(), 3u);

    // Stop on a waiting entry takes it out of the queue.
    host.owner.dequeue(host.entry("c").thread_id);
    EXPECT_EQ(host.state("c"), State::None);

    // A run that ends by itself lets the first waiting entry in list order go (d before e).
    host.release("a");
    ASSERT_TRUE(host.pumpUntil([&] { return host.started.size() == 3; }));
    EXPECT_EQ(host.started.back(), "d");

    // A stopped run frees its place only once it has ended.
    host.owner.stop(host.entry("b").thread_id);
    EXPECT_EQ(host.state("e"), State::Queued);
    ASSERT_TRUE(host.pumpUntil([&] { return host.started.size() == 4; }));
    EXPECT_EQ(host.started.back(), "e");

    host.releaseAll();
    ASSERT_TRUE(host.pumpUntil([&] { return host.owner.runCount() == 0; }));
    EXPECT_EQ(host.started, (std::vector<std::string>{"a", "b", "d", "e"}));
    EXPECT_LE(host.mostAtOnce.load(), 2);
}

TEST(RunOwner, AChangedLimitTakesEffectAtOnce) {
    OwnerHost host;
    host.add({"a", "b", "c", "d", "e"});
    host.owner.setLimit(1);
    for (const char* title : {"a", "b", "c", "d", "e"}) {
        host.start(title);
    }
    EXPECT_EQ(host.owner.runCount(), 1u);

    // Raised: waiting entries start at once.
    host.owner.setLimit(3);
    EXPECT_EQ(host.started, (std::vector<std::string>{"a", "b", "c"}));

    // Lowered: the runs go on, nothing starts until fewer than the limit run.
    host.owner.setLimit(1);
    host.release("a");
    ASSERT_TRUE(host.pumpUntil([&] { return host.owner.runCount() == 2; }));
    host.release("b");
    ASSERT_TRUE(host.pumpUntil([&] { return host.owner.runCount() == 1; }));
    EXPECT_EQ(host.started.size(), 3u);
    host.release("c");
    ASSERT_TRUE(host.pumpUntil([&] { return host.started.size() == 4; }));
    EXPECT_EQ(host.owner.runCount(), 1u);

    // No limit: everything that waits starts.
    host.owner.setLimit(0);
    EXPECT_EQ(host.started.size(), 5u);
    EXPECT_EQ(host.owner.queuedCount(), 0u);
}

TEST(RunOwner, AnEntryThatIsGoneLeavesTheQueue) {
    OwnerHost host;
    host.add({"a", "b", "c"});
    host.owner.setLimit(1);
    for (const char* title : {"a", "b", "c"}) {
        host.start(title);
    }
    host.list.erase(host.list.begin() + 1); // b removed from the list while it waits
    host.release("a");
    ASSERT_TRUE(host.pumpUntil([&] { return host.started.size() == 2; }));
    EXPECT_EQ(host.started.back(), "c");
    EXPECT_EQ(host.owner.queuedCount(), 0u);
}

} // namespace
} // namespace vidmora
