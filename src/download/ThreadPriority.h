#pragma once

namespace vidmora {

// Puts the calling thread at the lowest scheduling level above idle, so that downloads
// and conversions never slow the user interface down. Failure is ignored: the thread
// then simply runs at normal priority.
void LowerCurrentThreadPriority();

} // namespace vidmora
