/*
 * Hands out process-wide run keys from one atomic counter, starting at 1.
 */
#include "download/RunKey.h"

#include <atomic>

namespace vidmora {

std::uint32_t next_run_key() {
    static std::atomic<std::uint32_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace vidmora
