#pragma once

#include "AppServices.h"

#include <string>

namespace vidmora {

// The page grab and the download run of the core, in the form the windows call them.
// `caFile`: extra trust anchors for HTTPS (empty: the system's only).
GrabFunction core_grab_function(std::string caFile = {});
DownloadFunction core_download_function(std::string caFile = {});

} // namespace vidmora
