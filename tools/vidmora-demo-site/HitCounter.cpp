/*
 * Counts hits per name under a mutex; a name's first hit returns 0.
 */
#include "HitCounter.h"

namespace vidmora::demosite {

int HitCounter::hit(const std::string& name) {
    std::lock_guard lock(mutex_);
    return hits_[name]++;
}

} // namespace vidmora::demosite
