// What the user is told when things go wrong around a download, and that nothing of
// theirs is lost: no entry ends done without its file, no existing file is replaced or
// truncated, every temporary file is closed.
#include "download/ApplyDownloadEvent.h"
#include "download/TDownloadThread.h"
#include "intake/PartName.h"
#include "support/DemoSiteSuite.h"
#include "support/DownloadEntry.h"
#include "support/EventRecorder.h"
#include "support/FakeConverter.h"
#include "support/Files.h"
#include "support/QuickRetries.h"
#include "support/TempDir.h"

#include "intake/PartName.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

namespace vidmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::FilesIn;
using test::ReadFile;

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// The entry as the list shows it once every event of the run was applied.
struct FinalState {
    std::int32_t status = kStatusDownloading;
    std::string progress;
    std::string error;
    std::string filename;
    bool finished = false;
    bool converted = false; // the entry showed a conversion at some point
};

FinalState Apply(const std::vector<DownloadEvent>& events, TItem entry) {
    FinalState state;
    for (const DownloadEvent& event : events) {
        const DownloadRowChange row = ApplyDownloadEvent(entry, event);
        if (row.progressText) {
            state.progress = *row.progressText;
        }
        state.finished = state.finished || event.finished;
        state.converted = state.converted || entry.converting;
    }
    // A run that ended converts nothing any more.
    EXPECT_FALSE(state.finished && entry.converting);
    state.status = entry.status;
    state.error = entry.error;
    state.filename = entry.filename;
    return state;
}

// A tmpfs mounted for one test; needs root, otherwise the test says why it skips.
class ScratchMount {
public:
    ScratchMount(const fs::path& where, const std::string& options) : where_(where) {
        fs::create_directories(where);
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~ScratchMount() {
        if (mounted_) {
            ::umount2(where_.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return mounted_; }
    void remountReadOnly(const std::string& options) {
        mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                           options.c_str()) == 0 &&
                   mounted_;
    }

private:
    fs::path where_;
    bool mounted_ = false;
};

class FaultSuite : public test::DemoSiteSuite<FaultSuite> {
public:
    static test::DemoSite::Options SiteOptions() { return {.extraArgs = {"--stall-ms", "20000"}}; }

protected:
    TItem entry(const std::string& url, std::int64_t size, const fs::path& folder,
                std::int32_t format = 0) {
        TItem item = test::DownloadEntry(++lastKey, url, size, folder);
        item.format = format;
        return item;
    }

    FinalState run(const TItem& item, const fs::path& converter = {}) {
        test::EventRecorder sink;
        {
            TDownloadThread worker(item, sink);
            worker.setRetryPolicy(test::QuickRetries());
            if (!converter.empty()) {
                worker.setConverter(converter);
            }
            worker.start();
            worker.join();
        }
        return Apply(sink.events(), item);
    }

    // Ends done with its file in place, or tells of a failure and is offered again.
    static void ExpectTruthful(const FinalState& state, const fs::path& folder) {
        ASSERT_TRUE(state.finished);
        if (state.status == kStatusDone) {
            EXPECT_EQ(state.progress, "100%");
            EXPECT_TRUE(fs::is_regular_file(folder / state.filename)) << state.filename;
        } else {
            EXPECT_EQ(state.status, kStatusReady);
            EXPECT_EQ(state.progress, "Failed");
            EXPECT_FALSE(state.error.empty());
        }
    }

    static std::string clipUrl() { return site->httpBase() + "/media/json-basic/480.mp4"; }
    static std::string clip() {
        static const std::string data = [] {
            test::TempDir dir;
            test::EventRecorder sink;
            TItem item;
            item.thread_id = 1;
            item.url = clipUrl();
            item.size = kSizeUnknown;
            item.saveto = dir.path().string();
            item.filename = "reference";
            TDownloadThread worker(item, sink);
            worker.start();
            worker.join();
            return ReadFile(dir / worker.item().filename);
        }();
        return data;
    }

    // The clip's size as a HEAD would have measured it.
    static std::int64_t clipSize() { return static_cast<std::int64_t>(clip().size()); }

    static inline std::uint32_t lastKey = 5000;
    test::TempDir dir;
};

TEST_F(FaultSuite, ServerFaultsEndAsFailuresWithTheReason) {
    const std::size_t descriptors = OpenDescriptors();
    for (const char* key : {"stream-truncated", "stream-reset", "stream-404", "stream-500"}) {
        const FinalState state =
            run(entry(site->httpBase() + "/media/" + key + "/480.mp4", 100000, dir.path()));
        ExpectTruthful(state, dir.path());
        EXPECT_EQ(state.status, kStatusReady) << key;
    }
    // What a broken transfer brought stays under the video's part name for the next run,
    // never under a final one.
    for (const std::string& name : FilesIn(dir.path())) {
        EXPECT_TRUE(IsPartNameOf(name, "Clip")) << name;
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(FaultSuite, ExistingFilesOfTheUserAreNeverReplaced) {
    std::ofstream(dir / "Clip.flv") << "the user's own flv";
    std::ofstream(dir / "Clip.mp4") << "the user's own mp4";
    std::ofstream(dir / "Clip.avi") << "the user's own avi";
    const FinalState kept = run(entry(clipUrl(), clipSize(), dir.path(), 0)); // an MP4 file
    ExpectTruthful(kept, dir.path());
    EXPECT_EQ(kept.status, kStatusDone);
    EXPECT_NE(kept.filename, "Clip.mp4");
    EXPECT_EQ(ReadFile(dir / kept.filename), clip());
    EXPECT_EQ(ReadFile(dir / "Clip.mp4"), "the user's own mp4");

    const FinalState avi = run(entry(clipUrl(), clipSize(), dir.path(), 1));
    ExpectTruthful(avi, dir.path());
    EXPECT_EQ(ReadFile(dir / "Clip.flv"), "the user's own flv");
    EXPECT_EQ(ReadFile(dir / "Clip.avi"), "the user's own avi");
}

TEST_F(FaultSuite, BrokenConvertersNeverLeaveAFinishedLookingFile) {
    struct Case {
        const char* name;
        std::string script;
    };
    const Case cases[] = {
        {"crash", "kill -SEGV $$"},
        {"garbage",
         "printf 'Duration: xx:yy, time=zz\\n\\377\\376' >&2; printf 'junk' > \"$out\"; exit 3"},
        {"no-output", "exit 0"},
    };
    for (const Case& c : cases) {
        test::TempDir folder;
        const fs::path converter = test::WriteFakeConverter(folder / "converter", c.script);
        const FinalState state = run(entry(clipUrl(), clipSize(), folder.path(), 1), converter);
        ExpectTruthful(state, folder.path());
        EXPECT_EQ(state.status, kStatusDone) << c.name;
        EXPECT_FALSE(state.error.empty()) << c.name;
        // The download itself is kept, under the name the entry now shows.
        EXPECT_EQ(state.filename, "Clip.flv") << c.name;
        EXPECT_EQ(ReadFile(folder / "Clip.flv"), clip()) << c.name;
        EXPECT_FALSE(fs::exists(folder / "Clip.avi")) << c.name;
    }
}

TEST_F(FaultSuite, AHangingConverterEndsOnStop) {
    const fs::path converter = test::WriteFakeConverter(dir / "converter", "exec /bin/sleep 60");
    test::EventRecorder sink;
    TItem item = entry(clipUrl(), clipSize(), dir.path(), 2);
    TDownloadThread worker(item, sink);
    worker.setConverter(converter);
    worker.start();
    std::this_thread::sleep_for(1500ms); // the download takes milliseconds; then the converter
    const auto stopped = std::chrono::steady_clock::now();
    worker.stop();
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 2s);
    const FinalState state = Apply(sink.events(), item);
    EXPECT_EQ(state.status, kStatusReady);
    EXPECT_EQ(state.progress, "0%");
    EXPECT_TRUE(state.converted) << "the row told that the converter was at work";
    EXPECT_FALSE(fs::exists(dir / "Clip.mpeg"));
}

TEST_F(FaultSuite, RapidStartStopCyclesLeaveNothingOpen) {
    const std::size_t descriptors = OpenDescriptors();
    for (int cycle = 0; cycle < 200; ++cycle) {
        test::EventRecorder sink;
        const TItem item =
            entry(site->httpBase() + "/media/stream-stall/480.mp4", 100000, dir.path());
        TDownloadThread worker(item, sink);
        worker.start();
        if (cycle % 2 == 0) {
            std::this_thread::sleep_for(1ms);
        }
        worker.stop();
        worker.join();
        const FinalState state = Apply(sink.events(), item);
        ASSERT_TRUE(state.finished) << "cycle " << cycle;
        ASSERT_NE(state.status, kStatusDone) << "cycle " << cycle;
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    // A stopped run may keep its partial temporary file, never a final name.
    for (const std::string& name : FilesIn(dir.path())) {
        EXPECT_NE(name, "Clip.flv");
    }
}

TEST_F(FaultSuite, SixteenDownloadsOfOneLinkIntoOneFolder) {
    std::vector<TItem> items;
    std::vector<std::unique_ptr<test::EventRecorder>> sinks;
    std::vector<std::unique_ptr<TDownloadThread>> workers;
    for (int i = 0; i < 16; ++i) {
        items.push_back(entry(clipUrl(), clipSize(), dir.path()));
        sinks.push_back(std::make_unique<test::EventRecorder>());
        workers.push_back(std::make_unique<TDownloadThread>(items.back(), *sinks.back()));
    }
    for (auto& worker : workers) {
        worker->start();
    }
    std::set<std::string> names;
    for (std::size_t i = 0; i < workers.size(); ++i) {
        workers[i]->join();
        const FinalState state = Apply(sinks[i]->events(), items[i]);
        ExpectTruthful(state, dir.path());
        EXPECT_EQ(state.status, kStatusDone);
        names.insert(state.filename);
    }
    EXPECT_EQ(names.size(), 16u);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>(names.begin(), names.end()));
    for (const std::string& name : names) {
        EXPECT_EQ(ReadFile(dir / name), clip()) << name;
    }
}

TEST_F(FaultSuite, SaveFolderRemovedWhileDownloading) {
    const fs::path folder = dir / "videos";
    fs::create_directories(folder);
    test::EventRecorder sink;
    // A stream that stalls after a quarter: the folder goes away in the middle.
    TItem item = entry(site->httpBase() + "/media/stream-stall/480.mp4", 100000, folder);
    TDownloadThread worker(item, sink);
    worker.start();
    std::this_thread::sleep_for(300ms);
    fs::remove_all(folder);
    worker.stop();
    worker.join();
    const FinalState state = Apply(sink.events(), item);
    ASSERT_TRUE(state.finished);
    EXPECT_NE(state.status, kStatusDone);

    // A run that starts after the folder is gone fails with the reason.
    const FinalState late = run(entry(clipUrl(), clipSize(), folder));
    ExpectTruthful(late, folder);
    EXPECT_EQ(late.status, kStatusReady);
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(FaultSuite, ReadOnlyAndFullFileSystems) {
    const fs::path mountPoint = dir / "mnt";
    ScratchMount scratch(mountPoint, "size=64k,mode=0777");
    if (!scratch.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): read-only and full file "
                        "systems not tested";
    }
    ASSERT_GT(clip().size(), 64u * 1024) << "the clip must not fit the small file system";
    const FinalState full = run(entry(clipUrl(), clipSize(), mountPoint));
    ExpectTruthful(full, mountPoint);
    EXPECT_EQ(full.status, kStatusReady);
    EXPECT_TRUE(FilesIn(mountPoint).empty()); // the partial file is not left behind

    scratch.remountReadOnly("size=64k,mode=0777");
    const FinalState readOnly = run(entry(clipUrl(), clipSize(), mountPoint));
    ExpectTruthful(readOnly, mountPoint);
    EXPECT_EQ(readOnly.status, kStatusReady);
}

// ffmpeg ends with 0 when the disk fills while it writes the trailer: the converted file
// is damaged all the same, and the user must hear so rather than get it.
TEST_F(FaultSuite, AConversionIntoAFullDiskKeepsTheDownloadAndSaysWhy) {
    const fs::path mountPoint = dir / "mnt";
    // Room for the download and a little more, not for an AVI of it too.
    const std::size_t room = (clip().size() / 4096 + 8) * 4096;
    ScratchMount scratch(mountPoint, "size=" + std::to_string(room) + ",mode=0777");
    if (!scratch.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): conversion into a full file "
                        "system not tested";
    }
    const FinalState state =
        run(entry(clipUrl(), clipSize(), mountPoint, 1), fs::path(VIDMORA_BIN_DIR) / "zentrac");
    ExpectTruthful(state, mountPoint);
    EXPECT_EQ(state.status, kStatusDone);
    EXPECT_EQ(state.filename, "Clip.flv");
    EXPECT_NE(state.error.find("No space left on device"), std::string::npos) << state.error;
    EXPECT_EQ(FilesIn(mountPoint), std::vector<std::string>{"Clip.flv"}); // no partial AVI
    EXPECT_EQ(ReadFile(mountPoint / "Clip.flv"), clip());
}

} // namespace
} // namespace vidmora
