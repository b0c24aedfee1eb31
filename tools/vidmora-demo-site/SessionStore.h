#pragma once

#include <map>
#include <mutex>
#include <string>

namespace vidmora::demosite {

// The session cookies handed out with video pages. A media request counts only with the
// cookie its own video's page set, which proves the client kept and resent it.
class SessionStore {
public:
    static constexpr const char* cookieName = "vm_session";

    // A new token for a page of `key`.
    std::string issue(const std::string& key);
    // True when the request's Cookie header carries a token issued for `key`.
    bool accepts(const std::string& cookieHeader, const std::string& key) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> keyOfToken_;
    unsigned long long next_ = 0;
};

} // namespace vidmora::demosite
