/*
 * Windows form: asks for the lowest thread priority and ignores the result.
 */
#include "download/ThreadPriority.h"

#include <windows.h>

namespace vidmora {

void LowerCurrentThreadPriority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
}

} // namespace vidmora
