#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vidmora::test {

// What a program left behind when it ended.
struct ProgramRun {
    int exitCode = 0;
    std::string errorOutput;
};

// Runs a program (empty environment, no shell) to its end and keeps its error output.
ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments);

// The system's ffmpeg or ffprobe ("ffmpeg", "ffprobe"), found without a search path.
std::filesystem::path MediaTool(const std::string& name);

// Writes an FLV clip as a download would be: a test pattern of `width`x`height` at
// 25 frames a second with a tone, `seconds` long.
void MakeClip(const std::filesystem::path& file, int seconds, int width = 160, int height = 120);

// What ffprobe says about a file: its container's format name ("avi", "mpeg", "asf",
// empty when it cannot read it), the brand of an ISO media file ("isom", "qt", "3gp4"),
// its length, and its streams' codecs (empty when there is no such stream).
struct MediaInfo {
    std::string formatName;
    std::string brand;
    double seconds = 0;
    bool hasVideo = false;
    std::string videoCodec;
    std::string audioCodec;
    int width = 0;
    int height = 0;
};
MediaInfo ProbeMedia(const std::filesystem::path& file);

} // namespace vidmora::test
