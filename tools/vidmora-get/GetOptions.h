#pragma once

#include "download/RetryPolicy.h"
#include "net/HttpClientSettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vidmora::get {

// What the command line asks for.
struct GetOptions {
    std::string link;
    std::filesystem::path saveTo; // empty: the documents folder
    int format = 0;               // the Save As index, 0 to 10
    bool hq = false;              // download the high-quality stream when the page has one
    // The proxy (--proxy, else the environment's), the trust anchors (--ca-file), the stall
    // limit and the speed limit (--limit-rate, one for all downloads of the run).
    HttpClientSettings client;
    int connections = 4; // --connections N: for one large file, 1 to 16
    // -a FILE: the links to fetch, one a line ("-": standard input); empty: `link` alone.
    std::string batchFile;
    int jobs = 1; // --jobs N: links of the batch fetched at once, 1 to 16
    // Progress as plain lines, also on a terminal: several downloads share stderr.
    bool plainProgress = false;
    // Hidden, for tests and diagnosis: download this stream address directly, without
    // link intake or page grab; `link` then only names the file.
    std::string streamUrl;
    // Hidden, for tests: --first-retry-pause-ms N shortens the pauses between attempts.
    RetryPolicy retry;
    // --no-continue: an earlier run's kept part of the same file is deleted, not continued.
    bool noContinue = false;
    bool help = false;
};

// Reads the arguments after the program name. Throws std::invalid_argument with a
// message for the user when they do not fit the usage.
GetOptions ParseGetOptions(const std::vector<std::string>& arguments);

// The usage text, ending with a line break.
std::string GetUsage();

} // namespace vidmora::get
