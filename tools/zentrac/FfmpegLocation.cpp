/*
 * Picks the first ffmpeg candidate that is a regular file, in the order FfmpegCandidates gives.
 */
#include "FfmpegLocation.h"

namespace zentrac {

std::optional<std::filesystem::path> FindFfmpeg() {
    for (const std::filesystem::path& candidate : FfmpegCandidates()) {
        std::error_code ec;
        // With an error_code, a candidate that cannot be inspected counts as missing instead of
        // throwing.
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace zentrac
