#include "download/FinishingStage.h"

#include "download/DownloadContainer.h"
#include "download/EntryReporter.h"
#include "download/RenameNoReplace.h"
#include "download/SleepUnlessStopped.h"
#include "download/TempFile.h"
#include "download/convert/ConverterRunner.h"
#include "download/convert/OutputFormat.h"
#include "intake/SafeFileName.h"
#include "text/RandomString.h"
#include "text/ShowableText.h"

#include <chrono>
#include <optional>
#include <string>

namespace vidmora {
namespace {

// Gives the converter's files time to be released before they are renamed.
constexpr std::chrono::milliseconds kSettleTime{500};
// Random variants tried before giving up on a free name (there are 70 304 of them).
constexpr int kNameAttempts = 20;

std::filesystem::path fromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string toUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// B, the name of the finished files without extension. It comes from the title, so that
// a run after one that extended `filename` starts from the same name again.
std::string baseName(const TItem& item) {
    return item.title.empty() ? item.filename : SafeFileName(item.title);
}

class Finisher {
public:
    Finisher(TItem& item, std::stop_token stop, DownloadSink& sink,
             const std::filesystem::path& converter)
        : item_(item), stop_(std::move(stop)), reporter_(item, sink), sink_(sink),
          converter_(converter), converterName_(toUtf8(converter.filename())),
          folder_(fromUtf8(item.saveto)), download_(folder_ / fromUtf8(item.filenamet)),
          base_(baseName(item)) {}

    FinishResult run() {
        if (stop_.stop_requested()) {
            return {FinishResult::Outcome::Stopped, {}};
        }
        std::error_code ec;
        if (!std::filesystem::exists(download_, ec)) {
            return fail("The downloaded file " + item_.filenamet + " is missing.");
        }
        if (!HasConversion(item_.format)) {
            // Kept as it came, it is named for what it is; a download that is converted
            // keeps the name it has always had beside its conversion.
            downloadExtension_ = DownloadContainerExtension(download_);
            if (SleepUnlessStopped(kSettleTime, stop_)) {
                return {FinishResult::Outcome::Stopped, {}};
            }
            placeDownload();
            setFilename(*downloadName_);
            return {};
        }
        if (!std::filesystem::is_regular_file(converter_, ec)) {
            placeDownload();
            return keepDownload(converterName_ + " was not found. Conversion aborted.");
        }
        // A format with a conversion always has a command. Its output has a name of this
        // run's own, so that no other run's converter ever writes or loses the same file.
        const ConverterCommand command = *BuildConverterCommand(item_.format, converter_, download_,
                                                                item_.server, reserveOutput());
        const ConverterRun conversion = run_converter(command, item_.thread_id, stop_, sink_);
        if (conversion.outcome == ConverterRun::Outcome::Stopped ||
            SleepUnlessStopped(kSettleTime, stop_)) {
            // A stopped run names nothing: the download stays as it is, for the next run to
            // convert again without fetching it again. Its own unfinished conversion goes (the
            // converter has ended), so that it can never pass for a finished one.
            std::filesystem::remove(command.output, ec);
            return {FinishResult::Outcome::Stopped, {}};
        }
        placeDownload();
        return nameConversion(command, conversion);
    }

private:
    // Creates the converter's output file under a name no other file has: the download's
    // temporary name, "_" and the run's key (or random letters, should that be taken).
    std::filesystem::path reserveOutput() {
        const std::string own = item_.filenamet + "_" + std::to_string(item_.thread_id);
        int tries = 0;
        TempFile output(folder_,
                        [&] { return tries++ == 0 ? own : own + "_" + RandomString("22222222"); });
        output.close();
        return output.path();
    }

    FinishResult nameConversion(const ConverterCommand& command, const ConverterRun& run) {
        std::error_code ec;
        std::string problem;
        if (run.outcome == ConverterRun::Outcome::NotStarted) {
            problem = converterName_ + " could not be started (" + run.error + ")";
        } else if (run.exitCode != 0) {
            problem = converterName_ + " ended with exit code " + std::to_string(run.exitCode);
        } else if (run.writeFailed) {
            problem = converterName_ + " could not write the whole converted file";
        } else if (std::filesystem::file_size(command.output, ec) == 0 || ec) {
            problem = converterName_ + " wrote no output file";
        }
        if (!problem.empty()) {
            std::filesystem::remove(command.output, ec);
            return keepDownload(withReason(problem, run.reason) + " Conversion aborted.");
        }
        // A command exists only for a format of the list.
        const std::string extension = FindOutputFormat(item_.format)->extension;
        std::error_code renameError;
        const std::optional<std::string> converted =
            moveToFreeName(command.output, base_, extension, renameError);
        if (!converted) {
            std::filesystem::remove(command.output, ec);
            return keepDownload(renameMessage(command.output, base_ + extension, renameError));
        }
        setFilename(*converted);
        return {};
    }

    // "problem: reason." or "problem." when the converter gave no reason.
    static std::string withReason(const std::string& problem, const std::string& reason) {
        std::string text = reason.empty() ? problem : problem + ": " + reason;
        return text.back() == '.' ? text : text + ".";
    }

    // The conversion did not happen: the entry is finished with the download, and says why.
    FinishResult keepDownload(const std::string& text) {
        setFilename(*downloadName_);
        report(text);
        return {FinishResult::Outcome::Kept, text};
    }

    // Gives the download the name base + its extension, or a free variant; on failure it keeps
    // its temporary name and the user is told. Runs once.
    void placeDownload() {
        if (downloadName_) {
            return;
        }
        std::error_code error;
        downloadName_ = moveToFreeName(download_, base_, downloadExtension_, error);
        if (!downloadName_) {
            downloadName_ = item_.filenamet;
            report(renameMessage(download_, base_ + downloadExtension_, error));
        }
    }

    // Moves `from` into the save folder as stem + extension, or as stem + "_" + three
    // random letters + extension while that is taken; nullopt (and `error`) on failure.
    std::optional<std::string> moveToFreeName(const std::filesystem::path& from,
                                              const std::string& stem, const std::string& extension,
                                              std::error_code& error) {
        std::string name = stem + extension;
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            error = RenameNoReplace(from, folder_ / fromUtf8(name));
            if (!error) {
                return name;
            }
            if (error != std::errc::file_exists) {
                return std::nullopt;
            }
            name = stem + "_" + RandomString("123") + extension;
        }
        return std::nullopt;
    }

    static std::string renameMessage(const std::filesystem::path& from, const std::string& to,
                                     const std::error_code& error) {
        return "Cannot rename " + toUtf8(from.filename()) + " to " + to + ": " + error.message() +
               ".";
    }

    void setFilename(const std::string& name) {
        DownloadEvent event;
        event.filename = name;
        reporter_.post(std::move(event));
    }

    void report(const std::string& message) {
        const std::string text = ShowableText(message); // may quote the converter
        DownloadEvent event;
        event.error = text;
        event.message = text;
        reporter_.post(std::move(event));
    }

    FinishResult fail(const std::string& text) {
        report(text);
        return {FinishResult::Outcome::Failed, text};
    }

    TItem& item_;
    std::stop_token stop_;
    EntryReporter reporter_; // changes item_ only through the events it posts
    DownloadSink& sink_;
    std::filesystem::path converter_;
    std::string converterName_;
    std::filesystem::path folder_;
    std::filesystem::path download_;
    std::string base_;
    std::string downloadExtension_ = DownloadExtension();
    std::optional<std::string> downloadName_;
};

} // namespace

FinishResult RunFinishingStage(TItem& item, std::stop_token stop, DownloadSink& sink,
                               const std::filesystem::path& converter) {
    return Finisher(item, std::move(stop), sink, converter).run();
}

} // namespace vidmora
