#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vidmora::demosite {

// What the site did for each faulty file, by name, so that a test can tell a resumed
// download from one that started over: the body bytes it sent and the Range header of
// every GET request.
class FaultLedger {
public:
    // Records a request for `name`; returns how many came before it.
    int request(const std::string& name, const std::string& range);
    // How many requests for `name` were recorded.
    int requests(const std::string& name) const;
    void sent(const std::string& name, std::uint64_t bytes);
    // "sent N" and then one line per request, "range R" ("range -" without a Range header).
    std::string report(const std::string& name) const;

private:
    struct Record {
        std::uint64_t sent = 0;
        std::vector<std::string> ranges;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Record> records_;
};

} // namespace vidmora::demosite
