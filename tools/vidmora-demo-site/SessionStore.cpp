/*
 * Hands out session tokens tied to a video key and checks a Cookie header against them. Tokens
 * live in one map behind a mutex, so issue and accepts may run from both listeners at once.
 */
#include "SessionStore.h"

#include <random>

namespace vidmora::demosite {

namespace {
// Bounds the memory a long benchmark run can take; old sessions simply expire.
const size_t maxSessions = 100000;
} // namespace

std::string SessionStore::issue(const std::string& key) {
    // Each thread seeds its own generator once from random_device, so threads never share
    // generator state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::lock_guard lock(mutex_);
    // At 100000 tokens every token is dropped at once, including ones just issued, before the new
    // one is added.
    if (keyOfToken_.size() >= maxSessions) {
        keyOfToken_.clear();
    }
    // The counter keeps tokens unique and the random part makes them hard to guess, e.g.
    // "42x123456789".
    std::string token = std::to_string(++next_) + "x" + std::to_string(random() % 1000000007);
    keyOfToken_[token] = key;
    return token;
}

bool SessionStore::accepts(const std::string& cookieHeader, const std::string& key) const {
    const std::string marker = std::string(cookieName) + "=";
    std::lock_guard lock(mutex_);
    for (size_t at = cookieHeader.find(marker); at != std::string::npos;
         at = cookieHeader.find(marker, at + 1)) {
        // Only a marker at the start of the header or after a space or ';' counts, so
        // "xvm_session=" is skipped. The token runs to the next ';' or the end, and any matching
        // occurrence is enough.
        if (at > 0 && cookieHeader[at - 1] != ' ' && cookieHeader[at - 1] != ';') {
            continue;
        }
        const size_t start = at + marker.size();
        const std::string token = cookieHeader.substr(start, cookieHeader.find(';', start) - start);
        auto found = keyOfToken_.find(token);
        if (found != keyOfToken_.end() && found->second == key) {
            return true;
        }
    }
    return false;
}

} // namespace vidmora::demosite
