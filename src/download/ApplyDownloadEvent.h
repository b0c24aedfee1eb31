#pragma once

#include "download/DownloadEvent.h"
#include "intake/TItem.h"

#include <optional>
#include <string>

namespace vidmora {

// What an applied event changes in its entry's row beyond the entry's own fields: the
// Size and Progress texts are the row's alone, the tool tip shows the entry's error and
// the commands follow the entry's status.
struct DownloadRowChange {
    std::optional<std::string> sizeText;
    std::optional<std::string> progressText;
    bool errorChanged = false;
    bool commandsChanged = false;
};

// Applies one event of a download run to the entry of that run (the caller finds the
// entry whose thread_id is event.key). A run that ends with a failure on record and
// not done offers Start again (status Ready) and shows "Failed", whatever its last
// event said. The event's message box is the receiver's to show.
DownloadRowChange ApplyDownloadEvent(TItem& entry, const DownloadEvent& event);

} // namespace vidmora
