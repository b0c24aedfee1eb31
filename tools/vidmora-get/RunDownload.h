#pragma once

#include "GetOptions.h"
#include "intake/TItem.h"

#include <functional>

namespace vidmora::get {

// How the download of the entry ended.
struct DownloadOutcome {
    TItem item;           // the entry as the worker left it (status, filename, error)
    bool stopped = false; // ended by Ctrl-C or SIGTERM
};

// Downloads and finishes `item` with the download worker, showing the progress and the
// messages of the run on stderr, and stopping it cleanly when a stop signal comes.
// `changed` sees the entry after each event of the run.
DownloadOutcome RunDownload(const TItem& item, const GetOptions& options,
                            const std::function<void(const TItem&)>& changed = {});

} // namespace vidmora::get
