#include "net/HttpClient.h"
#include "net/set_proxy.h"
#include "support/ExpectThrow.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/TestCa.h"
#include "support/Tinyproxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace vidmora {
namespace {

using test::LocalHttpServer;
using namespace std::chrono_literals;

using test::Tinyproxy;
const char* const kTinyproxy = Tinyproxy::kProgram;
const char* const kViaName = Tinyproxy::kVia;

// Sets an environment variable for one scope: the client must not read it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// An origin server over HTTP and one over HTTPS, each remembering the Via header of the
// last request it served.
class HttpProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kTinyproxy)) {
            GTEST_SKIP() << "tinyproxy is not installed (" << kTinyproxy
                         << "); install the Debian package tinyproxy to run the proxy tests";
        }
        for (auto* server : {&origin, &secureOrigin}) {
            server->routes().Get("/page",
                                 [this](const httplib::Request& req, httplib::Response& res) {
                                     std::lock_guard lock(mutex);
                                     lastVia = req.get_header_value("Via");
                                     ++served;
                                     res.set_content("origin page", "text/plain");
                                 });
            server->start();
        }
    }

    std::string via() {
        std::lock_guard lock(mutex);
        return lastVia;
    }
    int requestsServed() {
        std::lock_guard lock(mutex);
        return served;
    }

    ProxySettings settingsFor(const Tinyproxy& proxy, std::string user = "",
                              std::string password = "") const {
        ProxySettings settings;
        settings.enabled = true;
        settings.server = "127.0.0.1";
        settings.port = proxy.port();
        settings.username = std::move(user);
        settings.password = std::move(password);
        return settings;
    }

    test::TempDir temp;
    test::TestCa ca{temp / "ca"};
    std::mutex mutex;
    std::string lastVia;
    int served = 0;
    LocalHttpServer origin;
    LocalHttpServer secureOrigin{ca};
};

TEST_F(HttpProxyTest, EnabledProxyCarriesHttpAndHttpsRequests) {
    Tinyproxy proxy(temp.path(), "");
    HttpClient client;
    client.setCaFile(ca.caFile().string());
    set_proxy(client, settingsFor(proxy));
    // A no_proxy entry in the environment does not send the request past the proxy.
    ScopedEnv noProxy("no_proxy", "127.0.0.1,localhost");

    EXPECT_EQ(client.get(origin.url("/page")), "origin page");
    EXPECT_NE(via().find(kViaName), std::string::npos) << "Via: " << via();

    EXPECT_EQ(client.get(secureOrigin.url("/page")), "origin page");
    EXPECT_NE(proxy.log().find("CONNECT 127.0.0.1:" + std::to_string(secureOrigin.port())),
              std::string::npos)
        << proxy.log();
}

TEST_F(HttpProxyTest, SwitchedOffGoesDirectWhateverTheEnvironmentSays) {
    Tinyproxy proxy(temp.path(), "");
    ProxySettings settings = settingsFor(proxy);
    settings.enabled = false;
    const std::string proxyUrl = "http://127.0.0.1:" + proxy.port();
    ScopedEnv httpProxy("http_proxy", proxyUrl);
    ScopedEnv httpsProxy("HTTPS_PROXY", proxyUrl);
    ScopedEnv allProxy("ALL_PROXY", proxyUrl);

    HttpClient client;
    client.setCaFile(ca.caFile().string());
    set_proxy(client, settings);
    EXPECT_EQ(client.get(origin.url("/page")), "origin page");
    EXPECT_EQ(via(), "");
    EXPECT_EQ(client.get(secureOrigin.url("/page")), "origin page");

    HttpClient untouched; // a client that never met set_proxy goes direct as well
    EXPECT_EQ(untouched.get(origin.url("/page")), "origin page");
    EXPECT_EQ(via(), "");

    const std::string log = proxy.log();
    EXPECT_EQ(log.find("Request ("), std::string::npos) << log;
}

TEST_F(HttpProxyTest, LogsInWithTheStoredCredentials) {
    Tinyproxy proxy(temp.path(), "alice s3cr3t-pass");
    {
        HttpClient client;
        set_proxy(client, settingsFor(proxy, "alice", "s3cr3t-pass"));
        EXPECT_EQ(client.get(origin.url("/page")), "origin page");
        EXPECT_NE(via().find(kViaName), std::string::npos) << "Via: " << via();
    }
    const int servedBefore = requestsServed();
    // tinyproxy refuses a plain request with 401, a tunnel with 407.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"alice", "wrong-pass"},
        {"", ""},
    };
    for (const auto& [user, password] : refused) {
        for (const auto* server : {&origin, &secureOrigin}) {
            SCOPED_TRACE("user '" + user + "' to " + server->url("/page"));
            HttpClient client;
            client.setCaFile(ca.caFile().string());
            set_proxy(client, settingsFor(proxy, user, password));
            // The proxy lets no unknown user through.
            const auto error =
                test::ExpectThrow<HttpError>([&] { client.get(server->url("/page")); }, "");
            const std::string message = error ? error->what() : "";
            EXPECT_TRUE(message.find("407") != std::string::npos ||
                        message.find("401") != std::string::npos)
                << message;
            EXPECT_EQ(message.find("wrong-pass"), std::string::npos) << message;
            EXPECT_FALSE(error && error->aborted());
        }
    }
    EXPECT_EQ(requestsServed(), servedBefore) << "a refused request reached the server";
}

TEST_F(HttpProxyTest, AnIncompleteProxySettingFailsInsteadOfGoingDirect) {
    const auto enabled = [](std::string server, std::string port, std::string user,
                            std::string password) {
        ProxySettings settings;
        settings.enabled = true;
        settings.server = std::move(server);
        settings.port = std::move(port);
        settings.username = std::move(user);
        settings.password = std::move(password);
        return settings;
    };
    const std::vector<std::pair<ProxySettings, std::string>> cases = {
        {enabled("", "8080", "bob", "hunter2-pass"), "no proxy server"},
        {enabled("  ", "", "", ""), "no proxy server"},
        {enabled("127.0.0.1", "80a", "bob", "hunter2-pass"), "\"80a\""},
        {enabled("127.0.0.1", "70000", "", ""), "\"70000\""},
    };
    for (const auto& [settings, expected] : cases) {
        SCOPED_TRACE(settings.server + ":" + settings.port);
        HttpClient client;
        set_proxy(client, settings);
        const auto error =
            test::ExpectThrow<HttpError>([&] { client.get(origin.url("/page")); }, expected);
        const std::string message = error ? error->what() : "";
        EXPECT_EQ(message.find("hunter2-pass"), std::string::npos) << message;
    }
    EXPECT_EQ(requestsServed(), 0) << "a request went direct";
}

// The command line's whole address: scheme, login and port in one URL, for plain and
// tunnelled requests alike.
TEST_F(HttpProxyTest, AWholeAddressWithItsLoginCarriesHttpAndHttps) {
    Tinyproxy proxy(temp.path(), "alice s3cr3t-pass");
    ProxySettings settings;
    settings.enabled = true;
    settings.url = "http://alice:s3cr3t-pass@127.0.0.1:" + proxy.port();
    HttpClient client;
    client.setCaFile(ca.caFile().string());
    set_proxy(client, settings);
    EXPECT_EQ(client.get(origin.url("/page")), "origin page");
    EXPECT_NE(via().find(kViaName), std::string::npos) << "Via: " << via();
    EXPECT_EQ(client.get(secureOrigin.url("/page")), "origin page");
    EXPECT_NE(proxy.log().find("CONNECT 127.0.0.1:" + std::to_string(secureOrigin.port())),
              std::string::npos)
        << proxy.log();
}

// Asked for, the environment's proxy is used, and its no_proxy list is heeded.
TEST_F(HttpProxyTest, TheEnvironmentsProxyWhenAskedFor) {
    Tinyproxy proxy(temp.path(), "");
    ProxySettings settings;
    settings.fromEnvironment = true;
    ScopedEnv httpProxy("http_proxy", "http://127.0.0.1:" + proxy.port());
    {
        ScopedEnv noProxy("no_proxy", "");
        HttpClient client;
        set_proxy(client, settings);
        EXPECT_EQ(client.get(origin.url("/page")), "origin page");
        EXPECT_NE(via().find(kViaName), std::string::npos) << "Via: " << via();
    }
    ScopedEnv noProxy("no_proxy", "localhost,127.0.0.1");
    HttpClient client;
    set_proxy(client, settings);
    EXPECT_EQ(client.get(origin.url("/page")), "origin page");
    EXPECT_EQ(via(), "");
}

} // namespace
} // namespace vidmora
