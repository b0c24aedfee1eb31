#pragma once

#include <atomic>

namespace vidmora {

// True once the current grab is over. The grabber sets it as the very last step of its
// run (after its result is complete), with release order, so a reader that sees true
// also sees the result.
extern std::atomic<bool> GrabDone;

} // namespace vidmora
