/*
 * Builds every file of each HLS rendition in memory at construction and writes the playlists on
 * request. The constructor copies ffmpeg's TS, long and fMP4 segments into per-kind maps. It also
 * joins the TS segments into all.ts for the byte-range kinds and encrypts them for the two AES
 * kinds, next to a key.bin file. mediaPlaylist writes the header tags each kind needs, and
 * segmentLines adds the EXTINF lines and URIs, carrying fault parameters and the run in their
 * queries. file looks names up in the same maps, so the names written by segmentLines must match
 * the keys stored here. The object holds a reference to the MediaLibrary, which must outlive it.
 */
#include "HlsRenditions.h"

#include "AesCipher.h"

#include <cmath>
#include <cstdio>

namespace vidmora::demosite {

namespace {

// The 16-byte key both AES kinds encrypt with and serve as key.bin.
const AesBlock aesKey{'v', 'i', 'd', 'm', 'o', 'r', 'a', '-',
                      'd', 'e', 'm', 'o', '-', 'k', 'e', 'y'};
// The IV that AesExplicitIv both encrypts with and states in its EXT-X-KEY tag.
const AesBlock explicitIv{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                          0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

// Lowercase hex with a "0x" prefix and two digits per byte: {0x0a, 0xff} gives "0x0aff".
std::string hex(const AesBlock& block) {
    std::string text = "0x";
    char digits[3];
    for (unsigned char byte : block) {
        // A three-byte buffer holds the two digits and the terminator.
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// Six decimals: 1.0 seconds gives "#EXTINF:1.000000,".
std::string extinf(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "#EXTINF:%.6f,\n", seconds);
    return text;
}

// These kinds serve the unaltered TS segments under their own names; they differ only in what
// their playlists say.
const std::vector<HlsKind> plainTsKinds{
    HlsKind::Ts,           HlsKind::TsAbsolute,     HlsKind::Live,
    HlsKind::FlakySegment, HlsKind::FailingSegment, HlsKind::MasterAsMedia};

} // namespace

HlsRenditions::HlsRenditions(const MediaLibrary& media) : media_(media) {
    for (HlsKind kind : plainTsKinds) {
        for (const auto& segment : media.tsSegments()) {
            files_[kind][segment.name] = segment.data;
        }
    }
    for (const auto& segment : media.longSegments()) {
        files_[HlsKind::Long][segment.name] = segment.data;
    }
    files_[HlsKind::Fmp4]["init.mp4"] = media.fmp4Init();
    for (const auto& segment : media.fmp4Segments()) {
        files_[HlsKind::Fmp4][segment.name] = segment.data;
    }
    std::string all;
    for (const auto& segment : media.tsSegments()) {
        all += segment.data;
    }
    // Both byte-range kinds address every segment as a slice of this one file. The slices line up
    // with segmentLines' running offset because both walk the TS segments in the same order.
    files_[HlsKind::ByteRange]["all.ts"] = all;
    files_[HlsKind::WrongRange]["all.ts"] = all;
    const std::string key(aesKey.begin(), aesKey.end());
    const auto& ts = media.tsSegments();
    // AesSequenceIv segment i gets the IV for sequence firstAesSequence + i, matching the
    // EXT-X-MEDIA-SEQUENCE its playlist starts at; the third segment uses 9.
    for (size_t i = 0; i < ts.size(); ++i) {
        files_[HlsKind::AesExplicitIv][ts[i].name] =
            encryptAes128Cbc(ts[i].data, aesKey, explicitIv);
        files_[HlsKind::AesSequenceIv][ts[i].name] =
            encryptAes128Cbc(ts[i].data, aesKey, ivFromSequence(firstAesSequence + i));
    }
    files_[HlsKind::AesExplicitIv]["key.bin"] = key;
    files_[HlsKind::AesSequenceIv]["key.bin"] = key;
}

// Quality only changes the variant names: "480" gives media-480.m3u8, media-480-alt.m3u8 and
// media-480-low.m3u8.
std::string HlsRenditions::masterPlaylist(const std::string& quality) {
    return "#EXTM3U\n"
           "#EXT-X-VERSION:3\n"
           "#EXT-X-INDEPENDENT-SEGMENTS\n"
           "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=90000,RESOLUTION=320x240,URI=\"iframes.m3u8\"\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=400000,RESOLUTION=320x240\n"
           "media-" +
           quality +
           ".m3u8\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=900000,RESOLUTION=320x240\n"
           "media-" +
           quality +
           "-alt.m3u8\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=150000,RESOLUTION=320x240\n"
           "media-" +
           quality + "-low.m3u8\n";
}

std::string HlsRenditions::mediaPlaylist(HlsKind kind, const std::string& folderUrl,
                                         const std::string& run,
                                         const HlsPlaylistFaults& faults) const {
    // Answers a media playlist address with a master playlist naming "inner" variants.
    if (kind == HlsKind::MasterAsMedia) {
        return masterPlaylist("inner");
    }
    // Long and Fmp4 have their own segments; every other kind uses the TS ones.
    const auto& segments = kind == HlsKind::Long   ? media_.longSegments()
                           : kind == HlsKind::Fmp4 ? media_.fmp4Segments()
                                                   : media_.tsSegments();
    // TARGETDURATION is the ceiling of the longest segment, so 1.04 s gives 2.
    double longest = 0;
    for (const auto& segment : segments) {
        longest = std::max(longest, segment.seconds);
    }
    const bool byteRange = kind == HlsKind::ByteRange || kind == HlsKind::WrongRange;
    // 7 for Fmp4, 4 for the byte-range kinds, 3 otherwise.
    int version = kind == HlsKind::Fmp4 ? 7 : byteRange ? 4 : 3;
    std::string text =
        "#EXTM3U\n#EXT-X-VERSION:" + std::to_string(version) +
        "\n#EXT-X-TARGETDURATION:" + std::to_string(static_cast<int>(std::ceil(longest))) + "\n";
    int sequence = kind == HlsKind::AesSequenceIv ? firstAesSequence : 0;
    text += "#EXT-X-MEDIA-SEQUENCE:" + std::to_string(sequence) + "\n";
    // Live leaves out PLAYLIST-TYPE and ENDLIST, so its playlist stays open.
    if (kind != HlsKind::Live) {
        text += "#EXT-X-PLAYLIST-TYPE:VOD\n";
    }
    if (kind == HlsKind::Fmp4) {
        text += "#EXT-X-MAP:URI=\"init.mp4\"\n";
    }
    if (kind == HlsKind::AesExplicitIv) {
        text += "#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\",IV=" + hex(explicitIv) + "\n";
    }
    if (kind == HlsKind::AesSequenceIv) {
        // Unlike the explicit-IV key, this key URI is absolute, and no IV is stated, so the media
        // sequence number supplies it.
        text += "#EXT-X-KEY:METHOD=AES-128,URI=\"" + folderUrl + "key.bin\"\n";
    }
    text += segmentLines(kind, folderUrl, run, faults);
    if (kind != HlsKind::Live) {
        text += "#EXT-X-ENDLIST\n";
    }
    return text;
}

std::string HlsRenditions::segmentLines(HlsKind kind, const std::string& folderUrl,
                                        const std::string& run,
                                        const HlsPlaylistFaults& faults) const {
    // Must choose segments exactly as mediaPlaylist does, or its TARGETDURATION would not match
    // these EXTINF lines.
    const auto& segments = kind == HlsKind::Long   ? media_.longSegments()
                           : kind == HlsKind::Fmp4 ? media_.fmp4Segments()
                                                   : media_.tsSegments();
    std::string text;
    // Running byte position in all.ts.
    size_t offset = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const auto& segment = segments[i];
        text += extinf(segment.seconds);
        std::string query;
        if (kind == HlsKind::WrongRange) {
            // An empty answer becomes "other-bytes", which HlsRangeFaultNamed also reads as
            // OtherBytes.
            query += "answer=" + (faults.answer.empty() ? "other-bytes" : faults.answer) + "&";
        }
        // The default failSegment of -1 matches no position.
        if (static_cast<int>(i) == faults.failSegment && faults.failTimes > 0) {
            query += "fail=" + std::to_string(faults.failTimes) + "&";
        }
        // With failSegment 1, failTimes 2 and run "r", WrongRange segment 1 gets
        // "?answer=other-bytes&fail=2&run=r". FlakySegment gets "?run=r" even without faults.
        if (!query.empty() || kind == HlsKind::FlakySegment) {
            query = "?" + query + "run=" + run;
        }
        if (kind == HlsKind::ByteRange || kind == HlsKind::WrongRange) {
            // Even positions name their offset, odd ones continue after the previous range.
            text += "#EXT-X-BYTERANGE:" + std::to_string(segment.data.size());
            // Sizes 100, 200 and 300 give "100@0", "200" and "300@300".
            if (i % 2 == 0) {
                text += "@" + std::to_string(offset);
            }
            text += "\nall.ts" + query + "\n";
            offset += segment.data.size();
            continue;
        }
        // TsAbsolute prefixes the folder's full address; other kinds stay relative to the
        // playlist.
        if (kind == HlsKind::TsAbsolute) {
            text += folderUrl;
        }
        text += segment.name + query + "\n";
    }
    return text;
}

// Returns nullptr for an unknown kind or name. The pointer points into files_ and lives as long as
// this object.
const std::string* HlsRenditions::file(HlsKind kind, const std::string& name) const {
    auto rendition = files_.find(kind);
    if (rendition == files_.end()) {
        return nullptr;
    }
    auto found = rendition->second.find(name);
    return found == rendition->second.end() ? nullptr : &found->second;
}

} // namespace vidmora::demosite
