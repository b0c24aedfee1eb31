// The HLS media playlist reader: the address before the first NUL, the playlist after it.
#include "FuzzInput.h"
#include "download/hls/HlsError.h"
#include "download/hls/HlsPlaylist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [address, playlist] = SplitFuzzInput(data, size);
    try {
        vidmora::ParseHlsPlaylist(playlist, address.empty() ? "https://h/p/list.m3u8" : address);
    } catch (const vidmora::HlsError&) {
        // Malformed playlists are refused with a message.
    }
    return 0;
}
