// Times the whole finishing stage (zentrac and ffmpeg started, their error output read for
// the progress and the reason, the files renamed) for a one-minute clip against ffmpeg
// alone with the same command line, for the AVI, the iPod MP4 and the MP3 formats, and
// prints both times and the ratio stage / (ffmpeg + the stage's 500 ms settle time),
// whose target is at most 1.05.
//
// Usage: bench_finishing_stage [rounds]   (default 3; the best of each is compared)

#include "FfmpegArguments.h"
#include "download/FinishingStage.h"
#include "download/convert/ChildProcess.h"
#include "download/convert/ConverterCommand.h"
#include "download/convert/OutputFormat.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kSettleSeconds = 0.5;
const fs::path kFfmpeg = "/usr/bin/ffmpeg";

// Runs a program to its end, reading its error output as a caller must; its exit code.
int runToEnd(const fs::path& program, const std::vector<std::string>& arguments) {
    vidmora::ChildProcess child = vidmora::ChildProcess::start(program, arguments);
    std::array<char, 4096> buffer{};
    while (child.readError(buffer, std::chrono::milliseconds(1000)).status !=
           vidmora::ChildProcess::ReadStatus::End) {
    }
    return child.wait();
}

class NullSink : public vidmora::DownloadSink {
public:
    void post(vidmora::DownloadEvent) override {}
};

double seconds(Clock::duration elapsed) {
    return std::chrono::duration<double>(elapsed).count();
}

// ffmpeg alone, given what zentrac would give it for `format`.
double ffmpegAlone(std::int32_t format, const fs::path& clip, const fs::path& work) {
    fs::copy_file(clip, work / "abcdefgh.flv", fs::copy_options::overwrite_existing);
    const auto command = vidmora::BuildConverterCommand(format, kFfmpeg, work / "abcdefgh.flv", 0);
    const std::vector<std::string> arguments = zentrac::FfmpegArguments(command->arguments);
    const auto started = Clock::now();
    if (runToEnd(kFfmpeg, arguments) != 0) {
        throw std::runtime_error("ffmpeg failed");
    }
    const double elapsed = seconds(Clock::now() - started);
    fs::remove_all(work);
    fs::create_directories(work);
    return elapsed;
}

double finishingStage(std::int32_t format, const fs::path& clip, const fs::path& work) {
    fs::copy_file(clip, work / "abcdefgh.flv", fs::copy_options::overwrite_existing);
    vidmora::TItem item;
    item.thread_id = 1;
    item.format = format;
    item.title = "Clip";
    item.filename = "Clip";
    item.saveto = work.string();
    item.filenamet = "abcdefgh.flv";
    NullSink sink;
    std::stop_source stop;
    const auto started = Clock::now();
    const vidmora::FinishResult result = vidmora::RunFinishingStage(item, stop.get_token(), sink);
    const double elapsed = seconds(Clock::now() - started);
    if (result.outcome != vidmora::FinishResult::Outcome::Finished) {
        throw std::runtime_error("the finishing stage failed: " + result.message);
    }
    fs::remove_all(work);
    fs::create_directories(work);
    return elapsed;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path dir =
        fs::temp_directory_path() / ("bench_finishing_" + std::to_string(::getpid()));
    const fs::path work = dir / "work";
    fs::create_directories(work);
    const fs::path clip = dir / "clip.flv";
    try {
        if (runToEnd(kFfmpeg,
                     {"-nostdin", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=60",
                      "-f", "lavfi", "-i", "sine=duration=60", "-c:v", "flv1", "-q:v", "4", "-c:a",
                      "libmp3lame", "-f", "flv", "-y", clip.string()}) != 0) {
            throw std::runtime_error("ffmpeg could not make the clip");
        }
        std::printf("one-minute clip, 640x360, %d rounds, best of each\n", rounds);
        std::printf("%-32s %10s %10s %8s\n", "format", "ffmpeg s", "stage s", "ratio");
        for (const std::int32_t format : {1, 4, 9}) {
            double alone = 1e9;
            double stage = 1e9;
            for (int round = 0; round < rounds; ++round) {
                alone = std::min(alone, ffmpegAlone(format, clip, work));
                stage = std::min(stage, finishingStage(format, clip, work));
            }
            std::printf("%-32s %10.3f %10.3f %8.3f\n", vidmora::FindOutputFormat(format)->label,
                        alone, stage, stage / (alone + kSettleSeconds));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_finishing_stage: %s\n", error.what());
        fs::remove_all(dir);
        return 1;
    }
    fs::remove_all(dir);
    return 0;
}
