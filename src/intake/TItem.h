#pragma once

#include "intake/ByteRange.h"
#include "intake/HlsHeld.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vidmora {

// One stream format of a multi-format page; carried by the entry, unused here.
struct Tfmt_stream {
    std::int32_t itag = 0;
    std::int32_t q = 0;
    std::string video;
    std::string audio;
    std::int32_t dash = 0;
    std::uint32_t s = 0;
    std::uint32_t sa = 0;
};

// Entry status values; no other value is ever assigned.
enum TItemStatus : std::int32_t {
    kStatusNew = 0,         // created by Add, page not yet grabbed
    kStatusReady = 1,       // grabbed and waiting, stopped, or failed
    kStatusDownloading = 2, // a worker runs for it
    kStatusDone = 4,        // downloaded (and converted when asked)
};

// Size markers of `size` and `size_hq`.
constexpr std::int64_t kSizeUnknown = -1;  // the server sent no length ("chunked")
constexpr std::int64_t kSizePlaylist = -2; // an HLS media playlist, fetched segment by segment

// One download entry. The fields keep the record's order; the references to window
// controls that the record once carried have no meaning in the core and are left out.
// A worker owns a private copy; the list that the user sees is the UI thread's alone.
struct TItem {
    std::int32_t enabled = 0;
    std::int32_t id = 0;
    // The key of the entry's current download run: unique for the whole process and
    // never reused, so events of an ended or replaced run cannot reach another entry.
    std::uint32_t thread_id = 0;
    std::string link;
    std::string url;
    std::string url_hq;
    std::string url_a;
    std::string filename;
    std::int32_t server = 0;
    std::string title;
    std::string Length;
    std::string views;
    std::string favorited;
    std::int64_t size = 0;
    std::int64_t size_hq = 0;
    std::int64_t size_a = 0;
    std::int32_t format = 0;
    std::string saveto;
    std::int32_t status = kStatusNew;
    std::string rtmp_host;
    std::string rtmp_app;
    std::string rtmp_file;
    std::string rtmp_link;
    std::string rtmp_host_hq;
    std::string rtmp_app_hq;
    std::string rtmp_file_hq;
    bool rtmp_mp4_hq = false;
    bool rtmp_mp4 = false;
    std::string rtmp_player;
    std::string rtmp_addon;
    bool encrypted = false;
    std::array<std::uint8_t, 35> swfHash{};
    std::uint32_t swfsize = 0;
    // Cookies to send with the download, one line each in the Netscape cookie-file
    // format; empty when the entry has no cookie store.
    std::vector<std::string> idcookiemanager;
    std::vector<Tfmt_stream> youtube_array;
    std::string filenamet;
    // What the server said about `filenamet` while it was fetched: the full size (-1: not
    // known) and its ETag or Last-Modified date, so that a later run continues the file
    // instead of starting again.
    std::int64_t partialTotal = -1;
    std::string partialValidator;
    // When `filenamet` was fetched over several connections and the run ended early: the
    // byte ranges of the file still missing, in order; every other byte below partialTotal
    // is in place. Empty: the file holds its bytes from the start up to its size.
    std::vector<ByteRange> partialMissing;
    // When `filenamet` holds part of an HLS stream: the whole pieces in it and the digest of
    // the playlist they came from, so that a later run continues after them.
    HlsHeld hlsHeld;
    // The message of the last failure of this entry, empty when none; shown as the
    // row's tool tip and in the Info window.
    std::string error;
    // The run's transfer is whole and the converter works on it; cleared when the run ends.
    bool converting = false;
};

} // namespace vidmora
