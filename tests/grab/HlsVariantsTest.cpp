/*
 * Checks UrlBase, which cuts an address back to the folder it sits in, and StreamVariants, which
 * turns the line after each EXT-X-STREAM-INF tag into the base plus that line, each ending in
 * CRLF. Runs of slashes collapse to one; then only the first https scheme, in any case, gets its
 * double slash back in lower case, while http keeps one slash. StreamVariants finds its tag
 * anywhere in a line in any case, and treats CR, LF and CRLF alike as line breaks. A tag on the
 * last line throws StreamVariantsError, and too many variants throw GrabLimitError.
 */
#include "grab/HlsVariants.h"
#include "grab/GrabLimits.h"

#include "support/ExpectThrow.h"

#include <cstring>

#include <gtest/gtest.h>

using namespace vidmora;

// The base is every non-empty slash-separated piece except the last, each followed by a slash.
// "/master.m3u8/" has one piece and gives "", while "a/b" gives "a/". A slash inside a query
// splits too, as "?next=/b/c" shows.
TEST(UrlBase, CasesFromAddresses) {
    struct Case {
        std::string address, base;
    };
    const Case cases[] = {
        {"https://cdn.example.net/hls/abc/master.m3u8?token=1", "https://cdn.example.net/hls/abc/"},
        {"http://cdn.example.net/hls/master.m3u8", "http:/cdn.example.net/hls/"},
        {"https://cdn.example.net/hls/abc/", "https://cdn.example.net/hls/"},
        {"https://cdn.example.net/a/m.m3u8?next=/b/c", "https://cdn.example.net/a/m.m3u8?next=/b/"},
        {"https://cdn.example.net//a///b/m.m3u8", "https://cdn.example.net/a/b/"},
        {"HTTPS://cdn.example.net/a/m.m3u8", "https://cdn.example.net/a/"},
        {"hTtPs:/cdn.example.net/m.m3u8", "https://cdn.example.net/"},
        {"https://x/https://y/m.m3u8", "https://x/https:/y/"}, // repaired once only
        {"master.m3u8", ""},
        {"/master.m3u8/", ""},
        {"", ""},
        {"a/b", "a/"},
        {"http://127.0.0.1:8080/vidmora.com/hls/k1/master.m3u8",
         "http:/127.0.0.1:8080/vidmora.com/hls/k1/"},
        // Line breaks cut like slashes.
        {"https://cdn.example.net/a/m.m3u8\r\n", "https://cdn.example.net/a/"},
        {"https://cdn.example.net/a\nm.m3u8", "https://cdn.example.net/a/"},
        // A quoted stretch is never cut, and keeps its quotes.
        {"https://h/'a/b'/m.m3u8", "https://h/'a/b'/"},
        {"https://h/\"a/'b\"/c/m", "https://h/\"a/'b\"/c/"},
        {"https://h/'a/b/m", "https://h/"}, // an open quote runs to the end
    };
    // The address goes into the failure message, since the cases have no names.
    for (const Case& c : cases) {
        EXPECT_EQ(UrlBase(c.address), c.base) << "address: " << c.address;
    }
}

namespace {

// The base ends in a slash, so each variant line is joined to it directly.
constexpr const char* kBase = "https://cdn.example.net/hls/abc/";

// Built like the public HLS sample streams: several renditions, an audio group, I-frame
// playlists, relative variant lines.
constexpr const char* kSampleMaster = "#EXTM3U\n"
                                      "#EXT-X-VERSION:6\n"
                                      "#EXT-X-INDEPENDENT-SEGMENTS\n"
                                      "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud1\",LANGUAGE=\"en\","
                                      "NAME=\"English\",DEFAULT=YES,URI=\"a1/prog_index.m3u8\"\n"
                                      "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=2168183,BANDWIDTH="
                                      "2177116,CODECS=\"avc1.640020,mp4a.40.2\",RESOLUTION="
                                      "960x540,FRAME-RATE=60.000,AUDIO=\"aud1\"\n"
                                      "v5/prog_index.m3u8\n"
                                      "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=7968416,BANDWIDTH="
                                      "8001098,RESOLUTION=1920x1080,AUDIO=\"aud1\"\n"
                                      "v9/prog_index.m3u8\n"
                                      "#EXT-X-STREAM-INF:BANDWIDTH=541758,RESOLUTION=480x270\n"
                                      "v2/prog_index.m3u8\n"
                                      "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=186522,URI="
                                      "\"v5/iframe_index.m3u8\"\n"
                                      "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=593626,URI="
                                      "\"v9/iframe_index.m3u8\"\n";

} // namespace

// The audio and I-frame URIs sit quoted inside tags rather than on the line after a stream tag, so
// only the three variant lines appear. They come in playlist order, not by bandwidth.
TEST(StreamVariants, SampleMasterInPlaylistOrderIgnoringIFrames) {
    EXPECT_EQ(StreamVariants(kSampleMaster, kBase),
              "https://cdn.example.net/hls/abc/v5/prog_index.m3u8\r\n"
              "https://cdn.example.net/hls/abc/v9/prog_index.m3u8\r\n"
              "https://cdn.example.net/hls/abc/v2/prog_index.m3u8\r\n");
}

// CRLF counts as one break, so no empty line is taken after a tag. The line after a tag is taken
// as is, even if it is empty, padded, absolute or another tag, and the base goes in front of it
// every time.
TEST(StreamVariants, LineBreaksAndTagCase) {
    struct Case {
        std::string name, playlist, base, variants;
    };
    const Case cases[] = {
        {"CRLF", "#EXTM3U\r\n#EXT-X-STREAM-INF:BANDWIDTH=1\r\nlow.m3u8\r\n", "b/",
         "b/low.m3u8\r\n"},
        {"lone CR", "#EXTM3U\r#EXT-X-STREAM-INF:BANDWIDTH=1\rlow.m3u8\r", "b/", "b/low.m3u8\r\n"},
        {"mixed", "#EXT-X-STREAM-INF:A\nx\r\n#EXT-X-STREAM-INF:B\r\ny\rz", "", "x\r\ny\r\n"},
        {"no break at the end", "#EXT-X-STREAM-INF:A\nx", "b/", "b/x\r\n"},
        {"lower-case tag", "#extm3u\n#ext-x-stream-inf:bandwidth=1\nlow.m3u8\n", "b/",
         "b/low.m3u8\r\n"},
        {"tag inside a line", "junk #Ext-X-Stream-Inf junk\nv.m3u8\n", "b/", "b/v.m3u8\r\n"},
        {"absolute variant lines",
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nhttps://other.example.org/v/1.m3u8\n", kBase,
         "https://cdn.example.net/hls/abc/https://other.example.org/v/1.m3u8\r\n"},
        {"line after the tag taken unchanged", "#EXT-X-STREAM-INF:A\n  v.m3u8 \n", "b/",
         "b/  v.m3u8 \r\n"},
        {"empty line after the tag", "#EXT-X-STREAM-INF:A\n\nv.m3u8\n", "b/", "b/\r\n"},
        {"tag after a tag", "#EXT-X-STREAM-INF:A\n#EXT-X-STREAM-INF:B\nv.m3u8\n", "b/",
         "b/#EXT-X-STREAM-INF:B\r\nb/v.m3u8\r\n"},
        {"empty base", "#EXT-X-STREAM-INF:A\nv.m3u8\n", "", "v.m3u8\r\n"},
        {"media playlist", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nseg0.ts\n", kBase, ""},
        {"only I-frames", "#EXTM3U\n#EXT-X-I-FRAME-STREAM-INF:URI=\"i.m3u8\"\n", kBase, ""},
        {"error page", "<html><body>404 Not Found</body></html>", kBase, ""},
        {"empty text", "", kBase, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StreamVariants(c.playlist, c.base), c.variants) << c.name;
    }
}

TEST(StreamVariants, TagOnTheLastLineFails) {
    const std::string playlists[] = {
        "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1",
        "#EXTM3U\r\n#EXT-X-STREAM-INF:BANDWIDTH=1\r\n",
        "#EXTM3U\n#EXT-X-STREAM-INF:A\nv.m3u8\n#ext-x-stream-inf:B\n",
        "#EXT-X-STREAM-INF",
    };
    for (const std::string& playlist : playlists) {
        EXPECT_THROW(StreamVariants(playlist, kBase), StreamVariantsError) << playlist;
    }
    test::ExpectThrow<StreamVariantsError>(
        [] { StreamVariants("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n", kBase); }, "line 2");
}

// UrlBase keeps "master.m3u8?sig=ab/" as a piece because the query holds a slash. Only the text up
// to the first CRLF, the first variant, is compared.
TEST(StreamVariants, FirstVariantResolvedAgainstThePlaylistAddress) {
    // What the grabber does: base of the playlist address, then the first line.
    const std::string address = "https://media.example.com/v/2f9c/hls/master.m3u8?sig=ab/cd";
    const std::string playlist = "#EXTM3U\r\n"
                                 "#EXT-X-STREAM-INF:BANDWIDTH=400000,RESOLUTION=426x240\r\n"
                                 "240p/index.m3u8\r\n"
                                 "#EXT-X-STREAM-INF:BANDWIDTH=5000000,RESOLUTION=1920x1080\r\n"
                                 "1080p/index.m3u8\r\n";
    const std::string variants = StreamVariants(playlist, UrlBase(address));
    EXPECT_EQ(variants.substr(0, variants.find("\r\n")),
              "https://media.example.com/v/2f9c/hls/master.m3u8?sig=ab/240p/index.m3u8");
}

// Each variant yields kBase, "v.m3u8" and CRLF, which is strlen(kBase) + 8 bytes. A playlist with
// exactly kVariants variants passes, and one more throws with the message naming 1000.
TEST(StreamVariants, RefusesMoreVariantsThanTheCap) {
    std::string playlist = "#EXTM3U\n";
    for (std::size_t i = 0; i < GrabLimits::kVariants; ++i) {
        playlist += "#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n";
    }
    EXPECT_EQ(StreamVariants(playlist, kBase).size(),
              GrabLimits::kVariants * (std::strlen(kBase) + 8));
    playlist += "#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n";
    test::ExpectThrow<GrabLimitError>([&] { StreamVariants(playlist, kBase); },
                                      "more than 1000 stream variants");
}
