#include "FfmpegLocation.h"

#include "download/convert/ExecutableDir.h"

namespace zentrac {

std::vector<std::filesystem::path> FfmpegCandidates() {
#ifdef _WIN32
    return {vidmora::ExecutableDir() / "ffmpeg.exe"};
#else
    return {"/usr/bin/ffmpeg", "/usr/local/bin/ffmpeg", vidmora::ExecutableDir() / "ffmpeg"};
#endif
}

std::optional<std::filesystem::path> FindFfmpeg() {
    for (const std::filesystem::path& candidate : FfmpegCandidates()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace zentrac
