#pragma once

#include "AppServices.h"

namespace vidmora {

// The page grab and the download run of the core, in the form the windows call them.
// Each run talks to servers as the client settings it is called with say.
GrabFunction core_grab_function();
DownloadFunction core_download_function();

} // namespace vidmora
