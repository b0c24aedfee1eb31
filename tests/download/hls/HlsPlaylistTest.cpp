/*
 * Tests ParseHlsPlaylist, which reads playlist text, together with the address it came from, into
 * either a media playlist of segments or a master playlist of variant addresses, and tests
 * ParseHlsIv. Each segment carries its resolved address, duration, sequence number, key, byte
 * range and init section. Key and map tags apply to every segment after them until they are
 * replaced. The last tests list malformed text and the size caps from HlsLimits, each of which
 * must raise HlsError instead of giving a partial result.
 */
#include "download/hls/HlsPlaylist.h"
#include "download/hls/HlsError.h"
#include "download/hls/HlsLimits.h"
#include "net/UrlResolve.h"
#include "support/ExpectThrow.h"

#include <gtest/gtest.h>

namespace vidmora {
namespace {

// Relative names are resolved against the directory of this address.
const std::string kBase = "http://media.example.com/movies/first/prog_index.m3u8";

TEST(HlsPlaylist, ReadsASimpleMediaPlaylist) {
    const auto playlist = ParseHlsPlaylist("#EXTM3U\n"
                                           "#EXT-X-TARGETDURATION:10\n"
                                           "#EXT-X-VERSION:3\n"
                                           "#EXTINF:9.009,\n"
                                           "http://media.example.com/first.ts\n"
                                           "#EXTINF:9.009,\n"
                                           "second.ts\n"
                                           "#EXTINF:3.003,\n"
                                           "../third.ts\n"
                                           "#EXT-X-ENDLIST\n",
                                           kBase);
    EXPECT_FALSE(playlist.isMaster);
    EXPECT_TRUE(playlist.endList);
    ASSERT_EQ(playlist.segments.size(), 3u);
    EXPECT_EQ(playlist.segments[0].uri, "http://media.example.com/first.ts");
    // A bare name lands in the base's directory, and "../" climbs one level out of it.
    EXPECT_EQ(playlist.segments[1].uri, "http://media.example.com/movies/first/second.ts");
    EXPECT_EQ(playlist.segments[2].uri, "http://media.example.com/movies/third.ts");
    EXPECT_DOUBLE_EQ(playlist.segments[2].duration, 3.003);
    // Without a media sequence tag, numbering starts at 0 and rises by one per segment.
    EXPECT_EQ(playlist.segments[0].sequence, 0);
    EXPECT_EQ(playlist.segments[2].sequence, 2);
    EXPECT_EQ(playlist.segments[0].key.method, HlsKeyMethod::None);
    EXPECT_FALSE(playlist.segments[0].range);
    EXPECT_FALSE(playlist.segments[0].initSection);
}

TEST(HlsPlaylist, ALiveMediaPlaylistOverHttpsHasNoEndList) {
    // CRLF line ends, as some servers write them.
    const auto playlist =
        ParseHlsPlaylist("#EXTM3U\r\n#EXT-X-VERSION:3\r\n#EXT-X-TARGETDURATION:8\r\n"
                         "#EXT-X-MEDIA-SEQUENCE:2680\r\n\r\n"
                         "#EXTINF:7.975,\r\nhttps://priv.example.com/fileSequence2680.ts\r\n"
                         "#EXTINF:7.941,\r\nhttps://priv.example.com/fileSequence2681.ts\r\n"
                         "#EXTINF:7.975,\r\nhttps://priv.example.com/fileSequence2682.ts\r\n",
                         "https://priv.example.com/live.m3u8");
    // Parsing accepts a playlist without an end list; refusing it as live is left to
    // PlanHlsPieces.
    EXPECT_FALSE(playlist.endList);
    // The media sequence tag numbers the first segment: 2680, then 2681 and 2682. The blank line
    // and the CRLF ends are skipped.
    EXPECT_EQ(playlist.mediaSequence, 2680);
    ASSERT_EQ(playlist.segments.size(), 3u);
    EXPECT_EQ(playlist.segments[1].uri, "https://priv.example.com/fileSequence2681.ts");
    EXPECT_EQ(playlist.segments[2].sequence, 2682);
}

TEST(HlsPlaylist, ReadsEncryptedSegmentsAndKeyChanges) {
    const auto playlist = ParseHlsPlaylist(
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-MEDIA-SEQUENCE:7794\n"
        "#EXT-X-TARGETDURATION:15\n\n"
        "#EXT-X-KEY:METHOD=AES-128,URI=\"https://priv.example.com/key.php?r=52\"\n"
        "#EXTINF:2.833,\nhttp://media.example.com/fileSequence52-A.ts\n"
        "#EXTINF:15.0,\nhttp://media.example.com/fileSequence52-B.ts\n"
        "#EXT-X-KEY:METHOD=AES-128,URI=\"key53.bin\",IV=0x0000000000000000000000000000"
        "ABcd\n"
        "#EXTINF:15.0,\nhttp://media.example.com/fileSequence53-A.ts\n"
        "#EXT-X-KEY:METHOD=NONE\n"
        "#EXTINF:15.0,\nplain.ts\n#EXT-X-ENDLIST\n",
        kBase);
    ASSERT_EQ(playlist.segments.size(), 4u);
    const auto& first = playlist.segments[0].key;
    EXPECT_EQ(first.method, HlsKeyMethod::Aes128);
    EXPECT_EQ(first.uri, "https://priv.example.com/key.php?r=52");
    EXPECT_FALSE(first.iv);
    // With no new key tag the second segment keeps the same key, and its number continues at 7794
    // + 1.
    EXPECT_EQ(playlist.segments[1].key, first);
    EXPECT_EQ(playlist.segments[1].sequence, 7795);
    const auto& third = playlist.segments[2].key;
    EXPECT_EQ(third.uri, "http://media.example.com/movies/first/key53.bin");
    ASSERT_TRUE(third.iv);
    // The hex IV is read without regard to case and aligned to the right: the last two pairs fill
    // bytes 14 and 15, and the leading bytes stay zero.
    EXPECT_EQ((*third.iv)[14], 0xAB);
    EXPECT_EQ((*third.iv)[15], 0xCD);
    EXPECT_EQ((*third.iv)[0], 0);
    // METHOD=NONE ends encryption for the segments after it.
    EXPECT_EQ(playlist.segments[3].key.method, HlsKeyMethod::None);
}

TEST(HlsPlaylist, ReadsAMasterPlaylistWithIFrameVariants) {
    const auto playlist = ParseHlsPlaylist(
        "#EXTM3U\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=1280000,AVERAGE-BANDWIDTH=1000000,CODECS=\"avc1.4d401e,"
        "mp4a.40.2\"\n"
        "http://example.com/low.m3u8\n"
        "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=86000,URI=\"low/iframe.m3u8\"\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=2560000,AVERAGE-BANDWIDTH=2000000\n"
        "mid/index.m3u8\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=65000,CODECS=\"mp4a.40.5\"\n"
        "audio-only.m3u8\n",
        "http://example.com/master.m3u8");
    // I-frame variants are recognised but not listed. The first variant is kept as absolute, and
    // the other two are resolved against the master's address.
    EXPECT_TRUE(playlist.isMaster);
    EXPECT_TRUE(playlist.segments.empty());
    ASSERT_EQ(playlist.variants.size(), 3u);
    EXPECT_EQ(playlist.variants[0], "http://example.com/low.m3u8");
    EXPECT_EQ(playlist.variants[1], "http://example.com/mid/index.m3u8");
    EXPECT_EQ(playlist.variants[2], "http://example.com/audio-only.m3u8");
    // A master of I-frame variants alone is a master all the same, with nothing to follow.
    const auto iframes = ParseHlsPlaylist(
        "#EXTM3U\n#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=86000,URI=\"i.m3u8\"\n", kBase);
    EXPECT_TRUE(iframes.isMaster);
    EXPECT_TRUE(iframes.variants.empty());
}

TEST(HlsPlaylist, ByteRangeOffsetsContinueWithinTheSameResource) {
    const auto playlist = ParseHlsPlaylist("#EXTM3U\n"
                                           "#EXT-X-MAP:URI=\"main.mp4\",BYTERANGE=\"720@0\"\n"
                                           "#EXTINF:4,\n#EXT-X-BYTERANGE:1000@720\nmain.mp4\n"
                                           "#EXTINF:4,\n#EXT-X-BYTERANGE:500\nmain.mp4\n"
                                           "#EXTINF:4,\n#EXT-X-BYTERANGE:300\nmain.mp4\n"
                                           "#EXT-X-MAP:URI=\"other-init.mp4\"\n"
                                           "#EXTINF:4,\n#EXT-X-BYTERANGE:64@8\nother.mp4\n"
                                           "#EXT-X-ENDLIST\n",
                                           kBase);
    ASSERT_EQ(playlist.segments.size(), 4u);
    // Trace: a range without "@" starts where the previous one ended in the same resource, so 720
    // + 1000 = 1720 and then 1720 + 500 = 2220.
    EXPECT_EQ(playlist.segments[0].range, (HlsByteRange{720, 1000}));
    EXPECT_EQ(playlist.segments[1].range, (HlsByteRange{1720, 500}));
    EXPECT_EQ(playlist.segments[2].range, (HlsByteRange{2220, 300}));
    EXPECT_EQ(playlist.segments[3].range, (HlsByteRange{8, 64}));
    ASSERT_TRUE(playlist.segments[0].initSection);
    EXPECT_EQ(playlist.segments[0].initSection->uri,
              "http://media.example.com/movies/first/main.mp4");
    EXPECT_EQ(playlist.segments[0].initSection->range, (HlsByteRange{0, 720}));
    // A map stays in force until the next one, so the third segment shares the first one's init
    // section.
    EXPECT_EQ(playlist.segments[2].initSection, playlist.segments[0].initSection);
    ASSERT_TRUE(playlist.segments[3].initSection);
    // A map without a byte range stands for the whole resource.
    EXPECT_FALSE(playlist.segments[3].initSection->range);
}

TEST(HlsPlaylist, ReadsQuotedAttributesAndOtherKeyMethods) {
    const auto playlist =
        ParseHlsPlaylist("#EXTM3U\n"
                         "#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"skd://a,b\",KEYFORMATVERSIONS=\"1\"\n"
                         "#EXTINF:4,\na.ts\n"
                         "#EXT-X-KEY:METHOD=AES-128,URI=\"k\",KEYFORMAT=\"com.example.drm\"\n"
                         "#EXTINF:4,\nb.ts\n#EXT-X-ENDLIST\n",
                         kBase);
    ASSERT_EQ(playlist.segments.size(), 2u);
    // The quoted URI keeps its comma. Both SAMPLE-AES and AES-128 with a key format count as
    // unsupported, and the method name is kept for the error message.
    EXPECT_EQ(playlist.segments[0].key.method, HlsKeyMethod::Unsupported);
    EXPECT_EQ(playlist.segments[0].key.methodName, "SAMPLE-AES");
    EXPECT_EQ(playlist.segments[0].key.uri, "skd://a,b");
    EXPECT_EQ(playlist.segments[1].key.method, HlsKeyMethod::Unsupported);
}

TEST(HlsPlaylist, ParsesIvs) {
    EXPECT_EQ(ParseHlsIv("0x000102030405060708090a0b0c0d0e0f"),
              (HlsAesBlock{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // The prefix may be in either case, and a short value is padded on the left: 0x1F is 31 in the
    // last byte.
    EXPECT_EQ(ParseHlsIv("0X1F"), (HlsAesBlock{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 31}));
    // Refused: a value without a prefix, a prefix without digits, a non-hex digit, and seventeen
    // bytes, one more than a block.
    for (const char* bad : {"000102", "0x", "0xZZ", "0x000102030405060708090a0b0c0d0e0f00"}) {
        EXPECT_THROW(ParseHlsIv(bad), HlsError) << bad;
    }
}

TEST(HlsPlaylist, RefusesMalformedPlaylists) {
    const char* cases[] = {
        "<html>not found</html>",                            // no playlist at all
        "#EXTM3U\n#EXTINF:4,\na.ts\n#EXTINF:4,\n",           // missing URI line at the end
        "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n",          // variant tag on the last line
        "#EXTM3U\na.ts\n#EXT-X-ENDLIST\n",                   // segment without EXTINF
        "#EXTM3U\n#EXTINF:x,\na.ts\n",                       // malformed duration
        "#EXTM3U\n#EXTINF:4,\n#EXT-X-BYTERANGE:10\na.ts\n",  // no range before to continue
        "#EXTM3U\n#EXTINF:4,\n#EXT-X-BYTERANGE:10@0\na.ts\n" // continues another resource
        "#EXTINF:4,\n#EXT-X-BYTERANGE:10\nb.ts\n",
        "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128\n#EXTINF:4,\na.ts\n", // AES-128 without key URI
        "#EXTM3U\n#EXT-X-KEY:URI=\"k\"\n",                        // no METHOD
        "#EXTM3U\n#EXT-X-MAP:URI=\"i.mp4\n",                      // unterminated quote
        "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:9223372036854775807\n",   // no room to count on
        "#EXTM3U\n#EXTINF:4,\n#EXT-X-BYTERANGE:4503599627370496@4503599627370496\na.ts\n"
        "#EXTINF:4,\n#EXT-X-BYTERANGE:4503599627370496\na.ts\n", // offsets past any size
    };
    // Each case must throw HlsError as a whole; none may come back as a partial playlist.
    for (const char* text : cases) {
        EXPECT_THROW(ParseHlsPlaylist(text, kBase), HlsError) << text;
    }
}

TEST(HlsPlaylist, RefusesListsAndAddressesBeyondTheCaps) {
    // A name of exactly kMaxAddressBytes already counts as too long, whether it is a segment name
    // or the base it is resolved against.
    const std::string longName(kMaxAddressBytes, 'a');
    std::string manyVariants = "#EXTM3U\n";
    // Using `<=` builds one more than each cap: kVariants + 1 variants and kSegments + 1 segments.
    for (std::size_t i = 0; i <= HlsLimits::kVariants; ++i) {
        manyVariants += "#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n";
    }
    std::string manySegments = "#EXTM3U\n";
    for (std::size_t i = 0; i <= HlsLimits::kSegments; ++i) {
        manySegments += "#EXTINF:1,\ns.ts\n";
    }
    // Each segment carries its own copy of the key's address: 4,000 short lines under a
    // long key come to 45 MiB of addresses.
    std::string heavyAddresses =
        "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"" + std::string(7 * 1024, 'k') + "\"\n";
    for (int i = 0; i < 4000; ++i) {
        heavyAddresses += "#EXTINF:1,\n" + std::string(4 * 1024, 's') + "\n";
    }
    const struct {
        std::string text, base, message;
    } cases[] = {
        {manyVariants, kBase, "more than 1000 stream variants"},
        {manySegments, kBase, "more than 100000 segments"},
        {heavyAddresses, kBase, "come to more than 32 MiB"},
        {"#EXTM3U\n#EXTINF:1,\n" + longName + "\n", kBase, "too long"},
        {"#EXTM3U\n#EXTINF:1,\ns.ts\n", "http://h/" + longName, "too long"},
    };
    for (const auto& c : cases) {
        // Each message must contain the text given, which states the cap that was passed in
        // numbers.
        test::ExpectThrow<HlsError>([&] { ParseHlsPlaylist(c.text, c.base); }, c.message);
    }
}

} // namespace
} // namespace vidmora
