/*
 * Tests link intake. A pasted field is normalised, then tested against the 40-row recognition
 * table, where each row has domains (matched in any case) and further conditions. The result is an
 * IntakeDecision holding the accepted flag, a refusal kind, a service code and the messages
 * gathered along the way. Each row whose domain is present but whose further condition fails adds
 * one invalid-link message. When several rows accept, the last one decides, and only an acceptance
 * by the primary service code admits the link. Web addresses that no row claims go to the page
 * reader under kOtherPageServiceCode.
 */
#include "intake/LinkIntake.h"
#include "intake/RecognitionTable.h"
#include "intake/ServiceCode.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vidmora;
using Links = std::vector<std::string>;

namespace {

// A well-formed primary-site link, reused as input and as a list entry.
const std::string kPrimaryLink =
    "http://www.vidmora.com/view_video.php?viewkey=0a1b2c3d4e5f60718293";

// One link with the service code and the number of invalid-link messages it must produce.
struct RecognitionCase {
    std::string link;
    int serviceCode; // of the accepted entry, kNoServiceCode when none
    int invalidMessages;
};

// Decides each link against an empty list and counts how many of its messages are the invalid-link
// message.
void ExpectRecognised(const std::vector<RecognitionCase>& cases) {
    for (const RecognitionCase& c : cases) {
        const IntakeDecision decision = DecideLink(c.link, {});
        EXPECT_EQ(decision.serviceCode, c.serviceCode) << c.link;
        const int invalid =
            static_cast<int>(std::ranges::count(decision.messages, InvalidLinkMessage()));
        EXPECT_EQ(invalid, c.invalidMessages) << c.link;
    }
}

} // namespace

// The table must hold 40 rows, numbered 1 to 40 in order, and each row needs at least one domain
// and one further condition.
TEST(Recognition, FortyTestsInOrder) {
    const auto& tests = RecognitionTests();
    ASSERT_EQ(tests.size(), 40u);
    for (std::size_t i = 0; i < tests.size(); ++i) {
        EXPECT_EQ(tests[i].row, static_cast<int>(i + 1));
        EXPECT_FALSE(tests[i].domains.empty()) << tests[i].service;
        EXPECT_FALSE(tests[i].further.empty()) << tests[i].service;
    }
}

TEST(Recognition, OneVideoPageOfEveryService) {
    // One video page per service, with the code of the row that accepts it.
    ExpectRecognised({
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", 1, 0},
        {"https://youtu.be/dQw4w9WgXcQ", 1, 0},
        {"http://video.google.com/videoplay?docid=-8281296473530123421", 2, 0},
        {"http://video.google.co.uk/videoplay?VID=12", 2, 0},
        {"http://www.break.com/index/funny-cat-1234.html", 3, 0},
        {"http://vids.myspace.com/index.cfm?fuseaction=vids.individual&VideoID=1234", 5, 0},
        {"https://www.dailymotion.com/video/x7tgad0", 7, 0},
        {"https://www.teachertube.com/videos/fractions-123", 19, 0},
        {"http://www.tangle.com/view_video.php?viewkey=ab12cd34", 54, 0},
        {"https://www.facebook.com/someone/videos/10153231379946729/", 67, 0},
        {"https://www.godtube.com/watch/?v=ABC123", 54, 0},
        {"https://vimeo.com/76979871", 48, 0},
        {"http://blip.tv/file/123456", 21, 0},
        {"https://www.veoh.com/watch/v1234567abc", 22, 0},
        {"https://www.metacafe.com/watch/1234567/some_title/", 23, 0},
        {"http://www.guba.com/watch/3000123456", 32, 0},
        {"http://www.megavideo.com/?v=ABCD1234", 37, 0},
        {"http://www.pornotube.com/?m=1234", 8, 0},
        {"https://www.redtube.com/12345", 9, 0},
        {"http://www.megaporn.com/video/?v=ABCD1234", 16, 0},
        {"https://www.4tube.com/videos/123456/title", 72, 0},
        {"https://beeg.com/1234567", 71, 0},
        {"https://www.empflix.com/videos/title-123456.html", 70, 0},
        {kPrimaryLink, 38, 0},
        {"https://www.youporn.com/watch/123456/title/", 17, 0},
        {"http://www.yuvutu.com/modules.php?name=Video&op=view&video_id=1234", 18, 0},
        {"https://www.xvideos.com/video12345678/title", 33, 0},
        {"https://xhamster.com/videos/title-1234567", 34, 0},
        {"https://xhamster.desi/movies/1234567/title.html", 34, 0},
        {"http://www.vho.com/viewvideo.php?id=123", 35, 0},
        {"http://www.spankingtube.com/video/12345/title", 40, 0},
        {"https://www.tube8.com/category/title/123456/", 41, 0},
        {"https://www.gotporn.com/title/video-123456", 68, 0},
        {"https://www.xtube.com/watch.php?v=ABC123", 50, 0},
        {"http://www.rude.com/video/1234", 36, 0},
        {"https://www.alphaporno.com/videos/title/", 81, 0},
        {"https://www.xnxx.com/video-abc123/title", 55, 0},
        {"https://www.spankwire.com/title/video123456/", 56, 0},
        {"https://www.keezmovies.com/video/title-123456", 57, 0},
        {"https://www.tnaflix.com/category/title/video123456", 64, 0},
        {"https://www.slutload.com/watch/abc123/title/", 65, 0},
        {"https://www.drtuber.com/video/123456/title", 66, 0},
        {"https://www.cbs.com/shows/title/video/abc123/", 53, 0},
    });
}

TEST(Recognition, ExactAndAnyCaseConditions) {
    // Domains match in any case. Most further conditions are exact, so an upper-case path fails
    // them with one invalid message. A few rows match their further condition in any case.
    ExpectRecognised({
        // Domains are found in any case.
        {"HTTP://WWW.VIDMORA.COM/view_video.php?viewkey=1", 38, 0},
        {"https://WWW.YouTube.COM/watch?v=x", 1, 0},
        {"HTTPS://VIMEO.COM/", 48, 0}, // Vimeo's further condition holds with its domain
        // Exact further conditions.
        {"http://www.vidmora.com/VIEW_VIDEO.php?viewkey=1", 0, 1},
        {"http://www.vidmora.com/", 0, 1},
        {"https://www.youtube.com/watch?V=x", 0, 1},
        {"https://YOUTU.BE/x", 0, 1},
        {"https://youtu.be/x", 1, 0},
        {"http://BLIP.TV/file/1", 0, 1},
        {"https://www.RedTube.com/12345", 0, 1},
        {"https://BEEG.COM/1", 0, 1},
        {"https://www.TUBE8.com/x/", 0, 1},
        {"https://www.xvideos.com/anything", 33, 0}, // its domain holds "video"
        {"HTTPS://WWW.XVIDEOS.COM/VIDEO1", 0, 1},
        {"https://xhamster.com/VIDEOS/1", 0, 1},
        {"HTTP://WWW.RUDE.COM/", 0, 1},
        {"https://www.godtube.com/WATCH/", 0, 1},
        // Further conditions in any case.
        {"https://www.dailymotion.com/VIDEO/x7", 7, 0},
        {"http://video.google.com/videoplay?DocId=1", 2, 0},
        {"http://www.vho.com/VIEWVIDEO.php", 35, 0},
        {"https://www.godtube.com/VIDEO/1", 54, 0},
        // XNXX's domain only counts after a dot.
        {"https://xnxx.com/video-abc", 0, 0},
        // Domain but no video page.
        {"https://www.facebook.com/watch/?v=1", 0, 1},
        {"http://video.google.com/", 0, 1},
    });
}

TEST(Recognition, ExclusionsOfYouTubeAndXTube) {
    // A row with an exclusion skips links that carry the excluding domain and leaves the judgement
    // to the other row. Once the exclusion does not apply, both rows judge: the link is accepted
    // by one and still gets an invalid message from the other.
    ExpectRecognised({
        // Row 1 stays silent when Google Video's domain is present; Google Video judges.
        {"http://video.google.com/videoplay?docid=1&from=youtube.com&v=2", 2, 0},
        {"http://video.google.com/?from=youtube.com&v=2", 0, 1},
        // Without Google Video's full domain both are judged.
        {"http://video.google.de/videoplay?docid=1&from=youtube.com", 2, 1},
        // Row 31 stays silent for links with GotPorn's domain.
        {"https://www.gotporn.com/video-1?ref=xtube.com", 68, 0},
        {"https://www.gotporn.com/play?ref=xtube.com", 0, 1},
        {"https://www.xtube.com/play?ref=gotporn", 50, 0},
    });
}

TEST(LinkIntake, ExampleLinkAndMessages) {
    // InvalidLinkMessage embeds ExampleLink, so changing the example changes the message.
    EXPECT_EQ(ExampleLink(), "http://www.vidmora.com/view_video.php?viewkey=3f9a2c7e01b84d56e9a0");
    EXPECT_EQ(InvalidLinkMessage(), "Invalid link. Example: " + ExampleLink());
    EXPECT_EQ(kRefusalMessage, "No video to download or link already in list");
    const IntakeDecision example = DecideLink(ExampleLink(), {});
    EXPECT_TRUE(example.accepted);
    EXPECT_EQ(example.serviceCode, kPrimaryServiceCode);
    EXPECT_TRUE(example.messages.empty());
}

TEST(LinkIntake, NormalisesBeforeAnyTest) {
    // Blanks and control bytes are trimmed at both ends only. Inner blanks, non-ASCII bytes and a
    // trailing DEL (0x7f) stay.
    EXPECT_EQ(NormaliseLink(" \t\r\n" + kPrimaryLink + " \x01\x1f"), kPrimaryLink);
    EXPECT_EQ(NormaliseLink("   "), "");
    EXPECT_EQ(NormaliseLink(""), "");
    EXPECT_EQ(NormaliseLink("a b"), "a b");
    EXPECT_EQ(NormaliseLink("\xC2\xA0x\x7f"), "\xC2\xA0x\x7f");

    // linkText carries the normalised link, which is the form later compared against the list.
    const IntakeDecision decision = DecideLink("  " + kPrimaryLink + "\n", {});
    EXPECT_EQ(decision.linkText, kPrimaryLink);
    EXPECT_TRUE(decision.accepted);
}

TEST(LinkIntake, DemoSiteLinksArePrimarySiteLinks) {
    // A loopback address with the primary domain in its path still counts as the primary site.
    const IntakeDecision decision = DecideLink(
        "http://127.0.0.1:45123/vidmora.com/view_video.php?viewkey=5e0c1d9a7b3f24680a1c", {});
    EXPECT_TRUE(decision.accepted);
    EXPECT_EQ(decision.serviceCode, kPrimaryServiceCode);
    EXPECT_TRUE(decision.messages.empty());
}

TEST(LinkIntake, RefusalsAndTheirMessages) {
    struct Case {
        std::string name, field;
        Links inList;
        IntakeRefusal refusal;
        std::vector<std::string> messages;
    };
    const std::string invalid = InvalidLinkMessage();
    const std::string refusal(kRefusalMessage);
    // Messages keep their order: one invalid message per row that judged and failed, then the
    // refusal message last. Duplicates are found by exact comparison after trimming, so another
    // letter case, or a longer link in the list, is not a duplicate.
    const Case cases[] = {
        {"empty field", "", {}, IntakeRefusal::NotRecognised, {refusal}},
        {"hint text",
         "  Copy web page address (URL) here",
         {},
         IntakeRefusal::NotRecognised,
         {refusal}},
        {"not a web address",
         "ftp://example.org/clip.mp4",
         {},
         IntakeRefusal::NotRecognised,
         {refusal}},
        {"primary site without view_video",
         "http://www.vidmora.com/categories",
         {},
         IntakeRefusal::NotRecognised,
         {invalid, refusal}},
        {"another service's video page",
         "https://www.dailymotion.com/video/x7tgad0",
         {},
         IntakeRefusal::OtherService,
         {refusal}},
        {"another service, not a video page",
         "https://www.dailymotion.com/",
         {},
         IntakeRefusal::NotRecognised,
         {invalid, refusal}},
        {"two domains, neither a video page",
         "http://www.break.com/x?r=dailymotion.com",
         {},
         IntakeRefusal::NotRecognised,
         {invalid, invalid, refusal}},
        {"duplicate",
         kPrimaryLink,
         {"http://other/", kPrimaryLink},
         IntakeRefusal::Duplicate,
         {refusal}},
        {"duplicate after trimming",
         " " + kPrimaryLink + " ",
         {kPrimaryLink},
         IntakeRefusal::Duplicate,
         {refusal}},
        {"duplicate of another service",
         "https://www.dailymotion.com/video/x7",
         {"https://www.dailymotion.com/video/x7"},
         IntakeRefusal::Duplicate,
         {refusal}},
        {"same link in another letter case",
         "http://www.VIDMORA.com/view_video.php?viewkey=0a1b2c3d4e5f60718293",
         {kPrimaryLink},
         IntakeRefusal::None,
         {}},
        {"list holds a longer link",
         kPrimaryLink,
         {kPrimaryLink + "&t=1"},
         IntakeRefusal::None,
         {}},
        // Accepted, after the message of a test that failed on the way.
        {"invalid for one service, accepted by the primary site",
         "http://www.vidmora.com/view_video.php?viewkey=1&ref=youtube.com",
         {},
         IntakeRefusal::None,
         {invalid}},
    };
    // accepted must hold exactly when the refusal is None.
    for (const Case& c : cases) {
        const IntakeDecision decision = DecideLink(c.field, c.inList);
        EXPECT_EQ(decision.refusal, c.refusal) << c.name;
        EXPECT_EQ(decision.accepted, c.refusal == IntakeRefusal::None) << c.name;
        EXPECT_EQ(decision.messages, c.messages) << c.name;
    }
}

TEST(LinkIntake, TwoServicesYieldOneEntryOfTheLast) {
    // YouTube's test accepts first, the primary site's last: one primary-site entry.
    const std::string primaryLast =
        "http://www.vidmora.com/view_video.php?viewkey=1&from=youtube.com&v=2";
    // The last accepting row is the primary site, so the link is accepted with the primary code
    // and without messages.
    const IntakeDecision accepted = DecideLink(primaryLast, {});
    EXPECT_TRUE(accepted.accepted);
    EXPECT_EQ(accepted.serviceCode, kPrimaryServiceCode);
    EXPECT_TRUE(accepted.messages.empty());
    // Adding it again is a duplicate, not a second entry.
    EXPECT_EQ(DecideLink(primaryLast, {primaryLast}).refusal, IntakeRefusal::Duplicate);

    // XVideos' test comes after the primary site's and accepts "view_video" too.
    const IntakeDecision refused =
        DecideLink("http://www.vidmora.com/view_video.php?viewkey=1&ref=xvideos.com", {});
    // The last accepting row belongs to another service. The link is refused as OtherService, with
    // that service's code and only the refusal message.
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.serviceCode, kXVideosServiceCode);
    EXPECT_EQ(refused.refusal, IntakeRefusal::OtherService);
    EXPECT_EQ(refused.messages, std::vector<std::string>{std::string(kRefusalMessage)});
}

// A web address that no service claims goes to the reader of direct files and ordinary
// pages; what a service claims, or what is no web address, is judged as before.
TEST(LinkIntake, OtherWebAddressesAreReadAsPages) {
    struct Case {
        std::string field;
        Links inList;
        int serviceCode; // of an accepted link; kNoServiceCode when refused
    };
    // A path of 8 KiB makes the address too long to be accepted as a page.
    const std::string longPath(8 * 1024, 'a');
    // Addresses with a host and no blanks or control bytes are accepted as pages. An empty host, a
    // non-web scheme or a missing scheme is refused. So is any link holding a service's domain,
    // even where that service's test accepts nothing.
    const Case cases[] = {
        {"https://example.org/watch?v=1", {}, kOtherPageServiceCode},
        {" HTTP://Media.Example.net:8080/clip.mp4 ", {}, kOtherPageServiceCode},
        {"http://127.0.0.1:5000/other/master.m3u8", {}, kOtherPageServiceCode},
        {"http://user@[::1]/page.html", {}, kOtherPageServiceCode},
        {"https://example.org/a", {"https://example.org/a"}, kNoServiceCode},
        {"https://example.org/A", {"https://example.org/a"}, kOtherPageServiceCode},
        {"http://", {}, kNoServiceCode},
        {"http:///clip.mp4", {}, kNoServiceCode},
        {"https://example.org/a b.mp4", {}, kNoServiceCode},
        {"https://example.org/\x01.mp4", {}, kNoServiceCode},
        {"https://example.org/" + longPath, {}, kNoServiceCode},
        {"file:///home/clip.mp4", {}, kNoServiceCode},
        {"javascript:alert(1)", {}, kNoServiceCode},
        {"example.org/clip.mp4", {}, kNoServiceCode},
        // The services' own hosts stay theirs, also where their test does not judge.
        {"https://xnxx.com/video-abc", {}, kNoServiceCode},
        {"https://www.youtube.com/", {}, kNoServiceCode},
        {"https://m.youtube.com/feed", {}, kNoServiceCode},
        {"http://video.google.co.uk/", {}, kNoServiceCode},
        {"https://www.vidmora.com/categories", {}, kNoServiceCode},
        // A test judges every link that holds its domain anywhere.
        {"https://cdn.vidmora.com.example.org/clip.mp4", {}, kNoServiceCode},
        {"https://example.org/clip.mp4?from=dailymotion.com", {}, kNoServiceCode},
    };
    for (const Case& c : cases) {
        const IntakeDecision decision = DecideLink(c.field, c.inList);
        // An accepted link must have no messages, and a refused one must end with the refusal
        // message.
        EXPECT_EQ(decision.accepted, c.serviceCode != kNoServiceCode) << c.field;
        if (decision.accepted) {
            EXPECT_EQ(decision.serviceCode, c.serviceCode) << c.field;
            EXPECT_TRUE(decision.messages.empty()) << c.field;
        } else {
            ASSERT_FALSE(decision.messages.empty()) << c.field;
            EXPECT_EQ(decision.messages.back(), kRefusalMessage) << c.field;
        }
    }
}
