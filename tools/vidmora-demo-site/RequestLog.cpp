/*
 * Keeps, under one mutex, the lines added for each name in arrival order. report joins them with a
 * newline after each, and gives an empty string for a name never added.
 */
#include "RequestLog.h"

namespace vidmora::demosite {

void RequestLog::add(const std::string& name, const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_[name].push_back(line);
}

std::string RequestLog::report(const std::string& name) const {
    std::lock_guard lock(mutex_);
    std::string text;
    const auto found = lines_.find(name);
    if (found != lines_.end()) {
        for (const std::string& line : found->second) {
            text += line + "\n";
        }
    }
    return text;
}

} // namespace vidmora::demosite
