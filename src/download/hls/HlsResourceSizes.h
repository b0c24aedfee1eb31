#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace vidmora {

// The full sizes of the resources that one download fetches in ranges, as the first answer
// for each gave it, so that a later answer giving another size is refused. Thread-safe.
class HlsResourceSizes {
public:
    // The full size of `uri`; -1 when no answer has given it yet.
    std::int64_t known(const std::string& uri) const;
    // Records the size an answer gave (-1: none); the first size given stays.
    void learn(const std::string& uri, std::int64_t total);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::int64_t> sizes_;
};

} // namespace vidmora
