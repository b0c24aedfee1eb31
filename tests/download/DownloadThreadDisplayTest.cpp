// The texts a downloading row shows, worked out from the HTTP client's events.
#include "download/DownloadProgress.h"
#include "download/DownloadReferer.h"
#include "intake/TItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vidmora {
namespace {

TEST(DownloadThreadDisplay, PercentRoundsHalvesToEven) {
    struct Case {
        std::int64_t received, total;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, 1000, "0%"},   {125, 1000, "12%"},  {375, 1000, "38%"},   {5, 1000, "0%"},
        {15, 1000, "2%"},  {999, 1000, "100%"}, {1000, 1000, "100%"}, {1500, 1000, "150%"},
        {250, 501, "50%"}, {1, 3, "33%"},       {2, 3, "67%"},
    };
    for (const Case& c : cases) {
        // The streamed received/total pair names the failing case in the message.
        EXPECT_EQ(PercentText(c.received, c.total), c.text) << c.received << "/" << c.total;
    }
}

TEST(DownloadThreadDisplay, KnownSizeShowsPercentagesOnlyWhenTheyChange) {
    // The entry's size and the announced length are both 1000, so work takes the known-size path.
    DownloadProgress progress(1000);
    progress.begin(1000);
    // 2/1000 is 0.2% and rounds to 0, the same text already shown, so no text is posted.
    EXPECT_FALSE(progress.work(2).progressText) << "0% is already shown";
    EXPECT_EQ(progress.work(125).progressText, "12%");
    // 124/1000 also rounds to 12, so the unchanged text gives no update.
    EXPECT_FALSE(progress.work(124).progressText);
    auto texts = progress.work(375);
    EXPECT_EQ(texts.progressText, "38%");
    EXPECT_FALSE(texts.sizeText) << "the Size column keeps the entry's size";
    EXPECT_EQ(progress.work(1000).progressText, "100%");
    // show posts a text only when it differs from the last one shown. "0%" differs from the "100%"
    // before it, but the second identical call returns nothing.
    EXPECT_EQ(progress.show("0%"), "0%");
    EXPECT_FALSE(progress.show("0%"));
}

// The entry size here is 1234, but announced lengths of -1, 0, 1 and 500 all leave work with
// nothing to show. A missing or small announced body therefore posts no texts.
TEST(DownloadThreadDisplay, SmallOrUnannouncedBodiesShowNothing) {
    for (std::int64_t announced : {-1, 0, 1, 500}) {
        DownloadProgress progress(1234);
        progress.begin(announced);
        EXPECT_TRUE(progress.work(250).empty()) << announced;
        EXPECT_TRUE(progress.work(500).empty()) << announced;
    }
    // One byte over 500 already shows percentages: 501 of 501 gives "100%".
    DownloadProgress justOver(501);
    justOver.begin(501);
    EXPECT_EQ(justOver.work(501).progressText, "100%");
}

TEST(DownloadThreadDisplay, TheLatestAnnouncementCounts) {
    DownloadProgress progress(4000);
    progress.begin(100); // a redirect's small body
    EXPECT_TRUE(progress.work(100).empty());
    // The second begin replaces the first. After it, 1000 of the announced 4000 bytes gives 25%.
    progress.begin(4000);
    EXPECT_EQ(progress.work(1000).progressText, "25%");
}

TEST(DownloadThreadDisplay, UnknownSizeCountsEventsAndShowsTheBytes) {
    // With kSizeUnknown the percentage counts work calls rather than dividing bytes. The Size text
    // shows the bytes received so far.
    DownloadProgress progress(kSizeUnknown);
    progress.begin(-1);
    auto first = progress.work(512);
    EXPECT_EQ(first.progressText, "1%");
    EXPECT_EQ(first.sizeText, "512 b");
    auto second = progress.work(3000);
    EXPECT_EQ(second.progressText, "2%");
    EXPECT_EQ(second.sizeText, "3 Kb");
    auto same = progress.work(3100);
    EXPECT_EQ(same.progressText, "3%");
    // 3100 bytes also formats as "3 Kb", so only the count changes.
    EXPECT_FALSE(same.sizeText) << "the Size text did not change";

    std::vector<std::string> shown;
    // These are calls 4 to 102, so shown[96] is call 100 and shows "100%". Call 101 then wraps to
    // "1%" and call 102 shows "2%".
    for (int i = 4; i <= 102; ++i) {
        shown.push_back(*progress.work(3100 + i).progressText);
    }
    EXPECT_EQ(shown[96], "100%");
    EXPECT_EQ(shown[97], "1%") << "after 100% the count starts again";
    EXPECT_EQ(shown[98], "2%");
}

TEST(DownloadThreadDisplay, PlaylistShowsBytesAndTheShareOfSegmentsDone) {
    // For a playlist the percentage is segments done over segments total. 1 of 8 is 12.5, which
    // rounds to even as 12, and 2 of 8 is 25.
    DownloadProgress progress(kSizePlaylist);
    auto first = progress.segment(188000, 1, 8);
    EXPECT_EQ(first.progressText, "12%");
    EXPECT_EQ(first.sizeText, "184 Kb");
    auto second = progress.segment(376000, 2, 8);
    EXPECT_EQ(second.progressText, "25%");
    EXPECT_EQ(second.sizeText, "367 Kb");
    EXPECT_EQ(progress.segment(1500000, 8, 8).progressText, "100%");
    // Repeating the same bytes leaves the Size text unchanged, so none is posted.
    EXPECT_FALSE(progress.segment(1500000, 8, 8).sizeText);
}

// Only service code 34 gets a Referer; codes 38 and 33 get an empty string. A lower-case domain
// ending in .desi anywhere in the URL, even in the query, picks the .desi home page. Every other
// URL falls back to the .com one, including an IP address and an upper-case host.
TEST(DownloadThreadDisplay, RefererOnlyForXHamsterByItsDomain) {
    struct Case {
        int server;
        const char* url;
        const char* referer;
    };
    const std::vector<Case> cases = {
        {34, "https://cdn.xhamster.com/v/1.mp4", "https://xhamster.com/"},
        {34, "https://video.xhamster.desi/v/1.mp4", "https://xhamster.desi/"},
        {34, "http://cdn.example.net/v.mp4?from=xhamster.desi", "https://xhamster.desi/"},
        {34, "http://127.0.0.1/v.flv", "https://xhamster.com/"},
        {34, "https://XHAMSTER.DESI/v.flv", "https://xhamster.com/"},
        {38, "https://cdn.xhamster.com/v/1.mp4", ""},
        {33, "http://127.0.0.1/v.flv", ""},
    };
    for (const Case& c : cases) {
        // The server code and URL are streamed into the message to name the failing case.
        EXPECT_EQ(DownloadReferer(c.server, c.url), c.referer) << c.server << " " << c.url;
    }
}

} // namespace
} // namespace vidmora
