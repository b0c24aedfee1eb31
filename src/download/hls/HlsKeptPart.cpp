/*
 * Decides from an entry's saved record and its temporary file on disk whether the pieces an
 * earlier run wrote can be continued.
 */
#include "download/hls/HlsKeptPart.h"

#include <filesystem>
#include <system_error>

namespace vidmora {

std::optional<HlsHeld> HlsKeptPart(const TItem& item) {
    const HlsHeld& held = item.hlsHeld;
    if (item.size != kSizePlaylist || item.filenamet.empty() || held.digest.empty() ||
        held.pieces <= 0 || held.bytes < 0) {
        return std::nullopt;
    }
    std::error_code error;
    const auto path = std::filesystem::path(item.saveto) / item.filenamet;
    // The error_code overloads report failure through `error` instead of throwing, so a missing or
    // unreadable file just means nothing is kept.
    const auto size = std::filesystem::file_size(path, error);
    if (error || !std::filesystem::is_regular_file(path, error) ||
        size < static_cast<std::uintmax_t>(held.bytes)) {
        return std::nullopt;
    }
    return held;
}

} // namespace vidmora
