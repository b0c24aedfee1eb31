#include "download/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vidmora {

void LowerCurrentThreadPriority() {
#ifdef __linux__
    // Linux keeps a nice value per thread; the thread id addresses this thread alone.
    constexpr int kBelowNormal = 10;
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, kBelowNormal);
#endif
}

} // namespace vidmora
