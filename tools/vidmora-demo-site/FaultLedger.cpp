/*
 * Keeps one record per file name, all under a single mutex: the Range header of each GET, the body
 * bytes sent, the bodies in flight and the requests turned away. Every enter() that returns true
 * must be paired with one leave().
 */
#include "FaultLedger.h"

namespace vidmora::demosite {

int FaultLedger::request(const std::string& name, const std::string& range) {
    std::lock_guard lock(mutex_);
    auto& ranges = records_[name].ranges;
    // An empty header is stored as "-", the form that report() prints for a request without Range.
    ranges.push_back(range.empty() ? "-" : range);
    return static_cast<int>(ranges.size()) - 1;
}

int FaultLedger::requests(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto record = records_.find(name);
    return record == records_.end() ? 0 : static_cast<int>(record->second.ranges.size());
}

bool FaultLedger::enter(const std::string& name, int limit) {
    std::lock_guard lock(mutex_);
    Record& record = records_[name];
    // A limit of 0 or less never turns a body away. A refusal counts in busy but not in active, so
    // it needs no leave().
    if (limit > 0 && record.active >= limit) {
        ++record.busy;
        return false;
    }
    ++record.active;
    return true;
}

void FaultLedger::leave(const std::string& name) {
    std::lock_guard lock(mutex_);
    --records_[name].active;
}

void FaultLedger::sent(const std::string& name, std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    records_[name].sent += bytes;
}

std::string FaultLedger::report(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto found = records_.find(name);
    if (found == records_.end()) {
        return "sent 0\nbusy 0\n";
    }
    std::string text = "sent " + std::to_string(found->second.sent) + "\n";
    text += "busy " + std::to_string(found->second.busy) + "\n";
    for (const auto& range : found->second.ranges) {
        text += "range " + range + "\n";
    }
    return text;
}

} // namespace vidmora::demosite
