/*
 * Runs the grabber on service-38 entries against the demo site's pages over HTTP and HTTPS,
 * checking the entry it returns and the errors it reports. Each suite grab clears GrabDone, calls
 * Execute, then expects GrabDone set and the thread finished. Failure cases use their own reporter
 * and default client settings, so no CA file is given. The abort test instead runs the grabber on
 * its own thread with Start against a server that never answers, and times how fast Abort ends it.
 */
#include "grab/GrabDone.h"
#include "grab/TVidmoraGrabThread.h"
#include "support/DemoSiteSuite.h"
#include "support/RawHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace vidmora;
using namespace std::chrono_literals;

namespace {

// Keeps the grabber's message boxes in order.
class RecordingReporter : public GrabReporter {
public:
    // The mutex is needed because the abort test's grabber runs on its own thread.
    void showError(const std::string& caption, const std::string& text) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(caption + ": " + text);
    }
    // Returns a copy, so callers read it after the lock is released.
    std::vector<std::string> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

// The size check comes first so the subtraction cannot wrap below zero.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

class GrabThreadTest : public test::DemoSiteSuite<GrabThreadTest> {
public:
    static test::DemoSite::Options SiteOptions() { return {.https = true}; }

protected:
    // Returns the entry as the grabber left it after a run that must have finished.
    TItem grab(const std::string& link) {
        TItem entry;
        entry.link = link;
        entry.server = 38;
        HttpClientSettings client;
        client.caFile = site_->caFile().string();
        TVidmoraGrabThread grabber(entry, client, reporter_);
        GrabDone = false;
        grabber.Execute();
        EXPECT_TRUE(GrabDone.load());
        EXPECT_TRUE(grabber.Finished());
        return grabber.Result();
    }

    // The suite's site, by the name the tests of this file use.
    const test::DemoSite* site_ = site.get();
    RecordingReporter reporter_;
};

} // namespace

TEST_F(GrabThreadTest, JsonBranchChoosesQualitiesAndMeasuresSizes) {
    for (bool https : {false, true}) {
        // Padding the link with spaces and CRLF still gives a full result, and the entry keeps the
        // link exactly as given.
        const TItem item = grab("  " + site_->pageUrl("json-basic", https) + " \r\n");
        EXPECT_EQ(item.title, "Sunset Drive");
        EXPECT_TRUE(endsWith(item.url, "/480.mp4")) << item.url;
        EXPECT_TRUE(endsWith(item.url_hq, "/1080.mp4")) << item.url_hq;
        EXPECT_GT(item.size, 1000);
        EXPECT_EQ(item.size_hq, item.size); // the site serves one clip for every quality
        EXPECT_EQ(item.views, "12,345");
        EXPECT_EQ(item.Length, "unknown");
        EXPECT_EQ(item.favorited, "");
        EXPECT_EQ(item.link, "  " + site_->pageUrl("json-basic", https) + " \r\n");
    }
    // Numeric qualities in descending order: the last qualifying element wins.
    const TItem reverse = grab(site_->pageUrl("json-reverse"));
    EXPECT_EQ(reverse.title, "Harbour Lights");
    EXPECT_TRUE(endsWith(reverse.url, "/240.mp4")) << reverse.url;
    EXPECT_TRUE(endsWith(reverse.url_hq, "/720.mp4")) << reverse.url_hq;
    EXPECT_EQ(reverse.views, "7");
    EXPECT_TRUE(reporter_.messages().empty());
}

TEST_F(GrabThreadTest, TitlesAreDecodedAndLoseTheSuffixInAnyCase) {
    EXPECT_EQ(grab(site_->pageUrl("title-entities")).title,
              "Rock & Roll \"Live\" & Friends: Part 1/2 '92");
    EXPECT_EQ(grab(site_->pageUrl("title-case")).title, "Night Train Extended");
    const TItem quiet = grab(site_->pageUrl("no-views"));
    EXPECT_EQ(quiet.views, "");
    EXPECT_EQ(quiet.Length, "unknown");
    EXPECT_TRUE(reporter_.messages().empty());
}

// Both addresses are playlist addresses and must differ, and both sizes are kSizePlaylist rather
// than measured.
TEST_F(GrabThreadTest, HlsBranchTakesTheFirstVariant) {
    for (bool https : {false, true}) {
        const TItem item = grab(site_->pageUrl("hls-ts", https));
        EXPECT_EQ(item.title, "Canal Walk");
        EXPECT_EQ(item.size, kSizePlaylist);
        EXPECT_EQ(item.size_hq, kSizePlaylist);
        EXPECT_TRUE(contains(item.url, ".m3u8")) << item.url;
        EXPECT_TRUE(contains(item.url_hq, ".m3u8")) << item.url_hq;
        EXPECT_NE(item.url, item.url_hq);
        EXPECT_EQ(item.Length, "unknown");
    }
    EXPECT_TRUE(reporter_.messages().empty());
}

// Each case lists the endings of the messages in the order they must arrive. keepsTitle says
// whether the entry comes back with a title; an empty title means the entry was dropped.
TEST_F(GrabThreadTest, FailuresReportInOrderAndDropTheEntry) {
    struct Case {
        std::string link;
        std::vector<std::string> messageEnds; // each message ends with this code or text
        bool keepsTitle;
    };
    // Messages that end with this text come from the page failures below.
    const std::string serverError = TVidmoraGrabThread::kServerErrorText;
    const Case cases[] = {
        {site_->httpBase() + "/vidmora.com/view_video.php?viewkey=no-such-video",
         {"Error22", "Error3", serverError},
         false},
        {site_->pageUrl("no-title"), {serverError}, false},
        {site_->pageUrl("bad-json"), {serverError}, false},
        // Only a 1080 file: no standard address, the size request fails, the entry stays.
        {site_->pageUrl("json-only-hq"), {"Error2"}, true},
    };
    for (const auto& c : cases) {
        RecordingReporter reporter;
        TItem entry;
        entry.link = c.link;
        // Without GrabDone being cleared, only the messages and the result are checked here.
        TVidmoraGrabThread grabber(entry, HttpClientSettings{}, reporter);
        grabber.Execute();
        const auto messages = reporter.messages();
        ASSERT_EQ(messages.size(), c.messageEnds.size()) << c.link;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_TRUE(messages[i].starts_with("Error: ")) << messages[i];
            EXPECT_TRUE(endsWith(messages[i], c.messageEnds[i])) << messages[i];
        }
        // A dropped entry has an empty title, and a kept one has a title.
        EXPECT_EQ(grabber.Result().title.empty(), !c.keepsTitle) << c.link;
        if (c.keepsTitle) {
            const TItem& item = grabber.Result();
            EXPECT_EQ(item.url, "");
            EXPECT_TRUE(endsWith(item.url_hq, "/1080.mp4"));
            EXPECT_GT(item.size_hq, 0);
            EXPECT_EQ(item.views, "");  // terminated: no view count
            EXPECT_EQ(item.Length, ""); // and no length
        }
    }
}

TEST_F(GrabThreadTest, UntrustedCertificateFailsThePageRequest) {
    RecordingReporter reporter;
    TItem entry;
    entry.link = site_->pageUrl("json-basic", true);
    TVidmoraGrabThread grabber(entry, HttpClientSettings{}, reporter); // no CA for the test site
    grabber.Execute();
    const auto messages = reporter.messages();
    ASSERT_FALSE(messages.empty());
    // The first message's text ends with a CRLF and then the code Error22.
    EXPECT_TRUE(endsWith(messages[0], "\r\nError22")) << messages[0];
    EXPECT_TRUE(grabber.Result().title.empty());
}

TEST(GrabThreadAbort, AbortEndsAStalledRequestAtOnceWithoutMessages) {
    // A server that takes the request and never answers.
    test::RawHttpServer server(test::RawHttpServer::stall);
    const std::string link = server.url("/vidmora.com/view_video.php?viewkey=stall");

    RecordingReporter reporter;
    TItem entry;
    entry.link = link;
    TVidmoraGrabThread grabber(entry, HttpClientSettings{}, reporter);
    GrabDone = false;
    grabber.Start();
    // After 300 ms the request has been sent and is waiting, so Finished must still be false.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(grabber.Finished());
    const auto stopped = std::chrono::steady_clock::now();
    grabber.Abort();
    // Polling every 10 ms for up to 5 s keeps a hung abort from blocking the test. The 1500 ms
    // bound then checks that Abort ended the request promptly.
    while (!GrabDone.load() && std::chrono::steady_clock::now() - stopped < 5s) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(GrabDone.load());
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 1500ms);
    EXPECT_TRUE(grabber.Terminated());
    EXPECT_TRUE(grabber.Result().title.empty());
    // An abort reports nothing and leaves the entry without a title.
    EXPECT_TRUE(reporter.messages().empty());
}
