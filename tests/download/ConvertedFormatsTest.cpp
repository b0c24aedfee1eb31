// Every item of the Save As list against the demo site's FLV clip: the finished file has
// the extension, the container and the codecs its label names, and lasts as long as the
// clip. Checked by ffprobe, through the real zentrac and ffmpeg.
#include "download/FinishingStage.h"
#include "download/convert/OutputFormat.h"
#include "net/HttpClient.h"
#include "support/DemoSiteSuite.h"
#include "support/EventRecorder.h"
#include "support/Files.h"
#include "support/MediaTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vidmora {
namespace {

struct Expected {
    std::int32_t format;
    std::string filename;
    std::string container; // ffprobe's format name, or for an ISO media file its brand
    std::string video;     // codec; empty for none
    std::string audio;
    int width = 0; // of the picture, where the format fixes it
    int height = 0;
};

class ConvertedFormats : public test::DemoSiteSuite<ConvertedFormats> {
protected:
    static void SetUpTestSuite() {
        DemoSiteSuite::SetUpTestSuite();
        clipDir_ = new test::TempDir;
        HttpClient client;
        test::WriteFile(*clipDir_ / "clip.flv",
                        client.get(site->httpBase() + "/media/json-flv/480.flv"));
    }
    static void TearDownTestSuite() {
        delete clipDir_;
        clipDir_ = nullptr;
        DemoSiteSuite::TearDownTestSuite();
    }

    static inline test::TempDir* clipDir_ = nullptr;
};

std::string containerOf(const test::MediaInfo& info) {
    return info.brand.empty() ? info.formatName : info.brand;
}

TEST_F(ConvertedFormats, EveryItemGivesTheFileItsLabelNames) {
    const test::MediaInfo source = test::ProbeMedia(*clipDir_ / "clip.flv");
    ASSERT_EQ(source.formatName, "flv");
    ASSERT_GT(source.seconds, 3.0);
    const std::vector<Expected> table = {
        {-1, "Clip.flv", "flv", source.videoCodec, source.audioCodec},
        {0, "Clip.flv", "flv", source.videoCodec, source.audioCodec},
        {1, "Clip.avi", "avi", "mpeg4", "mp3"},
        {2, "Clip.mpeg", "mpeg", "mpeg1video", "mp2"},
        {3, "Clip.wmv", "asf", "wmv2", "wmav2"},
        {4, "Clip.mp4", "isom", "mpeg4", "aac"},
        {5, "Clip.mov", "qt", "mpeg4", "mp3"},
        {6, "Clip.mp4", "MSNV", "mpeg4", "aac", 320, 240},
        {7, "Clip.3gp", "3gp4", "h263", "aac", 176, 144},
        {8, "Clip.3g2", "3g2a", "mpeg4", "aac"},
        {9, "Clip.mp3", "mp3", "", "mp3"},
        {10, "Clip.wav", "wav", "", "pcm_s16le"},
    };
    ASSERT_EQ(table.size(), kOutputFormatCount + 1);
    for (const Expected& want : table) {
        const OutputFormat* format = FindOutputFormat(want.format);
        SCOPED_TRACE(format ? format->label : "no format");
        test::TempDir folder;
        std::filesystem::copy_file(*clipDir_ / "clip.flv", folder / "abcdefgh.flv");
        TItem item;
        item.thread_id = 3;
        item.format = want.format;
        item.title = "Clip";
        item.filename = "Clip";
        item.saveto = folder.path().string();
        item.filenamet = "abcdefgh.flv";
        test::EventRecorder sink;
        std::stop_source stop;

        const FinishResult result = RunFinishingStage(
            item, stop.get_token(), sink, std::filesystem::path(VIDMORA_BIN_DIR) / "zentrac");

        ASSERT_EQ(result.outcome, FinishResult::Outcome::Finished) << result.message;
        EXPECT_EQ(item.filename, want.filename);
        const test::MediaInfo made = test::ProbeMedia(folder / item.filename);
        EXPECT_EQ(containerOf(made), want.container);
        EXPECT_EQ(made.videoCodec, want.video);
        EXPECT_EQ(made.audioCodec, want.audio);
        EXPECT_LT(std::abs(made.seconds - source.seconds), 1.0) << made.seconds;
        if (want.width != 0) {
            EXPECT_EQ(made.width, want.width);
            EXPECT_EQ(made.height, want.height);
        }
        // The download stays beside its conversion, as it came.
        EXPECT_EQ(test::ReadFile(folder / "Clip.flv"), test::ReadFile(*clipDir_ / "clip.flv"));
    }
}

} // namespace
} // namespace vidmora
