// The request the download worker sends, as a local server sees it.
#include "download/TDownloadThread.h"
#include "support/EventRecorder.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <mutex>

namespace vidmora {
namespace {

// The request the worker sends: its user agent, the xHamster Referer, the entry's cookies.
TEST(DownloadThreadRequest, SendsUserAgentRefererAndCookies) {
    test::LocalHttpServer server;
    std::mutex mutex;
    std::vector<httplib::Headers> seen;
    server.routes().Get("/v.flv", [&](const httplib::Request& request, httplib::Response& res) {
        std::lock_guard lock(mutex);
        seen.push_back(request.headers);
        res.set_content(std::string(2000, 'v'), "video/x-flv");
    });
    server.start();
    test::TempDir dir;

    auto fetch = [&](int serviceCode, const std::vector<std::string>& cookies) {
        TItem item;
        item.thread_id = static_cast<std::uint32_t>(serviceCode);
        item.server = serviceCode;
        item.url = server.url("/v.flv");
        item.size = 2000;
        item.saveto = dir.path().string();
        item.filename = "v" + std::to_string(serviceCode);
        item.idcookiemanager = cookies;
        test::EventRecorder sink;
        TDownloadThread worker(item, sink);
        worker.start();
        worker.join();
        EXPECT_EQ(worker.item().status, kStatusDone) << worker.item().error;
    };
    fetch(34, {"127.0.0.1\tFALSE\t/\tFALSE\t0\ttoken\tabc"});
    fetch(38, {});

    // The handler wrote on a server thread; the answer crossing the socket orders that
    // for the kernel, not for the memory model, so the reads take the same lock.
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 2u);
    auto header = [](const httplib::Headers& headers, const std::string& name) {
        auto found = headers.find(name);
        return found == headers.end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(header(seen[0], "User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
    EXPECT_EQ(header(seen[0], "Referer"), "https://xhamster.com/");
    EXPECT_NE(header(seen[0], "Cookie").find("token=abc"), std::string::npos);
    EXPECT_EQ(header(seen[1], "User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
    EXPECT_EQ(header(seen[1], "Referer"), "(none)");
    EXPECT_EQ(header(seen[1], "Cookie"), "(none)");
}

} // namespace
} // namespace vidmora
