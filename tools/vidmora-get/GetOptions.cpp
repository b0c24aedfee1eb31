/*
 * Turns the argument list into GetOptions in one left-to-right pass: each option sets a flag or
 * takes the next argument through a checked parser, and every refusal is a std::invalid_argument
 * naming the option and the wrong value. The parsers cap the number of digits before std::stoi or
 * std::stoll, so the number is in range and only the bounds check decides. After the pass a
 * missing link is refused unless help was asked for, and the environment's proxy is chosen when
 * --proxy was not given.
 */
#include "GetOptions.h"

#include "FormatUsage.h"
#include "download/convert/OutputFormat.h"
#include "net/ProxyUrl.h"

#include <chrono>
#include <memory>
#include <stdexcept>

namespace vidmora::get {

namespace {

// The highest Save As index, one less than the number of output formats.
constexpr int kLastFormat = static_cast<int>(kOutputFormatCount) - 1;
constexpr int kLongestStallTimeout = 3600;
constexpr int kMostConnections = 16;
constexpr int kMostJobs = 16;
constexpr std::int64_t kKiB = 1024;
// Below a KiB a second one read would keep a connection waiting for longer than the stall
// limit; above 16 GiB a second is no limit any line can reach.
constexpr std::int64_t kSlowestRate = kKiB;
constexpr std::int64_t kFastestRate = 16 * kKiB * kKiB * kKiB;

// At most two digits, so "007" is refused while "07" reads as 7; anything above kLastFormat gets
// the same message.
int ParseFormat(const std::string& text) {
    const std::string wrong = "--format takes a number from 0 to " + std::to_string(kLastFormat) +
                              ", not \"" + text + "\"";
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument(wrong);
    }
    int format = std::stoi(text);
    if (format > kLastFormat) {
        throw std::invalid_argument(wrong);
    }
    return format;
}

// Seconds from 1 to an hour: a limit of 0 would mean none, which a dead server turns into a
// download that never ends.
std::chrono::seconds ParseStallTimeout(const std::string& text) {
    const std::string wrong = "--stall-timeout takes a number of seconds from 1 to " +
                              std::to_string(kLongestStallTimeout) + ", not \"" + text + "\"";
    // Four digits let 3600 through and keep stoi in range; the range check then refuses 0 and,
    // say, 9999.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument(wrong);
    }
    const int seconds = std::stoi(text);
    if (seconds < 1 || seconds > kLongestStallTimeout) {
        throw std::invalid_argument(wrong);
    }
    return std::chrono::seconds(seconds);
}

int ParseConnections(const std::string& text) {
    const std::string wrong = "--connections takes a number from 1 to " +
                              std::to_string(kMostConnections) + ", not \"" + text + "\"";
    // Two digits are enough for the cap of 16; "0" and "17" pass the digit test and fail the range
    // check.
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument(wrong);
    }
    const int connections = std::stoi(text);
    if (connections < 1 || connections > kMostConnections) {
        throw std::invalid_argument(wrong);
    }
    return connections;
}

int ParseJobs(const std::string& text) {
    const std::string wrong =
        "--jobs takes a number from 1 to " + std::to_string(kMostJobs) + ", not \"" + text + "\"";
    // The same checks as --connections, against kMostJobs.
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument(wrong);
    }
    const int jobs = std::stoi(text);
    if (jobs < 1 || jobs > kMostJobs) {
        throw std::invalid_argument(wrong);
    }
    return jobs;
}

// Bytes a second, with K or M for 1024 or 1024 * 1024 (as aria2 and wget read them).
std::int64_t ParseLimitRate(const std::string& text) {
    const std::string wrong =
        "--limit-rate takes bytes per second from 1K to 16384M (a whole number, K for 1024, "
        "M for 1048576), not \"" +
        text + "\"";
    std::string digits = text;
    std::int64_t unit = 1;
    // The suffix is read in either case and taken off before the digit test: "512k" gives 512 *
    // 1024 = 524288.
    if (!digits.empty() && (digits.back() == 'K' || digits.back() == 'k')) {
        unit = kKiB;
        digits.pop_back();
    } else if (!digits.empty() && (digits.back() == 'M' || digits.back() == 'm')) {
        unit = kKiB * kKiB;
        digits.pop_back();
    }
    // Twelve digits times 1048576 stay below the int64 limit, so the product on the next line
    // cannot overflow before the range check.
    if (digits.empty() || digits.size() > 12 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument(wrong);
    }
    const std::int64_t rate = std::stoll(digits) * unit;
    // Both bounds are inclusive: "1K" is 1024 and passes while "1023" fails; "16384M" is
    // 17179869184, exactly kFastestRate, and passes.
    if (rate < kSlowestRate || rate > kFastestRate) {
        throw std::invalid_argument(wrong);
    }
    return rate;
}

// A proxy address that cannot work is refused here, before any request.
ProxySettings ParseProxy(const std::string& text) {
    // The same ProxyUrlProblem check that EnvironmentProxyProblem applies, so both refuse the same
    // addresses.
    if (const std::string problem = ProxyUrlProblem(text); !problem.empty()) {
        throw std::invalid_argument("--proxy: " + problem);
    }
    // An accepted address switches the proxy on, so the end of ParseGetOptions leaves the
    // environment out.
    ProxySettings proxy;
    proxy.enabled = true;
    proxy.url = text;
    return proxy;
}

} // namespace

// The --format lines come from FormatUsage, so the usage follows the table of output formats.
std::string GetUsage() {
    return "Usage: vidmora-get [--save-to DIR] [--format INDEX] [--hq] [--ca-file FILE]\n"
           "                   [--stall-timeout SECONDS] [--connections N]\n"
           "                   [--limit-rate RATE] [--proxy URL]\n"
           "                   [-a FILE] [--jobs N] [--no-continue] [LINK]\n"
           "\n"
           "Downloads the video of a primary-site page, of a direct link to a media file\n"
           "or HLS playlist, or of another web page that names its video in standard\n"
           "metadata, into DIR (default: the documents folder) and prints the path of the\n"
           "final file.\n"
           "\n"
           "  --save-to DIR   folder for the video; created when missing\n" +
           FormatUsage() +
           "  --hq            download the high-quality stream when the page has one\n"
           "  --ca-file FILE  also trust the certificate authorities in FILE (PEM)\n"
           "  --stall-timeout SECONDS\n"
           "                  give up on a connection that sends nothing for SECONDS\n"
           "                  (1 to 3600, default 30)\n"
           "  --connections N fetch a large file over up to N connections (1 to 16,\n"
           "                  default 4; 1: a single stream)\n"
           "  --limit-rate RATE\n"
           "                  take at most RATE bytes a second for the whole run, K or M\n"
           "                  for 1024 or 1048576 (1K to 16384M; default: no limit)\n"
           "  --proxy URL     go through the proxy URL: http://, https:// or socks5://,\n"
           "                  then [USER:PASSWORD@]HOST[:PORT] (default: http_proxy,\n"
           "                  https_proxy, all_proxy and no_proxy from the environment)\n"
           "  -a, --batch-file FILE\n"
           "                  download each link of FILE, one a line (- reads standard\n"
           "                  input; blank lines and lines starting with # are skipped)\n"
           "                  and end with a summary; the exit status is the worst one\n"
           "  --jobs N        with -a, download up to N links at once (1 to 16, default 1)\n"
           "  --no-continue   delete what an earlier run of the same link kept in DIR and\n"
           "                  start afresh (default: continue it)\n";
}

GetOptions ParseGetOptions(const std::vector<std::string>& arguments) {
    GetOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Each call consumes the next argument by advancing i, so the loop skips it; an option in
        // last place has no value and is refused.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                throw std::invalid_argument(argument + " needs a value");
            }
            return arguments[++i];
        };
        // Options are matched exactly; a repeated option overwrites the earlier value.
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--save-to") {
            options.saveTo = value();
        } else if (argument == "--format") {
            options.format = ParseFormat(value());
        } else if (argument == "--hq") {
            options.hq = true;
        } else if (argument == "--ca-file") {
            options.client.caFile = value();
        } else if (argument == "--stall-timeout") {
            options.client.stallTimeout = ParseStallTimeout(value());
        } else if (argument == "--first-retry-pause-ms") {
            // The longest pause follows as eight times the first: 50 gives pauses from 50 ms up to
            // 400 ms.
            options.retry.firstPause = std::chrono::milliseconds(std::stoi(value()));
            options.retry.longestPause = options.retry.firstPause * 8;
        } else if (argument == "--connections") {
            options.connections = ParseConnections(value());
        } else if (argument == "--limit-rate") {
            // One limiter is made and held through a shared_ptr, so every copy of the settings
            // draws on the same rate.
            options.client.bandwidth = std::make_shared<BandwidthLimiter>(ParseLimitRate(value()));
        } else if (argument == "--proxy") {
            options.client.proxy = ParseProxy(value());
        } else if (argument == "-a" || argument == "--batch-file") {
            options.batchFile = value();
        } else if (argument == "--jobs") {
            options.jobs = ParseJobs(value());
        } else if (argument == "--no-continue") {
            options.noContinue = true;
        } else if (argument == "--stream-url") {
            options.streamUrl = value();
        } else if (argument.size() > 1 && argument[0] == '-' && argument != "-") {
            throw std::invalid_argument("unknown option " + argument);
        } else if (!options.link.empty()) {
            throw std::invalid_argument("only one link, please");
        } else {
            options.link = argument;
        }
    }
    // --help alone is enough; otherwise a link, a stream address or a batch file must be given.
    if (!options.help && options.link.empty() && options.streamUrl.empty() &&
        options.batchFile.empty()) {
        throw std::invalid_argument("no link given");
    }
    // Without --proxy the environment's proxy variables hold, as for other tools.
    if (!options.client.proxy.enabled) {
        options.client.proxy.fromEnvironment = true;
    }
    return options;
}

} // namespace vidmora::get
