/*
 * Tests PlanHlsPieces, which turns a parsed playlist into the ordered list of pieces to fetch,
 * together with the input check of DecryptHlsAes128. The plans are checked for init sections
 * inserted only where the map changes, for the IV chosen for each segment, and for playlists that
 * are refused with an HlsError whose message names the reason.
 */
#include "download/hls/HlsDownloadPlan.h"
#include "download/hls/HlsDecryptor.h"
#include "download/hls/HlsError.h"

#include "support/ExpectThrow.h"

#include <gtest/gtest.h>

namespace vidmora {
namespace {

// Relative names resolve against this address, so every planned URI shares the same
// eleven-character prefix that the first test strips off.
const std::string kBase = "http://h/v/index.m3u8";

TEST(HlsDownloadPlan, WritesAnInitSectionOnlyWhenTheMapChanges) {
    const auto playlist = ParseHlsPlaylist("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:3\n"
                                           "#EXT-X-MAP:URI=\"a.mp4\"\n"
                                           "#EXTINF:1,\n1.m4s\n#EXTINF:1,\n2.m4s\n"
                                           "#EXT-X-MAP:URI=\"a.mp4\"\n" // the same map again
                                           "#EXTINF:1,\n3.m4s\n"
                                           "#EXT-X-MAP:URI=\"b.mp4\"\n"
                                           "#EXTINF:1,\n4.m4s\n"
                                           "#EXT-X-MAP:URI=\"a.mp4\"\n"
                                           "#EXTINF:1,\n5.m4s\n#EXT-X-ENDLIST\n",
                                           kBase);
    std::vector<std::string> order;
    for (const auto& piece : PlanHlsPieces(playlist)) {
        // Dropping the 11-character prefix leaves only the file name, which keeps the expected
        // order readable.
        order.push_back(piece.uri.substr(11));
        EXPECT_EQ(piece.initSection, piece.uri.ends_with(".mp4"));
    }
    // Repeating a.mp4 adds no piece, but returning to it after b.mp4 does: a map is compared with
    // the one before it, not with every map seen so far.
    EXPECT_EQ(order, (std::vector<std::string>{"a.mp4", "1.m4s", "2.m4s", "3.m4s", "b.mp4", "4.m4s",
                                               "a.mp4", "5.m4s"}));
}

TEST(HlsDownloadPlan, TakesTheExplicitIvOrTheSequenceNumber) {
    const auto pieces = PlanHlsPieces(
        ParseHlsPlaylist("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:258\n"
                         "#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n#EXTINF:1,\n1.ts\n"
                         "#EXT-X-KEY:METHOD=AES-128,URI=\"k\",IV=0x0102\n#EXTINF:1,\n2.ts\n"
                         "#EXT-X-ENDLIST\n",
                         kBase));
    ASSERT_EQ(pieces.size(), 2u);
    // Without an IV attribute the IV comes from the media sequence number. Trace: 258 is 0x0102,
    // so the last two bytes are 1 and 2, and the key name is resolved against the base.
    EXPECT_EQ(pieces[0].iv, HlsIvFromSequence(258));
    EXPECT_EQ(pieces[0].iv[14], 1);
    EXPECT_EQ(pieces[0].iv[15], 2);
    EXPECT_EQ(pieces[0].key.uri, "http://h/v/k");
    // The explicit IV of the second key is used instead of its sequence number 259.
    EXPECT_EQ(pieces[1].iv, ParseHlsIv("0x0102"));
}

TEST(HlsDownloadPlan, RefusesStreamsItCannotDownloadWhole) {
    struct Case {
        const char* playlist;
        const char* message;
    };
    // Each playlist is paired with text its error must contain: no end list means live, an end
    // list alone has no segments, and the rest name the unsupported method or key format.
    const Case cases[] = {
        {"#EXTM3U\n#EXTINF:1,\n1.ts\n", "live"},
        {"#EXTM3U\n#EXT-X-ENDLIST\n", "no segments"},
        {"#EXTM3U\n#EXTINF:1,\n1.ts\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"k\"\n#EXTINF:1,\n2.ts\n"
         "#EXT-X-ENDLIST\n",
         "SAMPLE-AES"},
        {"#EXTM3U\n#EXT-X-KEY:METHOD=AES-256,URI=\"k\"\n#EXTINF:1,\n1.ts\n#EXT-X-ENDLIST\n",
         "AES-256"},
        {"#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\",KEYFORMAT=\"com.x\"\n#EXTINF:1,\n1.ts\n"
         "#EXT-X-ENDLIST\n",
         "com.x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playlist);
        test::ExpectThrow<HlsError>([&] { PlanHlsPieces(ParseHlsPlaylist(c.playlist, kBase)); },
                                    c.message);
    }
}

TEST(HlsDecryptor, RefusesDataThatIsNotWholeBlocks) {
    const HlsAesBlock key{};
    // Both fifteen bytes and zero bytes fail, since neither is a whole number of 16-byte AES
    // blocks.
    EXPECT_THROW(DecryptHlsAes128(std::string(15, 'x'), key, key), HlsError);
    EXPECT_THROW(DecryptHlsAes128("", key, key), HlsError);
}

} // namespace
} // namespace vidmora
