#pragma once

#include "download/DownloadEvent.h"
#include "intake/TItem.h"

namespace vidmora {

// How a run changes its private copy of its entry: by the very events it posts, applied to
// the copy as the receiver applies them to its own entry, so the two cannot drift apart.
class EntryReporter {
public:
    EntryReporter(TItem& item, DownloadSink& sink) : item_(item), sink_(sink) {}

    // Keys `event` with the entry's run, applies it to the copy and posts it.
    void post(DownloadEvent event);

    const TItem& item() const { return item_; }

private:
    TItem& item_;
    DownloadSink& sink_;
};

} // namespace vidmora
