#include "support/CurrentThreadPriority.h"

#include <windows.h>

namespace vidmora::test {

int CurrentThreadPriority() {
    return GetThreadPriority(GetCurrentThread());
}

} // namespace vidmora::test
