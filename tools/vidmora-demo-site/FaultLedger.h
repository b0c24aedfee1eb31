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
    // A response body for `name` begins, unless `limit` (> 0) of them are already being sent:
    // then it is counted as turned away and false returned. leave() when it ends.
    bool enter(const std::string& name, int limit);
    void leave(const std::string& name);
    void sent(const std::string& name, std::uint64_t bytes);
    // "sent N", "busy N" (requests turned away by the connection limit) and then one line
    // per request, "range R" ("range -" without a Range header).
    std::string report(const std::string& name) const;

private:
    struct Record {
        std::uint64_t sent = 0;
        int active = 0; // bodies being sent
        int busy = 0;
        std::vector<std::string> ranges;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Record> records_;
};

} // namespace vidmora::demosite
