// vidmora-get: the command-line road of videos, from page link to file.
#include "BatchLinks.h"
#include "EnvironmentProxy.h"
#include "GetOptions.h"
#include "RunBatch.h"
#include "RunLink.h"
#include "StopSignal.h"
#include "text/ShowableText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The download is there, but not as asked: its conversion failed (the reason is printed).
constexpr int kExitNotConverted = 3;
// This follows the shell convention of 128 plus the signal number of SIGINT (2).
constexpr int kExitStopped = 130;

// The message is passed through ShowableText before printing, and the caller gets exit status 1.
int Fail(const std::string& message) {
    std::fprintf(stderr, "vidmora-get: %s\n", vidmora::ShowableText(message).c_str());
    return kExitFailed;
}

int ExitStatus(vidmora::get::LinkOutcome outcome) {
    using vidmora::get::LinkOutcome;
    switch (outcome) {
    case LinkOutcome::Done:
        return kExitDone;
    case LinkOutcome::NotConverted:
        return kExitNotConverted;
    case LinkOutcome::Stopped:
        return kExitStopped;
    // Failed leaves the switch and reaches the final return, which also covers any value outside
    // the enum.
    case LinkOutcome::Failed:
        break;
    }
    return kExitFailed;
}

// The links of the batch file (and the command line's link first, when there is one), with
// what was skipped said on stderr.
std::vector<std::string> BatchOf(const vidmora::get::GetOptions& options) {
    using namespace vidmora::get;
    // "-" reads the links from standard input, which is never closed here.
    const bool standardInput = options.batchFile == "-";
    std::FILE* input = standardInput ? stdin : std::fopen(options.batchFile.c_str(), "rb");
    if (input == nullptr) {
        // errno still holds fopen's reason at this point.
        throw std::runtime_error("cannot read " + options.batchFile + ": " + std::strerror(errno));
    }
    BatchLinks batch = ReadBatchLinks(input);
    if (!standardInput) {
        std::fclose(input);
    }
    const std::string name = standardInput ? "standard input" : options.batchFile;
    for (const std::string& skipped : batch.skipped) {
        std::fprintf(stderr, "vidmora-get: %s: %s\n", vidmora::ShowableText(name).c_str(),
                     skipped.c_str());
    }
    if (!options.link.empty()) {
        // The command-line link runs first and only once. Every copy is erased before it is
        // inserted, so a file of [a, b, a] with link a gives [a, b].
        std::erase(batch.links, options.link);
        batch.links.insert(batch.links.begin(), options.link);
    }
    if (batch.links.empty()) {
        // The list can be empty even after skipped lines were reported. The exception reaches main
        // and becomes exit status 1.
        throw std::runtime_error("no links in " + name);
    }
    return batch.links;
}

int Run(vidmora::get::GetOptions options) {
    using namespace vidmora::get;
    // The proxy settings are checked before any link runs, so a bad environment proxy fails the
    // whole command at once.
    if (options.client.proxy.fromEnvironment) {
        if (const std::string problem = EnvironmentProxyProblem(); !problem.empty()) {
            return Fail(problem);
        }
    }
    if (options.batchFile.empty()) {
        // Without a batch file, the single link's outcome maps straight to the exit status.
        return ExitStatus(RunLink(options));
    }
    const std::vector<std::string> links = BatchOf(options);
    // Bars redrawn in place would overwrite each other.
    options.plainProgress = options.jobs > 1;
    const BatchSummary summary = RunBatch(links, options);
    // The tally goes to stderr, so stdout holds only the paths of finished files.
    std::fprintf(stderr, "%s\n", summary.text().c_str());
    return summary.exitStatus();
}

} // namespace

int main(int argc, char** argv) {
    using namespace vidmora::get;
    GetOptions options;
    try {
        // argv[0] is left out; only the user's words are parsed.
        options = ParseGetOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "vidmora-get: %s\n\n%s", vidmora::ShowableText(error.what()).c_str(),
                     GetUsage().c_str());
        // A parse error prints the reason and the usage text, then exits with 2.
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(GetUsage().c_str(), stdout);
        return kExitDone;
    }
    // Signal handlers are installed only once parsing succeeded and no help was asked for.
    CatchStopSignals();
    try {
        return Run(std::move(options));
    } catch (const std::exception& error) {
        // Any exception escaping Run, such as an unreadable batch file, is printed and exits with
        // 1.
        return Fail(error.what());
    }
}
