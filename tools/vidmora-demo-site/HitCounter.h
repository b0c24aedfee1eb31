#pragma once

#include <map>
#include <mutex>
#include <string>

namespace vidmora::demosite {

// Counts requests per name across connections, for faults that depend on the attempt.
class HitCounter {
public:
    // How often `name` was hit before this call; counts this hit.
    int hit(const std::string& name);

private:
    std::mutex mutex_;
    std::map<std::string, int> hits_;
};

} // namespace vidmora::demosite
