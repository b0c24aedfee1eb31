#include "download/convert/ConverterRunner.h"

#include "download/convert/ChildProcess.h"
#include "download/convert/ConverterErrorLines.h"
#include "download/convert/ConverterProgress.h"

#include <array>
#include <chrono>
#include <system_error>

namespace vidmora {
namespace {

constexpr std::size_t kChunkSize = 4096;
// How long one read may wait before the stop request is looked at again.
constexpr std::chrono::milliseconds kStopCheckInterval{100};

void postProgress(DownloadSink& sink, std::uint32_t key, std::string text) {
    DownloadEvent event;
    event.key = key;
    event.progressText = std::move(text);
    sink.post(std::move(event));
}

// ffmpeg writes its "Duration:" line in several pieces, so a read often ends inside a
// line. Each read is looked at together with the unfinished line that the previous
// one ended with: a marker cut by a read is then found the next time.
std::string withUnfinishedLine(std::string& unfinished, std::string_view chunk) {
    std::string text = unfinished + std::string(chunk);
    const std::size_t lastBreak = text.find_last_of("\r\n");
    unfinished = lastBreak == std::string::npos ? text : text.substr(lastBreak + 1);
    if (unfinished.size() > kChunkSize) {
        unfinished.clear(); // no line is that long: garbage
    }
    return text;
}

} // namespace

ConverterRun run_converter(const ConverterCommand& command, std::uint32_t key, std::stop_token stop,
                           DownloadSink& sink) {
    ConverterRun run;
    std::optional<ChildProcess> child;
    try {
        child.emplace(ChildProcess::start(command.program, command.arguments));
    } catch (const std::system_error& error) {
        run.error = error.code().message();
        return run;
    }

    ConverterProgress progress;
    ConverterErrorLines errors;
    std::string unfinished;
    std::string shown;
    std::array<char, kChunkSize> buffer{};
    run.outcome = ConverterRun::Outcome::Ended;
    for (;;) {
        if (stop.stop_requested()) {
            child->kill();
            postProgress(sink, key, "0%");
            run.outcome = ConverterRun::Outcome::Stopped;
            break;
        }
        const ChildProcess::ReadResult read = child->readError(buffer, kStopCheckInterval);
        if (read.status == ChildProcess::ReadStatus::End) {
            break;
        }
        if (read.status == ChildProcess::ReadStatus::Timeout) {
            continue;
        }
        const std::string_view chunk(buffer.data(), read.size);
        errors.feed(chunk);
        const std::optional<std::int64_t> percent =
            progress.feed(withUnfinishedLine(unfinished, chunk));
        if (percent && std::to_string(*percent) + "%" != shown) {
            shown = std::to_string(*percent) + "%";
            postProgress(sink, key, shown);
        }
    }
    run.exitCode = child->wait();
    errors.finish();
    run.reason = errors.reason();
    run.writeFailed = errors.writeFailed();
    return run;
}

} // namespace vidmora
