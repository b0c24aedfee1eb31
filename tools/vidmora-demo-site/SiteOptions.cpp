/*
 * Turns the command-line arguments into SiteOptions, starting from the struct's defaults and a
 * media directory under the cache or temp directory. Every option but --verbose takes the next
 * argument as its value, and numbers are checked for form and range.
 */
#include "SiteOptions.h"

#include <cstdlib>
#include <stdexcept>

namespace vidmora::demosite {

const char* const siteUsage =
    "usage: vidmora-demo-site [--port N] [--cert FILE --key FILE [--https-port N]]\n"
    "                         [--delay-ms N] [--media-dir DIR] [--ffmpeg PATH]\n"
    "                         [--big-bytes N] [--stall-ms N] [--verbose]\n";

namespace {

// Parses a whole decimal number no larger than `max`, or throws. Empty text, a leading '-',
// trailing characters ("12ms": used is 2, not 4), overflow (stoull throws, so used becomes 0) and
// values over max, such as "--port 70000", are all rejected.
std::uint64_t number(const std::string& option, const std::string& text, std::uint64_t max) {
    size_t used = 0;
    unsigned long long value = 0;
    try {
        value = std::stoull(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty() || text[0] == '-' || value > max) {
        throw std::invalid_argument("bad value for " + option + ": " + text);
    }
    return value;
}

std::filesystem::path defaultMediaDir() {
    // XDG_CACHE_HOME counts only when set and non-empty; otherwise the system temp directory is
    // used.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) {
        return std::filesystem::path(cache) / "vidmora-demo-media";
    }
    return std::filesystem::temp_directory_path() / "vidmora-demo-media";
}

} // namespace

SiteOptions parseSiteOptions(const std::vector<std::string>& args) {
    SiteOptions options;
    options.mediaDir = defaultMediaDir();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--verbose") {
            options.verbose = true;
            continue;
        }
        // Any option other than --verbose in last place has no value, so it is rejected here
        // whether it is known or not.
        if (i + 1 >= args.size()) {
            throw std::invalid_argument("unknown option or missing value: " + option);
        }
        // The value is consumed even for an unknown option, which is then rejected below; a
        // repeated option keeps its last value.
        const std::string& value = args[++i];
        if (option == "--port") {
            options.port = static_cast<int>(number(option, value, 65535));
        } else if (option == "--https-port") {
            options.httpsPort = static_cast<int>(number(option, value, 65535));
        } else if (option == "--cert") {
            options.certFile = value;
        } else if (option == "--key") {
            options.keyFile = value;
        } else if (option == "--delay-ms") {
            options.delayMs = static_cast<int>(number(option, value, 3600000));
        } else if (option == "--media-dir") {
            options.mediaDir = value;
        } else if (option == "--ffmpeg") {
            options.ffmpeg = value;
        } else if (option == "--big-bytes") {
            // The big stream may be up to 2^40 bytes.
            options.bigBytes = number(option, value, 1ull << 40);
        } else if (option == "--stall-ms") {
            options.stallMs = static_cast<int>(number(option, value, 3600000));
        } else {
            throw std::invalid_argument("unknown option: " + option);
        }
    }
    // A certificate without a key, or the reverse, is an error; --https-port alone is accepted.
    if (options.certFile.empty() != options.keyFile.empty()) {
        throw std::invalid_argument("--cert and --key go together");
    }
    return options;
}

} // namespace vidmora::demosite
