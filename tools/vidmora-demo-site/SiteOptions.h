#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vidmora::demosite {

// The command line of vidmora-demo-site.
struct SiteOptions {
    int port = 0;      // --port N: HTTP port, 0 = any free one
    int httpsPort = 0; // --https-port N: HTTPS port (with --cert and --key), 0 = any free one
    std::filesystem::path certFile; // --cert FILE (PEM)
    std::filesystem::path keyFile;  // --key FILE (PEM)
    int delayMs = 0;                // --delay-ms N: added to every request
    std::filesystem::path mediaDir; // --media-dir DIR: cache of the generated clips
    std::filesystem::path ffmpeg = "/usr/bin/ffmpeg"; // --ffmpeg PATH
    std::uint64_t bigBytes = 1ull << 30;              // --big-bytes N: length of the big stream
    int stallMs = 120000;                             // --stall-ms N: longest stall
    bool verbose = false;                             // --verbose: one line per request on stderr

    bool https() const { return !certFile.empty() && !keyFile.empty(); }
};

// Reads the arguments after the program name; throws std::invalid_argument with a
// message on a bad one.
SiteOptions parseSiteOptions(const std::vector<std::string>& args);

extern const char* const siteUsage;

} // namespace vidmora::demosite
