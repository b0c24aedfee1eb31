#pragma once

namespace vidmora::get {

// Catches Ctrl-C (SIGINT) and SIGTERM so that a run can end cleanly: the handler only
// records the request, the main loop polls it and stops the download.
void CatchStopSignals();
bool StopSignalled();

} // namespace vidmora::get
