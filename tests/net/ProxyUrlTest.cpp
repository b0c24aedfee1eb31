#include "net/ProxyUrl.h"

#include <gtest/gtest.h>

namespace vidmora {
namespace {

TEST(ProxyUrl, TakesTheProxySchemesWithLoginAndPort) {
    for (const std::string url :
         {"http://proxy.example:3128", "https://user:pa%40ss@proxy.example:443/",
          "socks5://127.0.0.1:1080", "socks5h://alice:secret@[::1]:1080", "proxy.example:8080",
          "http://proxy.example"}) {
        EXPECT_EQ(ProxyUrlProblem(url), "") << url;
    }
}

TEST(ProxyUrl, RefusesWhatDoesNotNameAProxyWithoutQuotingIt) {
    struct Case {
        std::string url;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"", "empty"},
        {"ftp://bob:hunter2@proxy.example:21", "the scheme \"ftp\""},
        {"http://bob:hunter2@:8080", "does not parse"},
        {"http://bob:hunter2@proxy.example:99999", "does not parse"},
        {"http://bob:hunter2@proxy.example:0", "port 0"},
        {"http://bob:hunter2@proxy.example:80/path", "a path or a query"},
        {"http://bob:hunter2@proxy.example:80?x=1", "a path or a query"},
        {"http://bob:hunter2@proxy example:80", "a blank or a control character"},
        {"http://bob:hunter2@proxy.example\x1b:80", "a blank or a control character"},
        {"http://" + std::string(3000, 'a') + ":80", "longer than 2 KiB"},
    };
    for (const Case& c : cases) {
        const std::string problem = ProxyUrlProblem(c.url);
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.url << ": " << problem;
        EXPECT_EQ(problem.find("hunter2"), std::string::npos) << problem;
    }
}

} // namespace
} // namespace vidmora
