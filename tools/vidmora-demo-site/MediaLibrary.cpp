/*
 * Makes the test media with ffmpeg once per media version, in a shared cache folder, and loads it
 * into memory. The constructor takes a lock file and generates the folder unless its "complete"
 * marker exists. It then reads the clip in two containers and three segment sets, each listed by
 * ffmpeg's own index.m3u8. generate writes the marker last, so a folder left by an interrupted run
 * is wiped and rebuilt on the next start. Any unreadable file, failed ffmpeg run or empty playlist
 * throws runtime_error, so construction fails instead of loading partial media.
 */
#include "MediaLibrary.h"

#include "FileLock.h"
#include "ProgramRunner.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vidmora::demosite {

namespace fs = std::filesystem;

namespace {

// Bump when the recipe below changes: a new folder is generated next to the old one.
const char* const mediaVersion = "media-v1";

// Reads the whole file as bytes; throws when it cannot be opened.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A nonzero result from runProgram throws, naming the full command line.
void run(const std::vector<std::string>& argv) {
    if (runProgram(argv) != 0) {
        std::string line;
        for (const auto& arg : argv) {
            line += arg + " ";
        }
        throw std::runtime_error("media generation failed: " + line);
    }
}

// Quiet output; -y overwrites existing files without asking.
std::vector<std::string> ffmpegArgs(const fs::path& ffmpeg, std::vector<std::string> rest) {
    std::vector<std::string> argv{ffmpeg.string(), "-hide_banner", "-loglevel", "error", "-y"};
    argv.insert(argv.end(), rest.begin(), rest.end());
    return argv;
}

// HLS by stream copy from the clip, whose key frames fall on every second.
std::vector<std::string> hlsArgs(const fs::path& ffmpeg, const fs::path& clip, const fs::path& dir,
                                 const std::string& segmentExt, int loops) {
    std::vector<std::string> rest;
    // -stream_loop N plays the input N extra times, so 24 gives 25 passes of the 4 s clip.
    if (loops > 0) {
        rest = {"-stream_loop", std::to_string(loops)};
    }
    // One-second target segments; a list size of 0 keeps every segment in index.m3u8, which
    // loadSegments relies on.
    std::vector<std::string> tail{"-i",  clip.string(), "-c", "copy",           "-f",
                                  "hls", "-hls_time",   "1",  "-hls_list_size", "0"};
    rest.insert(rest.end(), tail.begin(), tail.end());
    // "m4s" switches to fMP4 segments with an init.mp4, which the constructor reads.
    if (segmentExt == "m4s") {
        rest.insert(rest.end(),
                    {"-hls_segment_type", "fmp4", "-hls_fmp4_init_filename", "init.mp4"});
    }
    // Names segments seg-0, seg-1 and so on; the playlist goes last as ffmpeg's output.
    rest.insert(rest.end(), {"-hls_segment_filename", (dir / ("seg-%d." + segmentExt)).string(),
                             (dir / "index.m3u8").string()});
    return ffmpegArgs(ffmpeg, rest);
}

void generate(const fs::path& dir, const fs::path& ffmpeg) {
    // Clears anything an earlier, unfinished run left behind.
    fs::remove_all(dir);
    for (const char* sub : {"ts", "fmp4", "long"}) {
        fs::create_directories(dir / sub);
    }
    const fs::path clip = dir / "clip.mp4";
    // A 25 fps source with a 25-frame GOP and no scene-cut key frames puts a key frame on every
    // second, which the one-second HLS cuts need.
    run(ffmpegArgs(ffmpeg, {"-f",
                            "lavfi",
                            "-i",
                            "testsrc=size=320x240:rate=25:duration=4",
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=frequency=440:sample_rate=44100:duration=4",
                            "-c:v",
                            "libx264",
                            "-preset",
                            "ultrafast",
                            "-pix_fmt",
                            "yuv420p",
                            "-g",
                            "25",
                            "-keyint_min",
                            "25",
                            "-sc_threshold",
                            "0",
                            "-c:a",
                            "aac",
                            "-b:a",
                            "64k",
                            "-shortest",
                            "-movflags",
                            "+faststart",
                            clip.string()}));
    // The FLV copy of the same streams, served by clip("flv").
    run(ffmpegArgs(ffmpeg,
                   {"-i", clip.string(), "-c", "copy", "-f", "flv", (dir / "clip.flv").string()}));
    run(hlsArgs(ffmpeg, clip, dir / "ts", "ts", 0));
    run(hlsArgs(ffmpeg, clip, dir / "fmp4", "m4s", 0));
    run(hlsArgs(ffmpeg, clip, dir / "long", "ts", 24));
    // Written only after every ffmpeg step succeeded, since its presence skips generation.
    std::ofstream(dir / "complete") << mediaVersion << "\n";
}

// Reads the segments ffmpeg listed in its own playlist, with their durations.
std::vector<Segment> loadSegments(const fs::path& dir) {
    std::istringstream playlist(readFile(dir / "index.m3u8"));
    std::vector<Segment> segments;
    double seconds = 0;
    for (std::string line; std::getline(playlist, line);) {
        // An EXTINF duration applies to the next URI line.
        if (line.rfind("#EXTINF:", 0) == 0) {
            seconds = std::stod(line.substr(8));
        } else if (!line.empty() && line[0] != '#') {
            segments.push_back({line, seconds, readFile(dir / line)});
        }
    }
    if (segments.empty()) {
        throw std::runtime_error("no segments in " + dir.string());
    }
    return segments;
}

} // namespace

MediaLibrary::MediaLibrary(const fs::path& cacheDir, const fs::path& ffmpeg) {
    fs::create_directories(cacheDir);
    const fs::path dir = cacheDir / mediaVersion;
    {
        FileLock lock(cacheDir / ".lock");
        if (!fs::exists(dir / "complete")) {
            generate(dir, ffmpeg);
        }
    }
    mp4_ = readFile(dir / "clip.mp4");
    flv_ = readFile(dir / "clip.flv");
    ts_ = loadSegments(dir / "ts");
    fmp4_ = loadSegments(dir / "fmp4");
    fmp4Init_ = readFile(dir / "fmp4" / "init.mp4");
    long_ = loadSegments(dir / "long");
}

// Any container other than "flv" gets the MP4.
const std::string& MediaLibrary::clip(const std::string& container) const {
    return container == "flv" ? flv_ : mp4_;
}

} // namespace vidmora::demosite
