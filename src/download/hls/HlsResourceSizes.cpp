/*
 * Keeps, under one mutex, the first full size learned for each address; emplace leaves an existing
 * entry alone, negative sizes are dropped, and unknown addresses read -1.
 */
#include "download/hls/HlsResourceSizes.h"

namespace vidmora {

std::int64_t HlsResourceSizes::known(const std::string& uri) const {
    std::lock_guard lock(mutex_);
    const auto found = sizes_.find(uri);
    return found == sizes_.end() ? -1 : found->second;
}

void HlsResourceSizes::learn(const std::string& uri, std::int64_t total) {
    if (total < 0) {
        return;
    }
    std::lock_guard lock(mutex_);
    sizes_.emplace(uri, total);
}

} // namespace vidmora
