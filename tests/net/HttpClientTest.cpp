/*
 * Exercises HttpClient against local servers. A routed LocalHttpServer fixture serves bodies,
 * redirects, error statuses, cookies and headers. A RawHttpServer writes hand-made answers or
 * stalls, to reach transport edge cases, stops and timeouts. Further tests cover range requests
 * and TLS checked against a test authority. Each test makes its own client and watches progress
 * through onWorkBegin and onWork. Failures come out as HttpError, whose aborted(), transport() and
 * status() tell a stop, a connection failure and a server refusal apart.
 */
#include "net/HttpClient.h"
#include "support/ExpectThrow.h"
#include "support/Files.h"
#include "support/LocalHttpServer.h"
#include "support/LoopbackPort.h"
#include "support/RawHttpServer.h"
#include "support/TempDir.h"
#include "support/TestCa.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

namespace vidmora {
namespace {

using test::ExpectThrow;
using test::LocalHttpServer;
using test::RawHttpServer;
using test::ReadFile;
using namespace std::chrono_literals;

// The fixed seed makes every fixture's body the same bytes. Taking the low 8 bits of each draw
// gives every byte value, zero included, so any text handling of the body would show.
std::string randomBytes(std::size_t size) {
    std::mt19937 generator(42);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

// The HTTP behaviours of one plain server: bodies, redirects, errors, cookies, headers.
class HttpClientTest : public ::testing::Test {
protected:
    // This is 3145745 bytes: 17 bytes over the 3 MiB cap tested below, and not a multiple of the
    // 100000-byte chunk, so the last chunk is short.
    static constexpr std::size_t kBodySize = 3 * 1024 * 1024 + 17;

    void SetUp() override {
        auto& routes = server.routes();
        routes.Get("/fixed", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/octet-stream");
        });
        routes.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
            // A chunked answer sends no Content-Length, so the client cannot announce a size.
            res.set_chunked_content_provider(
                "application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
                    // offset counts the bytes already given. After 31 full chunks, offset is
                    // 3100000, so the last piece is 3145745 - 3100000 = 45745 bytes.
                    const std::size_t piece = std::min<std::size_t>(100000, body.size() - offset);
                    sink.write(body.data() + offset, piece);
                    // The stream ends only after the last piece, so exactly the whole body is
                    // sent.
                    if (offset + piece == body.size()) {
                        sink.done();
                    }
                    return true;
                });
        });
        routes.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // /hop/N answers with N redirects before "arrived", so N sets the redirect count a
            // test needs.
            const int left = std::stoi(req.matches[1]);
            if (left == 0) {
                res.set_content("arrived", "text/plain");
            } else {
                res.set_redirect("/hop/" + std::to_string(left - 1));
            }
        });
        routes.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            // Redirects to itself without end.
            res.set_redirect("/loop");
        });
        routes.Get("/to-file-scheme", [](const httplib::Request&, httplib::Response& res) {
            // A redirect leaving HTTP for a local file scheme.
            res.set_redirect("file:///etc/hostname");
        });
        routes.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // Any status can be asked for through the path, and the body lets a test check that an
            // error page never reaches the file.
            res.status = std::stoi(req.matches[1]);
            res.set_content("error page body", "text/plain");
        });
        routes.Get("/set-cookie", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "session=abc123; Path=/");
            res.set_content("cookie set", "text/plain");
        });
        routes.Get("/needs-cookie", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value("Cookie").find("session=abc123") == std::string::npos) {
                res.status = 403;
                return;
            }
            res.set_content("welcome", "text/plain");
        });
        routes.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            // HAS_UA tells an absent User-Agent from an empty one, which the echoed value alone
            // cannot.
            res.set_content("UA=" + req.get_header_value("User-Agent") +
                                "|REF=" + req.get_header_value("Referer") +
                                "|HAS_UA=" + (req.has_header("User-Agent") ? "1" : "0"),
                            "text/plain");
        });
        // Bytes labelled as compressed, and whether the request asked for any encoding.
        routes.Get("/encoded", [](const httplib::Request& req, httplib::Response& res) {
            // Plain text labelled gzip: a client that decoded it would fail or change it. The
            // echoed Accept-Encoding shows what the request asked for.
            res.set_header("Content-Encoding", "gzip");
            res.set_content("not gzip|" + req.get_header_value("Accept-Encoding"),
                            "application/octet-stream");
        });
        // Routes are added before the server starts taking requests.
        server.start();
    }

    // Each fixture builds its own copy, and the fixed seed makes it the same bytes every time.
    std::string body = randomBytes(kBodySize);
    LocalHttpServer server;
    test::TempDir temp;
};

TEST_F(HttpClientTest, GetReturnsTheBodyAndReportsProgress) {
    for (const char* path : {"/fixed", "/chunked"}) {
        SCOPED_TRACE(path);
        HttpClient client;
        std::vector<std::int64_t> begins;
        std::vector<std::int64_t> progress;
        client.onWorkBegin = [&](std::int64_t announced) { begins.push_back(announced); };
        client.onWork = [&](std::int64_t received) {
            // Each progress call must come after exactly one begin call, so begin is neither
            // skipped nor repeated.
            EXPECT_EQ(begins.size(), 1u) << "progress before the transfer began";
            progress.push_back(received);
        };

        EXPECT_TRUE(client.get(server.url(path)) == body);

        // The fixed route announces its length, and the chunked one gives -1 for unknown.
        const std::int64_t expectedAnnounced =
            std::string(path) == "/fixed" ? static_cast<std::int64_t>(kBodySize) : -1;
        EXPECT_EQ(begins, std::vector<std::int64_t>{expectedAnnounced});
        ASSERT_FALSE(progress.empty());
        // Progress reports bytes received so far, so it only grows and ends at the whole size.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), static_cast<std::int64_t>(kBodySize));
    }
}

TEST_F(HttpClientTest, GetToFileWritesTheExactBytes) {
    HttpClient client;
    const auto path = temp / "download.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // getToFile writes into the caller's FILE*, and the caller closes it before the bytes are read
    // back.
    client.getToFile(server.url("/chunked"), file);
    std::fclose(file);
    EXPECT_TRUE(ReadFile(path) == body);
}

TEST_F(HttpClientTest, EmptyBodyStillBeginsTheTransfer) {
    // A route added after start is still served.
    server.routes().Get("/empty", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("", "text/plain");
    });
    HttpClient client;
    std::vector<std::int64_t> begins;
    client.onWorkBegin = [&](std::int64_t announced) { begins.push_back(announced); };
    EXPECT_EQ(client.get(server.url("/empty")), "");
    // Even with no body, the transfer begins once, announcing 0.
    EXPECT_EQ(begins, std::vector<std::int64_t>{0});
}

TEST_F(HttpClientTest, FollowsUpToFifteenRedirects) {
    HttpClient client;
    std::vector<std::int64_t> begins;
    client.onWorkBegin = [&](std::int64_t announced) { begins.push_back(announced); };
    // Fifteen redirects in a row are followed, and effectiveUrl reports where the last one led.
    EXPECT_EQ(client.get(server.url("/hop/15")), "arrived");
    EXPECT_EQ(client.effectiveUrl(), server.url("/hop/0"));
    // 7 is the length of "arrived". The redirect answers never begin a transfer, so only one begin
    // call is seen.
    EXPECT_EQ(begins, std::vector<std::int64_t>{7}) << "only the final body begins a transfer";

    // A sixteenth redirect is not followed.
    const auto error =
        ExpectThrow<HttpError>([&] { client.get(server.url("/hop/16")); }, "redirect");
    // The error guard keeps a missing exception from being read. A refused redirect is a failure,
    // not a stop.
    EXPECT_FALSE(error && error->aborted());
}

TEST_F(HttpClientTest, RefusesRedirectLoopsAndOtherSchemes) {
    HttpClient client;
    // A redirect loop, a redirect to a file URL, a file URL given directly and an empty URL all
    // fail with HttpError.
    EXPECT_THROW(client.get(server.url("/loop")), HttpError);
    EXPECT_THROW(client.get(server.url("/to-file-scheme")), HttpError);
    EXPECT_THROW(client.get("file:///etc/hostname"), HttpError);
    EXPECT_THROW(client.get(""), HttpError);
}

TEST_F(HttpClientTest, ErrorStatusFailsWithTheStatusLineAndWritesNothing) {
    // Each status with the exact status line its error must carry.
    const std::vector<std::pair<int, std::string>> cases = {
        {404, "HTTP/1.1 404 Not Found"},
        {500, "HTTP/1.1 500 Internal Server Error"},
        {403, "HTTP/1.1 403 Forbidden"},
    };
    HttpClient client;
    for (const auto& [status, message] : cases) {
        SCOPED_TRACE(status);
        const auto path = temp / ("error-" + std::to_string(status));
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const auto error = ExpectThrow<HttpError>(
            [&] { client.getToFile(server.url("/status/" + std::to_string(status)), file); },
            message);
        if (error) {
            // The message is the whole status line and nothing more.
            EXPECT_EQ(std::string(error->what()), message);
            EXPECT_FALSE(error->aborted());
        }
        std::fclose(file);
        // The file stays empty, so the error page's body was not written.
        EXPECT_EQ(std::filesystem::file_size(path), 0u) << "the error page reached the file";
        // head fails on the same statuses.
        EXPECT_THROW(client.head(server.url("/status/" + std::to_string(status))), HttpError);
    }
    // The client is still usable after failures.
    EXPECT_EQ(client.get(server.url("/hop/0")), "arrived");
}

TEST_F(HttpClientTest, CookiesStayWithinOneClient) {
    HttpClient first;
    EXPECT_THROW(first.get(server.url("/needs-cookie")), HttpError);
    // The Set-Cookie answer is stored in this client and sent with its later requests.
    first.get(server.url("/set-cookie"));
    EXPECT_EQ(first.get(server.url("/needs-cookie")), "welcome");

    HttpClient other;
    // A new client starts with none of the first one's cookies.
    EXPECT_THROW(other.get(server.url("/needs-cookie")), HttpError);

    HttpClient given;
    // Cookies given as lines in the tab-separated cookie-file layout: domain, subdomain flag,
    // path, secure flag, expiry, name and value.
    given.addCookies({"127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc123"});
    EXPECT_EQ(given.get(server.url("/needs-cookie")), "welcome");
}

TEST_F(HttpClientTest, SendsUserAgentAndRefererOnlyWhenSet) {
    HttpClient client;
    // By default, neither header is sent, not even empty.
    EXPECT_EQ(client.get(server.url("/headers")), "UA=|REF=|HAS_UA=0");
    client.setUserAgent("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
    client.setReferer("https://example.test/watch?v=1");
    EXPECT_EQ(client.get(server.url("/headers")),
              "UA=Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"
              "|REF=https://example.test/watch?v=1|HAS_UA=1");
    // Setting an empty string removes the header again, rather than sending it empty.
    client.setUserAgent("");
    client.setReferer("");
    EXPECT_EQ(client.get(server.url("/headers")), "UA=|REF=|HAS_UA=0");
}

// Sizes and ranges count the bytes the server sends: no compression is asked for, and a body
// labelled as compressed arrives as it was sent (the download refuses it).
TEST_F(HttpClientTest, AsksForNoEncodingAndDecodesNothing) {
    HttpClient client;
    // The body arrives as sent, undecoded, and the empty echo shows no Accept-Encoding was asked
    // for.
    EXPECT_EQ(client.get(server.url("/encoded")), "not gzip|");
    // responseHeader reads the headers of the last answer.
    EXPECT_EQ(client.responseHeader("Content-Encoding"), "gzip");
}

TEST_F(HttpClientTest, AnExceptionFromTheProgressEventEndsTheRequest) {
    HttpClient client;
    client.onWork = [](std::int64_t) { throw std::runtime_error("handler failed"); };
    // The handler's own exception comes out, not one made from it.
    const auto error =
        ExpectThrow<std::runtime_error>([&] { client.get(server.url("/fixed")); }, "");
    // Comparing the exact text shows the handler's own exception came out, not a wrapper.
    EXPECT_STREQ(error ? error->what() : "", "handler failed");
    client.onWork = nullptr;
    // With the handler cleared, the client is usable again.
    EXPECT_EQ(client.get(server.url("/hop/0")), "arrived");
}

TEST_F(HttpClientTest, WriteErrorsFail) {
    // /dev/full takes the open but refuses every byte: a full disk.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    HttpClient client;
    // The write failure becomes an HttpError whose message holds the system's text for a full
    // device.
    const auto error = ExpectThrow<HttpError>([&] { client.getToFile(server.url("/fixed"), full); },
                                              "No space left");
    // A failed write is not a stop.
    EXPECT_FALSE(error && error->aborted());
    std::fclose(full);

    const auto path = temp / "read-only.bin";
    std::ofstream(path) << "x";
    // A file opened only for reading refuses writes, so getToFile must fail rather than drop the
    // body.
    std::FILE* readOnly = std::fopen(path.c_str(), "rb");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_THROW(client.getToFile(server.url("/fixed"), readOnly), HttpError);
    std::fclose(readOnly);
}

TEST_F(HttpClientTest, ACappedGetStopsAtTheCapWithAClearError) {
    for (const char* path : {"/fixed", "/chunked"}) {
        SCOPED_TRACE(path);
        HttpClient client;
        // The cap holds the most bytes allowed and a name for the message. A body exactly at the
        // cap passes, so the limit includes its last byte.
        EXPECT_TRUE(client.get(server.url(path), {kBodySize, "the page"}) == body);
        ExpectThrow<HttpBodyTooLarge>(
            [&] {
                // A 3 MiB cap is 17 bytes short, and the message names the thing capped and its
                // size.
                client.get(server.url(path), {3 * 1024 * 1024, "the page"});
            },
            "the page is larger than 3 MiB");
        // The cap holds for one request only.
        EXPECT_EQ(client.get(server.url(path)).size(), kBodySize);
    }
}

TEST(HttpClientHead, ReportsContentLengthOrMinusOne) {
    // 123456789012 is beyond 32 bits, so a narrower type would show. A missing length and chunked
    // answers both give -1, while an announced 0 stays 0 and is not taken for unknown.
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 123456789012\r\nConnection: close\r\n\r\n",
         123456789012},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 0},
    };
    for (const auto& [answer, expected] : cases) {
        SCOPED_TRACE(answer);
        // Each server writes the bytes given and nothing else, so head sees exactly these headers.
        RawHttpServer server([answer = answer](int socket, const std::atomic<bool>&) {
            RawHttpServer::sendAll(socket, answer);
        });
        HttpClient client;
        EXPECT_EQ(client.head(server.url()), expected);
    }
}

TEST(HttpClientTransport, BodyShorterThanAnnouncedFails) {
    RawHttpServer server([](int socket, const std::atomic<bool>&) {
        // 1000 bytes are announced and only 10 sent, so the error reports 990 bytes remaining.
        RawHttpServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" +
                                           std::string(10, 'x'));
    });
    HttpClient client;
    test::TempDir temp;
    std::FILE* file = std::fopen((temp / "partial").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const auto error = ExpectThrow<HttpError>([&] { client.getToFile(server.url(), file); },
                                              "990 bytes remaining");
    EXPECT_FALSE(error && error->aborted());
    std::fclose(file);
    // get fails as well, rather than returning the 10 bytes it got.
    EXPECT_THROW(client.get(server.url()), HttpError);
}

TEST(HttpClientTransport, ACapEndsTheReadingAtTheFirstByteBeyondIt) {
    // A key must be 16 bytes: the 17th is enough to refuse it, however long the server
    // would go on (here it sends no more and keeps the connection open).
    RawHttpServer server([](int socket, const std::atomic<bool>& closing) {
        // The answer has no Content-Length, so without the cap the client would read until the
        // connection closed, and it stays open.
        RawHttpServer::sendAll(socket, "HTTP/1.1 200 OK\r\n\r\n" + std::string(17, 'k'));
        RawHttpServer::stall(socket, closing);
    });
    HttpClient client;
    const auto start = std::chrono::steady_clock::now();
    ExpectThrow<HttpBodyTooLarge>(
        [&] {
            client.get(server.url(), {16, "the key"});
        },
        "the key is larger than 16 bytes");
    // Ending in under 2 s shows the client stopped at the 17th byte instead of waiting on the
    // stalled connection.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(HttpClientTransport, RefusedConnectionFails) {
    // Nothing listens on a free loopback port, so the connection is refused.
    const int port = test::FreeLoopbackPort();
    HttpClient client;
    const auto error = ExpectThrow<HttpError>(
        [&] { client.get("http://127.0.0.1:" + std::to_string(port) + "/"); }, "");
    EXPECT_FALSE(error && error->aborted());
}

// A server that sends the head and the first bytes of a long body, then nothing more; or,
// with `beforeHeaders`, nothing at all.
RawHttpServer::Handler stallingHandler(bool beforeHeaders) {
    // The body announces 100000000 bytes and sends only 4096, so the client is left waiting within
    // the body.
    return [beforeHeaders](int socket, const std::atomic<bool>& closing) {
        if (!beforeHeaders) {
            RawHttpServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n" +
                                               std::string(4096, 'x'));
        }
        // The server sends nothing more until it is closing.
        RawHttpServer::stall(socket, closing);
    };
}

// Runs `request` and returns how long it went on after `stopAfter` had passed.
template <typename Request>
std::chrono::milliseconds timeAfterStop(Request request, std::chrono::milliseconds stopAfter) {
    const auto start = std::chrono::steady_clock::now();
    // The request must throw an HttpError marked as aborted.
    const auto error = ExpectThrow<HttpError>(request, "");
    EXPECT_TRUE(error && error->aborted()) << (error ? error->what() : "");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The scheduled delay is taken off, so the result is how long the client took to react to the
    // stop.
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed - stopAfter);
}

TEST(HttpClientStop, StopTokenEndsAStalledTransfer) {
    for (const bool beforeHeaders : {false, true}) {
        SCOPED_TRACE(beforeHeaders ? "stalled before the headers" : "stalled in the body");
        RawHttpServer server(stallingHandler(beforeHeaders));
        HttpClient client;
        std::stop_source stop;
        // The stop comes through a std::stop_token handed to the client, tried with the server
        // stalling either before or after its headers.
        client.setStopToken(stop.get_token());
        std::jthread stopper([&stop] {
            std::this_thread::sleep_for(300ms);
            stop.request_stop();
        });
        EXPECT_LT(timeAfterStop([&] { client.get(server.url()); }, 300ms), 2000ms);
    }
}

TEST(HttpClientStop, RequestStopFromAnotherThreadEndsAStalledTransfer) {
    RawHttpServer server(stallingHandler(false));
    HttpClient client;
    std::jthread stopper([&client] {
        std::this_thread::sleep_for(300ms);
        // requestStop on the client itself, called from a thread other than the one running the
        // request.
        client.requestStop();
    });
    EXPECT_LT(timeAfterStop([&] { client.get(server.url()); }, 300ms), 2000ms);
}

TEST(HttpClientStop, RequestStopFromTheProgressEventEndsTheTransfer) {
    RawHttpServer server(stallingHandler(false));
    HttpClient client;
    std::int64_t events = 0;
    client.onWork = [&](std::int64_t) {
        ++events;
        // onWork first runs once the 4096 bytes arrive. One call in all shows that no progress is
        // reported after the stop.
        client.requestStop();
    };
    EXPECT_LT(timeAfterStop([&] { client.get(server.url()); }, 0ms), 2000ms);
    EXPECT_EQ(events, 1);
}

TEST(HttpClientStop, AStopBeforeTheRequestEndsItAtOnce) {
    RawHttpServer server(stallingHandler(true));
    std::stop_source stop;
    // The stop is requested before the token is even given to the client.
    stop.request_stop();
    HttpClient client;
    client.setStopToken(stop.get_token());
    // This server never answers, so only the stop can end the request, and the delay is measured
    // from its start.
    EXPECT_LT(timeAfterStop([&] { client.get(server.url()); }, 0ms), 2000ms);
}

// A server that stops sending fails the request once the stall limit has passed, whether it
// stalls before the headers or in the body, as a transport failure that may be retried.
TEST(HttpClientTimeout, AStalledServerFailsAfterTheLimit) {
    for (const bool beforeHeaders : {false, true}) {
        SCOPED_TRACE(beforeHeaders ? "stalled before the headers" : "stalled in the body");
        RawHttpServer server(stallingHandler(beforeHeaders));
        HttpClient client;
        // With a limit of 1 s of silence, the server is left stalled well beyond it.
        client.setStallTimeout(1s);
        const auto start = std::chrono::steady_clock::now();
        const auto error =
            ExpectThrow<HttpError>([&] { client.get(server.url()); }, "no data received for 1 s");
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // transport() marks a connection failure that may be retried. aborted() stays false, since
        // no stop was asked for.
        EXPECT_TRUE(error && error->transport() && !error->aborted());
        // The lower bound, a little under the limit, allows for timer granularity. The upper bound
        // is loose, for slow machines.
        EXPECT_GE(elapsed, 900ms);
        EXPECT_LT(elapsed, 8s);
    }
}

TEST(HttpClientTransport, FailuresSayWhetherTheyMayBeRetried) {
    const int port = test::FreeLoopbackPort();
    HttpClient client;
    const auto refused =
        ExpectThrow<HttpError>([&] { client.get("http://127.0.0.1:" + std::to_string(port)); }, "");
    // A refused connection is a transport failure and carries no status.
    EXPECT_TRUE(refused && refused->transport() && refused->status() == 0);

    LocalHttpServer server;
    server.routes().Get("/busy", [](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        // A server refusal, with a header the caller may want to read.
        res.set_header("Retry-After", "7");
    });
    server.start();
    const auto busy = ExpectThrow<HttpError>([&] { client.get(server.url("/busy")); }, "503");
    // An error status is not a transport failure and keeps its status code.
    EXPECT_TRUE(busy && !busy->transport() && busy->status() == 503);
    // Headers of a failed answer can still be read, and the lookup ignores case.
    EXPECT_EQ(client.responseHeader("retry-after"), "7");
}

// A range request sends the range and the validator once; the next request asks for the
// whole body again.
TEST(HttpClientRange, SendsRangeAndIfRangeForOneRequest) {
    LocalHttpServer server;
    server.routes().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        // The ETag lets the If-Range validator match, so the server honours the range.
        res.set_header("ETag", "\"v1\"");
        res.set_content("range=" + req.get_header_value("Range") +
                            "|if-range=" + req.get_header_value("If-Range"),
                        "text/plain");
    });
    server.start();
    HttpClient client;
    std::string written;
    // A start of 5 and an end of -1 ask for bytes 5 to the end, sent as "bytes=5-" with the
    // validator as If-Range.
    client.setRange(5, -1, "\"v1\"");
    client.getToWriter(server.url("/echo"),
                       [&](const char* data, std::size_t length) { written.append(data, length); });
    // The server cuts its answer to the range asked for.
    EXPECT_EQ(written, std::string("range=bytes=5-|if-range=\"v1\"").substr(5));
    // The header lookup ignores case: "ETAG" finds "ETag".
    EXPECT_EQ(client.responseHeader("ETAG"), "\"v1\"");
    // The next request sends neither Range nor If-Range.
    EXPECT_EQ(client.get(server.url("/echo")), "range=|if-range=");
}

class HttpsClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.routes().Get("/secret", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("over tls", "text/plain");
        });
        server.start();
    }
    test::TempDir temp;
    // Members start in declaration order: the temporary folder, then the authority made in it,
    // then the TLS server that uses the authority.
    test::TestCa ca{temp / "ca"};
    LocalHttpServer server{ca};
};

TEST_F(HttpsClientTest, VerifiesTheServerAgainstTheGivenAuthority) {
    // The server's certificate is checked and accepted both by address and by host name.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        HttpClient client;
        client.setCaFile(ca.caFile().string());
        EXPECT_EQ(client.get(server.url("/secret", host)), "over tls");
        // 8 is the length of "over tls", taken from the announced Content-Length.
        EXPECT_EQ(client.head(server.url("/secret", host)), 8);
    }
}

TEST_F(HttpsClientTest, RefusesAServerItCannotVerify) {
    // An empty file name leaves only the system's authorities, and the other file holds an
    // authority unrelated to the server's certificate.
    for (const std::string& caFile : {std::string(), ca.otherCaFile().string()}) {
        SCOPED_TRACE(caFile.empty() ? "system authorities only" : "an unrelated authority");
        HttpClient client;
        client.setCaFile(caFile);
        const auto error = ExpectThrow<HttpError>([&] { client.get(server.url("/secret")); }, "");
        // A failed verification is an error, not a stop.
        EXPECT_FALSE(error && error->aborted());
    }
}

TEST_F(HttpsClientTest, AMissingCaFileFailsReadably) {
    HttpClient client;
    client.setCaFile((temp / "no-such-ca.pem").string());
    // The error message names the missing file.
    ExpectThrow<HttpError>([&] { client.get(server.url("/secret")); }, "no-such-ca.pem");
}

} // namespace
} // namespace vidmora
