/*
 * On Windows, ffmpeg is looked for only beside the running executable.
 */
#include "FfmpegLocation.h"

#include "download/convert/ExecutableDir.h"

namespace zentrac {

std::vector<std::filesystem::path> FfmpegCandidates() {
    return {vidmora::ExecutableDir() / "ffmpeg.exe"};
}

} // namespace zentrac
