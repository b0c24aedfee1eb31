/*
 * Tests RunFinishingStage, which takes a download lying under its temporary name, names it after
 * the entry's title, may convert it with an external converter, and posts events to a sink. The
 * fixture makes one clip for the whole suite, and entry copies that clip into a folder as the
 * temporary file and builds the TItem that points to it. Each test then calls the stage once or
 * twice with a converter path and a stop token. It checks the outcome, item.filename, the exact
 * set of files left in the folder and the events posted. Naming, failed conversions, stops,
 * container detection and a missing download are covered.
 */
#include "download/FinishingStage.h"

#include "support/EventRecorder.h"
#include "support/FakeConverter.h"
#include "support/Files.h"
#include "support/MediaTools.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <thread>

namespace vidmora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Outcome = FinishResult::Outcome;

// Every entry gets this thread_id, and every event the stage posts must carry it back as its key.
constexpr std::uint32_t kKey = 17;
// The name the download has when the stage starts; after a stop it must still be there under this
// name.
constexpr const char* kTemporary = "abcdefgh.flv";
// The title that names the files; the entry's filename also starts as this, with no extension.
constexpr const char* kTitle = "My video";

using test::FilesIn;
using test::ReadFile;

// One clip for the whole suite, copied in as the download of every case.
class FinishingStage : public ::testing::Test {
protected:
    // Makes the clip only once, because every case needs just a copy of it; the folder is held by
    // pointer so it lives from suite setup to suite teardown.
    static void SetUpTestSuite() {
        clipDir_ = new test::TempDir;
        test::MakeClip(*clipDir_ / "clip.flv", 2);
    }
    static void TearDownTestSuite() {
        delete clipDir_;
        clipDir_ = nullptr;
    }
    static std::filesystem::path clipFile() { return *clipDir_ / "clip.flv"; }
    static std::string clip() { return ReadFile(clipFile()); }
    // The real converter; cases that need it to be missing pass a path inside dir that is never
    // created.
    static std::filesystem::path zentrac() {
        return std::filesystem::path(VIDMORA_BIN_DIR) / "zentrac";
    }

    // An entry whose download just ended in `folder`.
    static TItem entry(std::int32_t format, const std::filesystem::path& folder) {
        // copy_file with default options throws when the target exists, so each folder can take
        // only one entry per temporary name.
        std::filesystem::copy_file(*clipDir_ / "clip.flv", folder / kTemporary);
        TItem item;
        item.thread_id = kKey;
        item.format = format;
        item.server = 38;
        item.title = kTitle;
        item.filename = kTitle;
        item.saveto = folder.string();
        item.filenamet = kTemporary;
        return item;
    }

    // A fresh folder per test; it also holds the converter path that is never created.
    test::TempDir dir;
    test::EventRecorder sink;
    // Its token goes to the stage, so a test can request a stop before or during a run.
    std::stop_source stop;

private:
    static test::TempDir* clipDir_;
};

test::TempDir* FinishingStage::clipDir_ = nullptr;

// One row of the naming table: format code, whether the converter exists, files already present,
// and the outcome and names expected.
struct NamingCase {
    std::string what;
    std::int32_t format;
    bool converterPresent;
    std::map<std::string, std::string> olderFiles; // name and content, left as they were
    Outcome outcome;
    std::string filename;  // a pattern: "???" stands for the three random letters
    std::string download;  // the download's new name, the same kind of pattern
    std::string container; // ffprobe's name of the converted file's format, if any
    std::vector<std::string> messages;
};

std::regex patternOf(const std::string& name) {
    std::string expression;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 3, "???") == 0) {
            expression += "[A-Z][a-z][A-Za-z]";
            // Together with the loop's ++i this steps past all three question marks.
            i += 2;
        } else if (std::isalnum(static_cast<unsigned char>(name[i])) || name[i] == ' ') {
            expression += name[i];
        } else {
            expression += std::string("\\") + name[i];
        }
    }
    return std::regex(expression);
}

TEST_F(FinishingStage, NamesTheFilesOfEveryFormat) {
    // The message expected only when a conversion is needed and the converter is absent.
    const std::string missing = "zentrac was not found. Conversion aborted.";
    const std::vector<NamingCase> cases = {
        {"no format chosen",
         -1,
         true,
         {},
         Outcome::Finished,
         "My video.flv",
         "My video.flv",
         "",
         {}},
        {"FLV", 0, true, {}, Outcome::Finished, "My video.flv", "My video.flv", "", {}},
        {"AVI", 1, true, {}, Outcome::Finished, "My video.avi", "My video.flv", "avi", {}},
        {"MPEG", 2, true, {}, Outcome::Finished, "My video.mpeg", "My video.flv", "mpeg", {}},
        {"WMV", 3, true, {}, Outcome::Finished, "My video.wmv", "My video.flv", "asf", {}},
        {"MP3", 9, true, {}, Outcome::Finished, "My video.mp3", "My video.flv", "mp3", {}},
        {"AVI name taken",
         1,
         true,
         {{"My video.avi", "older"}},
         Outcome::Finished,
         "My video_???.avi",
         "My video.flv",
         "avi",
         {}},
        {"FLV name taken",
         0,
         true,
         {{"My video.flv", "older"}},
         Outcome::Finished,
         "My video_???.flv",
         "My video_???.flv",
         "",
         {}},
        {"both names taken",
         3,
         true,
         {{"My video.flv", "older"}, {"My video.wmv", "older wmv"}},
         Outcome::Finished,
         "My video_???.wmv",
         "My video_???.flv",
         "asf",
         {}},
        {"converter missing, MPEG",
         2,
         false,
         {},
         Outcome::Kept,
         "My video.flv",
         "My video.flv",
         "",
         {missing}},
        {"converter missing, FLV, older FLV kept",
         0,
         false,
         {{"My video.flv", "older"}},
         Outcome::Finished,
         "My video_???.flv",
         "My video_???.flv",
         "",
         {}},
        {"converter missing, MOV",
         5,
         false,
         {},
         Outcome::Kept,
         "My video.flv",
         "My video.flv",
         "",
         {missing}},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir folder;
        for (const auto& [name, content] : c.olderFiles) {
            std::ofstream(folder / name) << content;
        }
        TItem item = entry(c.format, folder.path());
        test::EventRecorder events;
        // The missing converter is a path in the test's own folder, so no case can find one by
        // accident.
        const std::filesystem::path converter = c.converterPresent ? zentrac() : dir / "zentrac";

        const FinishResult result = RunFinishingStage(item, stop.get_token(), events, converter);

        EXPECT_EQ(result.outcome, c.outcome) << result.message;
        // The name must match the pattern, so a taken name must lead to a suffixed one rather than
        // an overwrite.
        EXPECT_TRUE(std::regex_match(item.filename, patternOf(c.filename))) << item.filename;
        EXPECT_TRUE(std::filesystem::exists(folder / item.filename)) << item.filename;
        // Exactly one filename event must be posted, and it must carry the final name.
        EXPECT_THAT(events.texts(&DownloadEvent::filename), ElementsAre(item.filename));
        EXPECT_EQ(events.texts(&DownloadEvent::message), c.messages);
        for (const auto& [name, content] : c.olderFiles) {
            EXPECT_EQ(ReadFile(folder / name), content) << name;
        }
        // The download under its new name, any converted file, the older files: no more.
        std::size_t expected = 1 + c.olderFiles.size() + (c.container.empty() ? 0 : 1);
        // Counts files to prove that no temporary or partial output is left behind.
        EXPECT_EQ(FilesIn(folder.path()).size(), expected);
        bool downloadFound = false;
        for (const std::string& name : FilesIn(folder.path())) {
            // Older files are skipped by name, so an untouched older file with the same name
            // cannot pass for the renamed download.
            if (std::regex_match(name, patternOf(c.download)) && !c.olderFiles.count(name)) {
                downloadFound = ReadFile(folder / name) == clip();
            }
        }
        EXPECT_TRUE(downloadFound);
        if (!c.container.empty()) {
            // Probing checks that the converted file really is that container; WMV reports as asf.
            const test::MediaInfo info = test::ProbeMedia(folder / item.filename);
            EXPECT_EQ(info.formatName, c.container);
        }
        for (const DownloadEvent& event : events.events()) {
            EXPECT_EQ(event.key, kKey);
        }
    }
}

struct FailureCase {
    std::string what;
    std::string converterBody; // empty: a file that is not a program
    std::string message;
};

TEST_F(FinishingStage, AFailedConversionKeepsTheDownloadAndSaysWhy) {
    // Output of a converter that exits with 0 but could not write. The expected message keeps both
    // [error] lines joined by " / " and drops the [info] line.
    const std::string full = "[error] Error writing trailer of x_: No space left on device\n"
                             "[info] video:194kB audio:40kB\n"
                             "[error] Error closing file x_: No space left on device\n";
    const std::vector<FailureCase> cases = {
        {"exit code",
         "/usr/bin/head -c 5000 /dev/urandom >&2\necho partial > \"$out\"\n"
         "printf '\\n[info] Duration: 00:00:02.00,\\n[mp4 @ 0x1] [error] Unknown encoder\\033 "
         "x\\n' "
         ">&2\nexit 3",
         "fake ended with exit code 3: Unknown encoder x. Conversion aborted."},
        {"own last words, no levels", "echo 'fake: ffmpeg was not found' >&2\nexit 127",
         "fake ended with exit code 127: fake: ffmpeg was not found. Conversion aborted."},
        {"no output", "printf 'Duration: 00:00:02.00, time=00:00:01.00' >&2",
         "fake wrote no output file. Conversion aborted."},
        {"empty output", ": > \"$out\"", "fake wrote no output file. Conversion aborted."},
        {"failed write, exit code 0", "echo partial > \"$out\"\nprintf '" + full + "' >&2",
         "fake could not write the whole converted file: Error writing trailer of x_: No space "
         "left on device / Error closing file x_: No space left on device. Conversion aborted."},
        {"not a program", "", "fake could not be started (Permission denied). Conversion aborted."},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir folder;
        // The converter file is called fake, and every expected message names the converter by
        // this name.
        const std::filesystem::path fake = folder / "fake";
        if (c.converterBody.empty()) {
            std::ofstream(fake) << "not a program";
        } else {
            test::WriteFakeConverter(fake, c.converterBody);
        }
        // Format 1 asks for AVI, so the stage always tries a conversion.
        TItem item = entry(1, folder.path());
        test::EventRecorder events;

        const FinishResult result = RunFinishingStage(item, stop.get_token(), events, fake);

        // The reason must appear in four places: the result, item.error, a posted message and a
        // posted error.
        EXPECT_EQ(result.outcome, Outcome::Kept);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(item.error, c.message);
        EXPECT_THAT(events.texts(&DownloadEvent::message), ElementsAre(c.message));
        EXPECT_THAT(events.texts(&DownloadEvent::error), ElementsAre(c.message));
        // Even when the conversion fails, the download is still named after the title, with .flv.
        EXPECT_EQ(item.filename, "My video.flv");
        EXPECT_EQ(ReadFile(folder / "My video.flv"), clip());
        // No partial converted file may remain; only the download and the fake converter are left.
        EXPECT_THAT(FilesIn(folder.path()), ElementsAre("My video.flv", "fake"));
    }
}

// Start after a run that ended with the download alone: the names come from the title
// again, never from the `filename` that run left.
TEST_F(FinishingStage, AStartAfterAFailedConversionNamesTheFilesAfresh) {
    TItem item = entry(1, dir.path());
    // A converter path that does not exist gives Kept and leaves "My video.flv" in dir.
    const FinishResult failed = RunFinishingStage(item, stop.get_token(), sink, dir / "zentrac");
    ASSERT_EQ(failed.outcome, Outcome::Kept);
    ASSERT_EQ(item.filename, "My video.flv");

    // A new temporary name, because a second copy under the first name would land beside the
    // renamed download.
    item.filenamet = "ijklmnop.flv";
    std::filesystem::copy_file(dir / "My video.flv", dir / item.filenamet);
    const FinishResult converted = RunFinishingStage(item, stop.get_token(), sink, zentrac());
    EXPECT_EQ(converted.outcome, Outcome::Finished) << converted.message;
    EXPECT_EQ(item.filename, "My video.avi");
    EXPECT_EQ(test::ProbeMedia(dir / item.filename).formatName, "avi");
    const std::vector<std::string> files = FilesIn(dir.path());
    ASSERT_EQ(files.size(), 3u); // the AVI, the first download, the second beside it
    // Sorted, '.' comes before '_', so "My video.avi" and "My video.flv" come before the suffixed
    // second download.
    EXPECT_TRUE(std::regex_match(files[2], patternOf("My video_???.flv"))) << files[2];
}

// A stop during the conversion names, moves and leaves nothing: the download stays under its
// temporary name for the next run, which converts it without fetching it again.
TEST_F(FinishingStage, StopDuringAConversionKeepsTheDownloadForTheNextRun) {
    // A converter that has written part of its output and then hangs.
    const std::filesystem::path fake =
        test::WriteFakeConverter(dir / "fake", "echo partial > \"$out\"\n"
                                               "printf 'Duration: 00:00:02.00, ' >&2\n"
                                               "printf 'time=00:00:01.00 ' >&2\n"
                                               "/bin/sleep 60");
    // The fake reports 1 second done of a 2-second duration, which the stage shows as "50%", and a
    // stop is requested at that point.
    sink.onPost = [this](const DownloadEvent& event) {
        if (event.progressText == "50%") {
            stop.request_stop();
        }
    };
    TItem item = entry(1, dir.path());
    // The stop has to end the fake's 60-second sleep; without it this call would hang for a
    // minute.
    const FinishResult stopped = RunFinishingStage(item, stop.get_token(), sink, fake);

    EXPECT_EQ(stopped.outcome, Outcome::Stopped);
    // The filename still being the bare title shows that nothing was renamed.
    EXPECT_EQ(item.filename, kTitle);
    EXPECT_THAT(sink.texts(&DownloadEvent::progressText), ElementsAre("50%", "0%"));
    EXPECT_THAT(sink.texts(&DownloadEvent::filename), IsEmpty());
    // The partial output is removed, and the download stays under its temporary name for the next
    // run.
    EXPECT_THAT(FilesIn(dir.path()), ElementsAre("abcdefgh.flv", "fake"));
    EXPECT_EQ(item.filenamet, kTemporary);

    // Start again: the same download, converted for real this time.
    std::filesystem::remove(fake);
    // A stop_source cannot be reset once stopped, so the next run needs a new one.
    std::stop_source fresh;
    const FinishResult finished = RunFinishingStage(item, fresh.get_token(), sink, zentrac());
    EXPECT_EQ(finished.outcome, Outcome::Finished) << finished.message;
    EXPECT_EQ(item.filename, "My video.avi");
    EXPECT_EQ(test::ProbeMedia(dir / item.filename).formatName, "avi");
    // The fake was removed, so only the converted file and the renamed download remain.
    EXPECT_THAT(FilesIn(dir.path()), ElementsAre("My video.avi", "My video.flv"));
}

// Kept as it came, a download is named for what its first bytes say it is, whatever its
// address said.
TEST_F(FinishingStage, AnUnconvertedDownloadIsNamedForItsContainer) {
    struct Case {
        std::string container; // ffmpeg's muxer; empty: bytes of no known container
        std::string filename;
    };
    const std::vector<Case> cases = {
        {"flv", "My video.flv"},
        {"mp4", "My video.mp4"},
        {"mpegts", "My video.ts"},
        {"", "My video.flv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filename);
        test::TempDir folder;
        // Format 0 needs no conversion, so the name depends only on the container detected in the
        // file's bytes.
        TItem item = entry(0, folder.path());
        const std::filesystem::path download = folder / kTemporary;
        if (c.container.empty()) {
            test::WriteFile(download, std::string(1000, 'x'));
        } else {
            // The copied clip is removed first, so ffmpeg does not find an existing output file.
            std::filesystem::remove(download);
            const test::ProgramRun remux = test::RunProgram(
                test::MediaTool("ffmpeg"),
                {"-v", "error", "-i", clipFile().string(), "-f", c.container, download.string()});
            ASSERT_EQ(remux.exitCode, 0) << remux.errorOutput;
        }
        // The bytes are read before the run to prove that the stage only renames the file and
        // never rewrites it.
        const std::string bytes = ReadFile(download);

        const FinishResult result = RunFinishingStage(item, stop.get_token(), sink, zentrac());

        EXPECT_EQ(result.outcome, Outcome::Finished) << result.message;
        EXPECT_EQ(item.filename, c.filename);
        EXPECT_EQ(ReadFile(folder / c.filename), bytes);
    }
}

TEST_F(FinishingStage, AStopBeforeTheStageTouchesNothing) {
    TItem item = entry(2, dir.path());
    // The stop is requested before the call, so the stage must return without posting, renaming or
    // converting anything.
    stop.request_stop();
    const FinishResult result = RunFinishingStage(item, stop.get_token(), sink, zentrac());
    EXPECT_EQ(result.outcome, Outcome::Stopped);
    EXPECT_EQ(item.filename, kTitle);
    EXPECT_THAT(FilesIn(dir.path()), ElementsAre(kTemporary));
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(FinishingStage, AMissingDownloadIsAFailure) {
    TItem item = entry(0, dir.path());
    // Without the temporary file, the stage fails with a message that names it and leaves the
    // title untouched.
    std::filesystem::remove(dir / kTemporary);
    const FinishResult result = RunFinishingStage(item, stop.get_token(), sink, zentrac());
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.message, "The downloaded file abcdefgh.flv is missing.");
    EXPECT_EQ(item.filename, kTitle);
    EXPECT_THAT(FilesIn(dir.path()), IsEmpty());
}

} // namespace
} // namespace vidmora
