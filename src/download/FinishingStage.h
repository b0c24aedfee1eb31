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
        Kept,     // not converted, see message (posted as message and error text); the
                  // download has its final name and `filename` names it
        Stopped,  // a stop request came first; no partial conversion is left behind
        Failed,   // see message (already posted to the entry as message and error text)
    };
    Outcome outcome = Outcome::Finished;
    std::string message;
};

// The last step of a download run, called by the worker on its copy of the entry
// after the transfer into `saveto`/`filenamet`: converts the download when its `format`
// has a conversion (see OutputFormat), then gives the downloaded file the name B + ".flv"
// and the converted one B + its extension, B being the file name made from the title,
// or a free variant with "_" and three random letters when the name is taken: no
// existing file is ever replaced or deleted. A conversion that cannot run or does not
// give a whole file leaves no output behind and finishes the entry with the download. Updates
// item.filename (and item.error on failure) and posts the same changes, the conversion's Progress
// texts and any message to `sink`, keyed by item.thread_id. Blocks while the converter runs; `stop`
// ends it promptly. The entry's final status stays the worker's to set.
FinishResult RunFinishingStage(TItem& item, std::stop_token stop, DownloadSink& sink,
                               const std::filesystem::path& converter = ConverterPath());

} // namespace vidmora
