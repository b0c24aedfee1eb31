#pragma once

#include "download/DownloadEvent.h"
#include "download/convert/ConverterCommand.h"
#include "intake/TItem.h"

#include <filesystem>
#include <stop_token>
#include <string>

namespace vidmora {

// How the finishing stage of a download ended.
struct FinishResult {
    enum class Outcome {
        Finished, // the files have their final names; `filename` names an existing file
        Stopped,  // a stop request came first; no partial conversion is left behind
        Failed,   // see message (already posted to the entry as message and error text)
    };
    Outcome outcome = Outcome::Finished;
    std::string message;
};

// The last step of a download run, called by the worker on its copy of the entry
// after the transfer into `saveto`/`filenamet`: converts the download when its `format`
// has a conversion (see OutputFormat), then gives the downloaded file the name
// `filename` + ".flv" and the converted one `filename` + its extension, or a free
// variant with "_" and three random letters when the name is taken: no existing file
// is ever replaced or deleted. Updates item.filename (and item.error on failure) and
// posts the same changes, the conversion's Progress texts and any message to `sink`,
// keyed by item.thread_id. Blocks while the converter runs; `stop` ends it promptly.
// The entry's final status stays the worker's to set.
FinishResult RunFinishingStage(TItem& item, std::stop_token stop, DownloadSink& sink,
                               const std::filesystem::path& converter = ConverterPath());

} // namespace vidmora
