/*
 * Tests ReadVideoPage, which takes a page's markup and its own address and returns a PageVideo
 * with an absolute media address, a title and a needsScripts flag. A second group tests the
 * MediaAnswer helpers, which judge from a response's content type, address, body or file name
 * whether it is media, a playlist or a DASH manifest, and which derive file names. The cases fix
 * the ranking of the page sources, how addresses are resolved and decoded, and how broken or
 * oversized markup is survived.
 */
#include "grab/VideoPageReader.h"
#include "grab/MediaAnswer.h"

#include <gtest/gtest.h>

using namespace vidmora;

namespace {

const std::string kPage = "https://example.org/watch/page.html?id=3";

} // namespace

// The first usable source wins, in the fixed order, wherever it stands in the page.
TEST(VideoPageReader, SourcesInTheirOrder) {
    struct Case {
        std::string name, page, address;
    };
    const std::string media = "<a href=\"/dl/file.mp4\">x</a>";
    // The Person object is passed over. @type may be an array, and the VideoObject inside it
    // supplies contentUrl.
    const std::string jsonLd = R"(<script type="application/ld+json">
        [{"@type":"Person"},{"@type":["Thing","VideoObject"],"contentUrl":"/ld.mp4"}]</script>)";
    const std::string video = "<video src=\"v.webm\"></video>";
    const std::string twitter = "<meta name=\"twitter:player:stream\" content=\"/tw.mp4\">";
    const std::string og = "<meta property=\"og:video\" content=\"/og.mp4\">";
    // Each case puts a lower-ranked source first and a higher-ranked one after it. Together they
    // give the ranking: og:video:secure_url, og:video:url, og:video, twitter:player:stream, the
    // video element, JSON-LD, then plain links. Position in the page plays no part.
    const Case cases[] = {
        {"link only", media, "https://example.org/dl/file.mp4"},
        {"JSON-LD before a link", media + jsonLd, "https://example.org/ld.mp4"},
        {"video before JSON-LD", jsonLd + video, "https://example.org/watch/v.webm"},
        {"twitter before video", video + twitter, "https://example.org/tw.mp4"},
        {"og:video before twitter", twitter + og, "https://example.org/og.mp4"},
        {"og:video:url before og:video",
         og + "<meta property=\"og:video:url\" content=\"/url.mp4\">",
         "https://example.org/url.mp4"},
        {"secure_url first",
         og + "<META PROPERTY=\"OG:VIDEO:SECURE_URL\" CONTENT=\"https://cdn.example.org/s.mp4\">",
         "https://cdn.example.org/s.mp4"},
        {"og:video naming a player page is left for the next",
         og + "<meta property=\"og:video:type\" content=\"text/html\">" + video,
         "https://example.org/watch/v.webm"},
        {"source needs a video type or a media extension",
         "<video><source src=\"/a.mpd\" type=\"application/dash+xml\"><source src=\"/b\">"
         "<source src=\"/c?x=1\" type=\"video/mp4\"></video>",
         "https://example.org/c?x=1"},
        {"source by extension", "<source src='/hls/index.M3U8?t=1'>",
         "https://example.org/hls/index.M3U8?t=1"},
        {"links to other files are no video",
         "<a href=\"/about.html\">x</a><a href=\"/x.mp4.html\">", ""},
        {"base, itself relative", "<base href=\"../media/\">" + video,
         "https://example.org/media/v.webm"},
        {"first base only", "<base href=\"/one/\"><base href=\"/two/\">" + video,
         "https://example.org/one/v.webm"},
        {"character references in addresses", "<video src=\"/v?a=1&amp;b=2&#38;c=&#x33;\"></video>",
         "https://example.org/v?a=1&b=2&c=3"},
        {"unquoted and spaced attributes", "<video\n src = /v.mp4 controls>",
         "https://example.org/v.mp4"},
        {"comments and scripts hide tags",
         "<!-- <video src=\"/c.mp4\"> --><script>var s='<video src=\"/s.mp4\">';</script>", ""},
    };
    for (const Case& c : cases) {
        // Only the address is compared here; the name in the stream tells which case failed.
        EXPECT_EQ(ReadVideoPage(c.page, kPage).address, c.address) << c.name;
    }
}

// Pages written to confuse or exhaust a reader: addresses of other schemes and oversized
// ones are passed over, broken markup ends where the page ends, and a title keeps what
// the title decoding and clean-up are for.
TEST(VideoPageReader, MalformedAndHostilePages) {
    struct Case {
        std::string name, page, address;
        bool needsScripts = false;
    };
    // 9 KiB of 'a' makes the video address oversized, so that source is skipped and the link after
    // it is used.
    const std::string huge(9 * 1024, 'a');
    // Here needsScripts is also checked. It is expected true where the page holds a video source
    // that could not be used (the non-web schemes, the unclosed quote) or only a script-built
    // player with a noscript notice, and false otherwise.
    const Case cases[] = {
        {"javascript, data and blob addresses",
         "<meta property=\"og:video\" content=\" javascript:play('/x.mp4')\">"
         "<video src=\"data:video/mp4;base64,AAAA\"></video><source src=\"blob:https://e/1\" "
         "type=\"video/mp4\"><a href=\"ftp://example.org/f.mp4\">",
         "", true},
        {"an address past the cap", "<video src=\"/" + huge + ".mp4\"></video><a href=\"/ok.mp4\">",
         "https://example.org/ok.mp4"},
        {"a huge attribute before the video",
         "<div data-x=\"" + std::string(4 * 1024 * 1024, 'x') + "\"></div><video src=/v.mp4>",
         "https://example.org/v.mp4"},
        {"an unclosed tag at the end", "<p>text<video src=\"/end.mp4\"",
         "https://example.org/end.mp4"},
        {"an unclosed quote takes the rest", "<video src=\"/a.mp4><a href=\"/b.mp4\">", "", true},
        {"an unclosed comment", "<!-- <video src=\"/c.mp4\">", ""},
        {"an unclosed script", "<script>document.write('<video src=/d.mp4>')", ""},
        {"tags without names", "< video src=/x.mp4><=><<<>>></ ><video src=/y.mp4>",
         "https://example.org/y.mp4"},
        {"JSON-LD that is no JSON", "<script type=\"application/ld+json\">{\"contentUrl\":", ""},
        {"JSON-LD nested past the limit",
         "<script type=\"application/ld+json\">" + std::string(100000, '[') +
             "{\"@type\":\"VideoObject\",\"contentUrl\":\"/deep.mp4\"}" + std::string(100000, ']') +
             "</script>",
         ""},
        {"a player built by scripts", "<div id=p></div><noscript>Turn on scripts</noscript>", "",
         true},
        {"nothing at all", "", ""},
    };
    for (const Case& c : cases) {
        // Each case checks both the address and the needsScripts flag.
        const PageVideo video = ReadVideoPage(c.page, kPage);
        EXPECT_EQ(video.address, c.address) << c.name;
        EXPECT_EQ(video.needsScripts, c.needsScripts) << c.name;
    }
}

TEST(VideoPageReader, TitleFromOpenGraphElseTheTitleElement) {
    // og:title is preferred over the title element. Its "&amp;" is left undecoded here, because
    // decoding belongs to a later step.
    EXPECT_EQ(ReadVideoPage("<title> Plain </title><meta property=og:title content=\"OG &amp; "
                            "Co\">",
                            kPage)
                  .title,
              "OG &amp; Co"); // decoded by the title decoding, as every title
    EXPECT_EQ(ReadVideoPage("<TITLE>\n Bell\x07 and\x1b[31m red </TITLE>", kPage).title,
              "Bell\x07 and\x1b[31m red"); // control codes go in the title clean-up
    // An unclosed title element runs to the end of the page.
    EXPECT_EQ(ReadVideoPage("<title>unclosed and long", kPage).title, "unclosed and long");
    EXPECT_EQ(ReadVideoPage("<p>no title</p>", kPage).title, "");
}

// Cases for the MediaAnswer helpers.
TEST(MediaAnswer, TypesExtensionsAndFileNames) {
    // The content type is matched in any letter case and with parameters ignored. A playlist type
    // is refused as media even when the address ends in .mp3.
    EXPECT_TRUE(IsMediaAnswer("video/mp4", "https://e/x", ""));
    EXPECT_TRUE(IsMediaAnswer("Audio/MPEG; charset=x", "https://e/x", ""));
    EXPECT_FALSE(IsMediaAnswer("audio/x-mpegurl", "https://e/x.mp3", ""));
    EXPECT_FALSE(IsMediaAnswer("text/html", "https://e/x.mp4", ""));
    // For an octet-stream answer the extension of the path decides, in any case; the ".html" in
    // the query is not read.
    EXPECT_TRUE(IsMediaAnswer("application/octet-stream", "https://e/x.MKV?y=.html", ""));
    // With no content type, the file name from the disposition decides.
    EXPECT_TRUE(IsMediaAnswer("", "https://e/get", "clip.webm"));
    EXPECT_FALSE(IsMediaAnswer("application/octet-stream", "https://e/get.zip", ""));
    // A byte-order mark and blank lines before "#EXTM3U" still mark a playlist.
    EXPECT_TRUE(IsPlaylistAnswer("text/plain", "\xEF\xBB\xBF \r\n#EXTM3U\n"));
    EXPECT_TRUE(IsPlaylistAnswer("application/vnd.apple.mpegurl", ""));
    EXPECT_TRUE(IsDashAnswer("", "<?xml version=\"1.0\"?><MPD type=\"static\">"));

    // Backslash escapes inside the quoted file name are undone.
    EXPECT_EQ(DispositionFileName("attachment; filename=\"a \\\"b\\\".mp4\""), "a \"b\".mp4");
    EXPECT_EQ(DispositionFileName("attachment;filename=plain.mp4"), "plain.mp4");
    // filename* wins over filename, and its percent escapes are decoded.
    EXPECT_EQ(DispositionFileName(
                  "attachment; filename=\"fallback.mp4\"; filename*=UTF-8''%C3%A9t%C3%A9.mp4"),
              "\xC3\xA9t\xC3\xA9.mp4");
    // Directory parts are dropped, leaving only the last name.
    EXPECT_EQ(DispositionFileName("attachment; filename=\"../../etc/x.mp4\""), "x.mp4");
    EXPECT_EQ(DispositionFileName("inline"), "");
    // The query and the fragment are cut before the last path segment is percent-decoded. A
    // decoded "%2F" therefore stays inside the name as a slash.
    EXPECT_EQ(AddressFileName("https://e/dir/My%20Clip%2Ffinal.mp4?a=b/c#d"), "My Clip/final.mp4");
    EXPECT_EQ(AddressFileName("https://e/dir/"), "");
    // Only the last extension goes. A name that is nothing but a leading dot and its text is kept
    // whole.
    EXPECT_EQ(WithoutExtension("a.b.mp4"), "a.b");
    EXPECT_EQ(WithoutExtension(".hidden"), ".hidden");
}
