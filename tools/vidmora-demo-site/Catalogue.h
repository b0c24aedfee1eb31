#pragma once

#include <string>
#include <vector>

namespace vidmora::demosite {

// Which kind of media address a video page leads to.
enum class Branch {
    Json, // "/video/get_media" answering a JSON array of files
    Hls,  // an HLS master playlist
};

// What the page itself gets wrong on purpose.
enum class PageFault {
    None,
    NoTitle,     // the page has no <title> element
    BadMediaJson // the media request answers text that is not JSON
};

// How the stream files of a JSON-branch video answer.
enum class StreamFault {
    None,        // the whole file, with Content-Length, Range and HEAD
    Chunked,     // chunked transfer, no Content-Length (HEAD has none either)
    Redirect,    // 302 twice (absolute, then relative Location) before the file
    NotFound,    // 404
    ServerError, // 500
    Truncated,   // Content-Length of the whole file, half the bytes, then close
    Stall,       // a quarter of the bytes, then silence until the client goes away
    Reset,       // half the bytes, then a TCP reset
    Big,         // the generated pattern stream (--big-bytes long), not the clip
    Network,     // 302 to the /fault file of `networkFaults`: a network that misbehaves
};

// The rendition behind an HLS-branch video's variant playlists.
enum class HlsKind {
    Ts,             // MPEG-TS segments, relative URIs
    TsAbsolute,     // MPEG-TS segments, absolute URIs
    Fmp4,           // fMP4 segments with EXT-X-MAP
    ByteRange,      // one file, EXT-X-BYTERANGE with and without offset (served with 206)
    WrongRange,     // as ByteRange, but the ranges are answered wrongly (HlsRangeFault)
    AesExplicitIv,  // AES-128 segments, EXT-X-KEY with IV=
    AesSequenceIv,  // AES-128 segments, IV from the media sequence (starts at 7), absolute key URI
    Live,           // no EXT-X-ENDLIST
    FlakySegment,   // segment 1 answers 500 twice per playlist fetch, then the data
    FailingSegment, // segment 2 always answers 500
    MasterAsMedia,  // the variant playlist is itself a master playlist
    Long,           // 100 segments of 1 s (benchmarks)
};

// One video of the site. Pages live at /vidmora.com/view_video.php?viewkey=<key>.
struct Video {
    std::string key{};
    Branch branch = Branch::Json;
    std::string title{};                      // raw text between <title> and </title>
    std::vector<std::string> pageQualities{}; // "quality" markers of mediaDefinitions, page order
    std::vector<std::string> fileQualities{}; // JSON branch: the get_media array, in its order
    bool numericQuality = false;              // JSON branch: "quality":480 instead of "480"
    std::string container = "mp4";            // JSON branch stream files: "mp4" or "flv"
    StreamFault streamFault = StreamFault::None;
    std::string faultQuality{};  // only this quality's file has the fault; empty: every file
    std::string networkFaults{}; // StreamFault::Network: the query of the /fault file
    HlsKind hls = HlsKind::Ts;
    PageFault pageFault = PageFault::None;
    std::string views = "12,345";
    std::string about{}; // what the video exercises (shown on the listing page)
};

// The whole catalogue, in listing order.
const std::vector<Video>& catalogue();
// The video with this key, or nullptr.
const Video* findVideo(const std::string& key);

} // namespace vidmora::demosite
