#include "download/KeptPart.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vidmora {

std::optional<PartialFile> KeptPart(const TItem& item) {
    if (item.size == kSizePlaylist || item.filenamet.empty()) {
        return std::nullopt;
    }
    std::error_code error;
    const auto path = std::filesystem::path(item.saveto) / item.filenamet;
    const auto size = std::filesystem::file_size(path, error);
    if (error || !std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    PartialFile kept;
    kept.held = static_cast<std::int64_t>(size);
    kept.total = item.partialTotal;
    kept.validator = item.partialValidator;
    const std::vector<ByteRange>& missing = item.partialMissing;
    if (missing.empty()) {
        return kept;
    }
    // The map holds only for a file that still reaches its last byte in place; otherwise
    // the bytes from the start up to the first gap are all that can be trusted.
    const std::int64_t total = item.partialTotal;
    std::int64_t from = 0;
    std::int64_t absent = 0;
    bool fits = total > 0;
    for (const ByteRange& range : missing) {
        fits = fits && range.begin >= from && range.begin < range.end && range.end <= total;
        from = range.end;
        absent += range.size();
    }
    const std::int64_t lastInPlace = missing.back().end == total ? missing.back().begin : total;
    if (fits && kept.held >= lastInPlace) {
        kept.missing = missing;
        kept.held = total - absent;
    } else {
        // Whatever the map's shape, no byte from its earliest gap on is trusted.
        for (const ByteRange& range : missing) {
            kept.held = std::min(kept.held, std::max<std::int64_t>(range.begin, 0));
        }
    }
    return kept;
}

} // namespace vidmora
