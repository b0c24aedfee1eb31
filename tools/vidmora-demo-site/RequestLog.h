#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vidmora::demosite {

// The requests made for each name, in order, so that a test can tell which files a download
// fetched (and which it did not fetch again).
class RequestLog {
public:
    void add(const std::string& name, const std::string& line);
    // One line per request for `name`, in order.
    std::string report(const std::string& name) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<std::string>> lines_;
};

} // namespace vidmora::demosite
