#pragma once

#include "AppServices.h"

namespace vidmora {

// The page grab and the download run of the core, in the form the windows call them.
GrabFunction core_grab_function();
DownloadFunction core_download_function();

} // namespace vidmora
