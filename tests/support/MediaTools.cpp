/*
 * Runs the system's ffmpeg and ffprobe through ChildProcess for tests. RunProgram collects a
 * program's error output until it ends and then takes its exit code; every other function here
 * runs its tool through it. MakeClip builds an FLV clip from generated sources, and ProbeMedia has
 * ffprobe write a compact report into a file next to the media, parses that report into a
 * MediaInfo and then deletes it.
 */
#include "support/MediaTools.h"

#include "download/convert/ChildProcess.h"

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace vidmora::test {

ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments) {
    ChildProcess child = ChildProcess::start(program, arguments);
    ProgramRun run;
    std::array<char, 4096> buffer{};
    // Only End stops the loop; any other status appends read.size bytes, which may be none, and
    // reads again.
    for (;;) {
        const auto read = child.readError(buffer, std::chrono::milliseconds(1000));
        if (read.status == ChildProcess::ReadStatus::End) {
            break;
        }
        run.errorOutput.append(buffer.data(), read.size);
    }
    // The exit code is taken only after the error output has ended.
    run.exitCode = child.wait();
    return run;
}

std::filesystem::path MediaTool(const std::string& name) {
    // /usr/bin is searched first, so its copy wins when both folders hold the tool.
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
    // Two generated inputs, a test pattern and a sine tone, each `seconds` long, are encoded as
    // FLV1 video and MP3 audio in FLV; -y overwrites an existing file. For 4 seconds at 160x120
    // the video source is "testsrc=size=160x120:rate=25:duration=4".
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
    // The exit code is ignored: for a file ffprobe cannot read, the report is missing or holds no
    // usable lines, and the fields keep their defaults, with formatName empty.
    RunProgram(MediaTool("ffprobe"),
               {"-v", "error", "-show_entries",
                "format=format_name,duration:format_tags=major_brand:stream=codec_type,codec_name,"
                "width,height",
                "-of", "compact", "-o", report.string(), file.string()});
    MediaInfo info;
    std::ifstream in(report);
    // One line a section: "stream|codec_name=h263|codec_type=video|width=176|height=144",
    // "format|format_name=mov,mp4,m4a,3gp,3g2,mj2|duration=4.0|tag:major_brand=3gp4".
    for (std::string line; std::getline(in, line);) {
        std::map<std::string, std::string> fields;
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part, '|');) {
            const std::size_t equals = part.find('=');
            if (equals != std::string::npos) {
                // Each part is split at its first '=', so a value may contain '='. The leading
                // "format" or "stream" part has no '=' and is skipped.
                fields[part.substr(0, equals)] = part.substr(equals + 1);
            }
        }
        if (line.rfind("format|", 0) == 0) {
            info.formatName = fields["format_name"];
            // Other containers may carry a copied brand as a mere tag.
            if (info.formatName.rfind("mov,", 0) == 0) {
                info.brand = fields["tag:major_brand"];
                // Trailing spaces are cut, so "isom  " becomes "isom". A brand of only spaces
                // gives npos + 1 = 0 and is erased whole.
                info.brand.erase(info.brand.find_last_not_of(' ') + 1);
            }
            const std::string duration = fields["duration"];
            // A missing or "N/A" duration counts as zero seconds.
            info.seconds = duration.empty() || duration == "N/A" ? 0 : std::stod(duration);
        } else if (fields["codec_type"] == "video" && !info.hasVideo) {
            // Only the first video stream is kept; later video streams are ignored.
            info.hasVideo = true;
            info.videoCodec = fields["codec_name"];
            info.width = fields["width"].empty() ? 0 : std::stoi(fields["width"]);
            info.height = fields["height"].empty() ? 0 : std::stoi(fields["height"]);
        } else if (fields["codec_type"] == "audio" && info.audioCodec.empty()) {
            // Takes the first audio stream that names a codec.
            info.audioCodec = fields["codec_name"];
        }
    }
    in.close();
    // The report is removed after reading so that it does not stay next to the probed file.
    std::filesystem::remove(report);
    return info;
}

} // namespace vidmora::test
