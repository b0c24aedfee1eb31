#include "CoreRuns.h"

namespace vidmora {

// PLACEHOLDER until the grabber of src/grab is on main: no grab, so every Add ends
// without an entry.
GrabFunction core_grab_function() {
    return {};
}

// PLACEHOLDER until the download worker of src/download is on main.
DownloadFunction core_download_function() {
    return {};
}

} // namespace vidmora
