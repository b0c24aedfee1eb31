#include "support/MediaTools.h"

#include "download/convert/ChildProcess.h"

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vidmora::test {

ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments) {
    ChildProcess child = ChildProcess::start(program, arguments);
    ProgramRun run;
    std::array<char, 4096> buffer{};
    for (;;) {
        const auto read = child.readError(buffer, std::chrono::milliseconds(1000));
        if (read.status == ChildProcess::ReadStatus::End) {
            break;
        }
        run.errorOutput.append(buffer.data(), read.size);
    }
    run.exitCode = child.wait();
    return run;
}

std::filesystem::path MediaTool(const std::string& name) {
    for (const char* folder : {"/usr/bin", "/usr/local/bin"}) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (std::filesystem::is_regular_file(candidate)) {
            return candidate;
        }
    }
    throw std::runtime_error(name + " is not installed");
}

void MakeClip(const std::filesystem::path& file, int seconds, int width, int height) {
    const std::string duration = std::to_string(seconds);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const ProgramRun run = RunProgram(
        MediaTool("ffmpeg"), {"-v", "error", "-nostdin", "-f", "lavfi", "-i",
                              "testsrc=size=" + size + ":rate=25:duration=" + duration, "-f",
                              "lavfi", "-i", "sine=duration=" + duration, "-c:v", "flv1", "-c:a",
                              "libmp3lame", "-f", "flv", "-y", file.string()});
    if (run.exitCode != 0) {
        throw std::runtime_error("ffmpeg could not make a clip: " + run.errorOutput);
    }
}

MediaInfo ProbeMedia(const std::filesystem::path& file) {
    std::filesystem::path report = file;
    report += ".probe";
    RunProgram(MediaTool("ffprobe"),
               {"-v", "error", "-show_entries", "format=format_name:stream=codec_type", "-of",
                "default=nw=1", "-o", report.string(), file.string()});
    MediaInfo info;
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("format_name=", 0) == 0) {
            info.formatName = line.substr(12);
        }
        if (line == "codec_type=video") {
            info.hasVideo = true;
        }
    }
    in.close();
    std::filesystem::remove(report);
    return info;
}

} // namespace vidmora::test
