// The reader of links that no service claims, against the demo site's ordinary pages.
#include "grab/GrabDone.h"
#include "grab/GrabThreadFor.h"
#include "grab/TDirectGrabThread.h"
#include "intake/LinkIntake.h"
#include "intake/ServiceCode.h"
#include "net/HttpClient.h"
#include "support/DemoSiteSuite.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace vidmora;

namespace {

// Stores each reported error as "caption: text" under a mutex. take hands back what has gathered
// and empties the store, so each case sees only its own messages.
class RecordingReporter : public GrabReporter {
public:
    void showError(const std::string& caption, const std::string& text) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(caption + ": " + text);
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(messages_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

class DirectGrabTest : public test::DemoSiteSuite<DirectGrabTest> {
public:
    static test::DemoSite::Options SiteOptions() { return {.https = true}; }

protected:
    // kOtherPageServiceCode makes GrabThreadFor pick the direct reader, which the dynamic_cast
    // checks. The demo site's CA file lets HTTPS work. GrabDone is cleared first, so finding it
    // set after Execute shows that this grab ran to its end.
    TItem grab(const std::string& link) {
        TItem entry;
        entry.link = link;
        entry.server = kOtherPageServiceCode;
        HttpClientSettings client;
        client.caFile = site->caFile().string();
        const std::unique_ptr<GrabThread> grabber = GrabThreadFor(entry, client, reporter_);
        EXPECT_NE(dynamic_cast<TDirectGrabThread*>(grabber.get()), nullptr);
        GrabDone = false;
        grabber->Execute();
        EXPECT_TRUE(GrabDone.load());
        return grabber->Result();
    }

    // Fetches the clip whole over plain HTTP to learn its byte count. Every case that resolves to
    // the clip expects this count as the entry's size.
    static std::int64_t clipBytes() {
        HttpClient client;
        return static_cast<std::int64_t>(client.get(site->httpBase() + "/other/clip.mp4").size());
    }

    RecordingReporter reporter_;
};

// A refusal arrives with caption "Error" and text made of kRefusalMessage, CRLF, then the reason;
// a case's urlEnd holds the start of that reason.
const std::string kRefusal = std::string("Error: ") + std::string(kRefusalMessage) + "\r\n";

} // namespace

// Every way the demo site's ordinary pages name a video, and every refusal, with the title,
// the address and the size the entry gets, over HTTP and HTTPS.
TEST_F(DirectGrabTest, DemoPagesGiveTheirTitleAndStreamOrTheirRefusal) {
    // More than 1000 bytes, so an empty or failed fetch cannot pass as the expected size.
    const std::int64_t clip = clipBytes();
    ASSERT_GT(clip, 1000);
    struct Case {
        std::string path;
        std::string title;  // empty: refused
        std::string urlEnd; // the entry's url ends so; for a refusal, the reason begins so
        std::int64_t size = 0;
    };
    // Playlist entries get kSizePlaylist rather than a measured size. A master playlist resolves
    // to its first variant, media-480.m3u8. The HTML pages name the clip through video tags, Open
    // Graph, JSON-LD, a relative address and a base element.
    const Case cases[] = {
        {"/other/clip.mp4", "clip", "/other/clip.mp4", clip},
        {"/other/download?id=harbour", "Harbour Lights", "/other/download?id=harbour", clip},
        {"/other/hls/master.m3u8", "master", "/other/hls/media-480.m3u8", kSizePlaylist},
        {"/other/hls/media-480.m3u8", "media-480", "/other/hls/media-480.m3u8", kSizePlaylist},
        {"/other/html5.html", "Harbour at Dusk", "/other/clip.mp4", clip},
        {"/other/og.html", "Lighthouse & Waves", "/other/clip.mp4", clip},
        {"/other/jsonld.html", "Morning Market", "/other/hls/media-480.m3u8", kSizePlaylist},
        {"/other/relative/page.html", "Relative Road", "/other/clip.mp4", clip},
        {"/other/base.html", "Based Elsewhere", "/other/files/Based%20Clip.mp4", clip},
        {"/other/stream.mpd", "", TDirectGrabThread::kDash},
        {"/other/nothing.html", "", TDirectGrabThread::kNoVideo},
        {"/other/scripted.html", "", TDirectGrabThread::kNeedsScripts},
        {"/other/dead-link.html", "", "the page's video cannot be fetched: "},
        {"/other/no-such-page.html", "", "HTTP/1.1 404"},
    };
    // The expected url is built from the same root, so its scheme and port match the link's.
    for (const bool https : {false, true}) {
        const std::string root = https ? site->httpsBase() : site->httpBase();
        for (const Case& c : cases) {
            const std::string link = root + c.path;
            const TItem item = grab(link);
            const std::vector<std::string> messages = reporter_.take();
            if (c.title.empty()) {
                EXPECT_EQ(item.title, "") << link;
                ASSERT_EQ(messages.size(), 1u) << link;
                // Only a prefix of refusal text plus urlEnd is compared, so the varying rest of a
                // reason, such as the 404 status text or the fetch error, does not matter.
                EXPECT_EQ(messages[0].substr(0, kRefusal.size() + c.urlEnd.size()),
                          kRefusal + c.urlEnd)
                    << link;
                continue;
            }
            EXPECT_EQ(item.title, c.title) << link; // cleaned later by Add, as every title
            EXPECT_EQ(item.url, root + c.urlEnd) << link;
            EXPECT_EQ(item.size, c.size) << link;
            EXPECT_EQ(item.link, link);
            EXPECT_EQ(item.Length, "unknown") << link;
            EXPECT_TRUE(messages.empty()) << link << ": " << messages.front();
        }
    }
}

// A media file is measured from the headers of its answer: the reader stops there, so
// even a file far past the page cap costs no body.
TEST_F(DirectGrabTest, MediaIsMeasuredFromItsHeadersAlone) {
    // Five billion does not fit in 32 bits. The entry's size must equal this announced length,
    // which no full body is ever sent to prove.
    constexpr std::size_t kAnnounced = 5'000'000'000;
    test::LocalHttpServer server;
    server.routes().Get(R"(/films/(.+))", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            kAnnounced, "video/webm",
            [piece = std::string(64 * 1024, 'v')](std::size_t offset, std::size_t length,
                                                  httplib::DataSink& sink) {
                (void)offset;
                // Each call writes at most 64 KiB of 'v', whatever the offset asked.
                return sink.write(piece.data(), std::min(length, piece.size()));
            });
    });
    server.start();
    // The title comes from the last path piece, decoded and stripped of its extension and query:
    // "Sea%20Cliffs.webm?sig=1" gives "Sea Cliffs".
    const TItem item = grab(server.url("/films/Sea%20Cliffs.webm?sig=1"));
    EXPECT_EQ(item.title, "Sea Cliffs");
    EXPECT_EQ(item.size, static_cast<std::int64_t>(kAnnounced));
    EXPECT_TRUE(reporter_.take().empty());
}
