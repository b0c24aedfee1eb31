#pragma once

#include "net/BandwidthLimiter.h"
#include "net/ProxySettings.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace vidmora {

// A failed request: transport error, HTTP status of 400 or more after redirects, a body
// shorter than announced, a write error, or an abort. what() is the readable message.
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const std::string& message, bool aborted = false)
        : std::runtime_error(message), aborted_(aborted) {}
    // A failure of the connection itself (refused, reset, a body cut short, a time-out, a
    // TLS read error): the same request may well succeed when made again.
    static HttpError transport(const std::string& message) {
        HttpError error(message);
        error.transport_ = true;
        return error;
    }
    // A response with the HTTP status `status` (400 or more).
    static HttpError status(const std::string& message, int status) {
        HttpError error(message);
        error.status_ = status;
        return error;
    }

    // True when the transfer ended because it was stopped (stop token or abort()).
    bool aborted() const { return aborted_; }
    bool transport() const { return transport_; }
    // The failing response's HTTP status; 0 when the failure was no error status.
    int status() const { return status_; }

private:
    bool aborted_;
    bool transport_ = false;
    int status_ = 0;
};

// A body read into memory grew past its cap (see HttpClient::BodyCap); reading stopped
// there. A property of the answer, so asking again does not help.
class HttpBodyTooLarge : public HttpError {
public:
    using HttpError::HttpError;
};

// An HTTP/HTTPS client for one request or one short series of requests. Its requests
// share one cookie store that no other client sees. Follows up to 15 redirects and
// verifies the server's certificate. Asks for no content encoding and decodes none: a body
// comes byte for byte as the server sent it. Not thread-safe: one client belongs to one thread,
// except requestStop()/the stop token, which may come from any thread.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setUserAgent(const std::string& userAgent); // empty: libcurl sends none
    void setReferer(const std::string& referer);     // empty: none
    void setCaFile(const std::string& caFile); // extra trust anchors (PEM), beside the system's
    // Enabled: through the HTTP proxy server:port (port empty: libcurl's default, or one
    // given in `server`), with Basic login when a user name is set, or through the whole
    // address `url` when set; an enabled proxy without a server or with a bad port fails
    // every request. Disabled: direct, also when http_proxy and friends are set in the
    // environment, unless `fromEnvironment` asks for them.
    void setProxy(const ProxySettings& proxy);
    void setStopToken(std::stop_token token); // stop acts as requestStop()
    // Connecting, and each wait for the next byte, may take at most `limit`; a request that
    // exceeds it fails as a transport failure. Zero: no limit (libcurl's defaults).
    void setStallTimeout(std::chrono::seconds limit);
    // The next GET asks for the bytes from `first` to `last` (-1: to the end), and with a
    // non-empty `validator` (an ETag or a Last-Modified date) sends it as If-Range, so that
    // a changed file comes whole (200) instead of as a piece of something else. Holds for
    // one request only.
    void setRange(std::int64_t first, std::int64_t last = -1, std::string validator = {});
    // The body bytes of every later request are paid for in `limiter`, shared with other
    // clients, as part of the transfer `share` (null: this client alone); null: no limit.
    void setBandwidthLimiter(std::shared_ptr<BandwidthLimiter> limiter,
                             BandwidthLimiter::Share share = nullptr);
    // Adds cookies in the Netscape cookie-file format, one line each.
    void addCookies(const std::vector<std::string>& lines);

    // Fired once per GET when the body begins (after redirects; for an empty body when the
    // request ends), with the announced body size: the Content-Length, -1 when none was
    // announced (chunked or read-to-close). Not fired for a failed request's error page.
    std::function<void(std::int64_t announced)> onWorkBegin;
    // Fired as bytes arrive, with the body bytes received so far in this transfer.
    // Kept cheap: it runs on the transfer thread.
    std::function<void(std::int64_t received)> onWork;

    std::string get(const std::string& url);

    // The most a body read into memory may hold, and what the body is for messages ("the
    // page"). Reading stops at the first byte past the cap, so a server never decides how
    // much memory a request takes.
    struct BodyCap {
        std::size_t maxBytes = 0;
        std::string what;
    };
    // As get(); a body longer than `cap.maxBytes` fails with HttpBodyTooLarge
    // ("the page is larger than 16 MiB").
    std::string get(const std::string& url, const BodyCap& cap);
    // Bytes offset .. offset + length - 1 of the body (a Range request). A server that
    // ignores the range answers 200 with the whole body, which is returned as it came.
    std::string getRange(const std::string& url, std::int64_t offset, std::int64_t length);
    std::string getRange(const std::string& url, std::int64_t offset, std::int64_t length,
                         const BodyCap& cap);
    // Writes the body straight into `file` (opened for writing by the caller).
    void getToFile(const std::string& url, std::FILE* file);
    // Hands the body to `write` piece by piece as it arrives; `write` may throw to end the
    // request.
    using BodyWriter = std::function<void(const char* data, std::size_t length)>;
    void getToWriter(const std::string& url, const BodyWriter& write);
    // The Content-Length of the response; -1 when it has none.
    std::int64_t head(const std::string& url);

    // Ends the transfer in flight (from onWork or from any thread) within a few milliseconds,
    // also while the server sends nothing; it fails with HttpError::aborted() == true. The
    // stop holds for the client's later requests too, so a stop that comes between two
    // requests is not lost.
    void requestStop();

    // The HTTP status of the last response (after redirects); 0 when none arrived.
    int lastStatus() const;

    // The value of the header `name` (any case) of the last response, without the
    // surrounding blanks; empty when it had none. Readable from onWorkBegin on.
    std::string responseHeader(const std::string& name) const;

    // The address the last request ended at, after redirects.
    std::string effectiveUrl() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vidmora
