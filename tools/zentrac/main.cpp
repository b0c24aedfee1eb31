// zentrac: the converter front. Takes ffmpeg-style command lines (those of the
// finishing stage included, with their old "-sameq"), runs the system's ffmpeg with
// them, passes ffmpeg's error output through and ends with ffmpeg's exit code.

#include "FfmpegArguments.h"
#include "FfmpegLocation.h"
#include "RunFfmpeg.h"
#include "download/convert/ProgramArguments.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = vidmora::ProgramArguments(argc, argv);
    const auto ffmpeg = zentrac::FindFfmpeg();
    if (!ffmpeg) {
        std::string places;
        for (const auto& candidate : zentrac::FfmpegCandidates()) {
            places += " " + candidate.string();
        }
        std::fprintf(stderr, "zentrac: ffmpeg was not found (looked at%s)\n", places.c_str());
        return 127;
    }
    return zentrac::RunFfmpeg(*ffmpeg, zentrac::FfmpegArguments(arguments));
}
