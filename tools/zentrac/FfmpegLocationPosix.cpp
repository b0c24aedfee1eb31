/*
 * The POSIX candidates are two system folders, then the folder of the running executable.
 */
#include "FfmpegLocation.h"

#include "download/convert/ExecutableDir.h"

namespace zentrac {

std::vector<std::filesystem::path> FfmpegCandidates() {
    return {"/usr/bin/ffmpeg", "/usr/local/bin/ffmpeg", vidmora::ExecutableDir() / "ffmpeg"};
}

} // namespace zentrac
