#include "support/CurrentThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vidmora::test {

int CurrentThreadPriority() {
    // A nice value, kept per thread on Linux: lower is favoured.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    return -::getpriority(PRIO_PROCESS, tid);
}

} // namespace vidmora::test
