#include "net/HttpClient.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <map>
#include <string_view>

namespace vidmora {
namespace {

constexpr long kMaxRedirects = 15;
// A string option set to null goes back to libcurl's default (for headers: not sent).
constexpr const char* kNone = nullptr;
// The largest receive buffer libcurl takes: fewer, larger writes into the file.
constexpr long kReceiveBufferBytes = 512 * 1024;
// A stop wakes the transfer loop at once (curl_multi_wakeup); the poll time-out is only a
// backstop for a stop that raced with entering the poll.
constexpr int kPollMilliseconds = 100;
constexpr long kCaCacheSeconds = 24L * 3600; // libcurl's default

// curl_global_init is not thread-safe; a function-local static runs it exactly once, and
// later clients on other threads wait for the first one to finish it.
void initCurlOnce() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) {
        throw HttpError(std::string("cannot start libcurl: ") + curl_easy_strerror(result));
    }
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// Failures of the connection rather than of the request: worth making the request again.
bool isTransportFailure(CURLcode result) {
    switch (result) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_SSL_CONNECT_ERROR:
        return true;
    default:
        return false;
    }
}

long parsePort(const std::string& text) {
    long port = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, port);
    if (error != std::errc() || stop != end || port < 1 || port > 65535) {
        throw HttpError("the proxy port \"" + text + "\" is not a number from 1 to 65535");
    }
    return port;
}

// "16 MiB", "8 KiB", "16 bytes": caps are round figures, said the way they were chosen.
std::string ByteCount(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024;
    if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0) {
        return std::to_string(bytes / (kKiB * kKiB)) + " MiB";
    }
    if (bytes >= kKiB && bytes % kKiB == 0) {
        return std::to_string(bytes / kKiB) + " KiB";
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace

struct HttpClient::Impl {
    explicit Impl(HttpClient& owner) : owner(owner) {
        initCurlOnce();
        easy = curl_easy_init();
        multi = curl_multi_init();
        if (easy == nullptr || multi == nullptr) {
            curl_easy_cleanup(easy);
            curl_multi_cleanup(multi);
            throw HttpError("cannot create an HTTP transfer (out of memory)");
        }
        configureOnce();
    }

    ~Impl() {
        curl_slist_free_all(extraHeaders);
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
    }

    // Options that hold for every request of this client.
    void configureOnce() {
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // An aborted transfer does not wait for a name lookup still running.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        // Addresses come from web pages: nothing but HTTP and HTTPS, also after a redirect.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // An empty file name switches the cookie engine on without reading any file; the
        // store belongs to this easy handle, so only this client's requests share it.
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // A body is taken byte for byte as the server sent it: no Accept-Encoding is sent and
        // nothing is decoded, so that sizes and ranges count the same bytes as the file.
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, kNone);
        curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // No proxy until one is set, whatever the environment says.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }

    // Options that may change between requests.
    void configureRequest(const std::string& url, bool headOnly) {
        errorText[0] = '\0';
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        if (headOnly) {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.empty() ? kNone : userAgent.c_str());
        curl_easy_setopt(easy, CURLOPT_REFERER, referer.empty() ? kNone : referer.c_str());
        curl_easy_setopt(easy, CURLOPT_RANGE, range.empty() ? nullptr : range.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, extraHeaders);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE,
                         limiter ? limiter->receiveBufferBytes(kReceiveBufferBytes)
                                 : kReceiveBufferBytes);
        configureTimeouts();
        configureTrust();
        configureProxy();
    }

    // A byte a second for the whole limit stands for "nothing arrives": libcurl ends the
    // transfer when its speed stays below that for the limit.
    void configureTimeouts() {
        const long seconds = static_cast<long>(stallTimeout.count());
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, seconds);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, seconds > 0 ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    }

    // An extra CA file must not cost the system's authorities, so instead of replacing
    // libcurl's CA bundle (CURLOPT_CAINFO) it is added to the TLS context's trust store,
    // together with libcurl's own default bundle and folder (loading the same authority
    // twice is harmless, and this way the outcome does not hang on whether libcurl fills the
    // store before or after this callback).
    void configureTrust() {
        if (caFile.empty()) {
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION,
                             static_cast<curl_ssl_ctx_callback>(nullptr));
            curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, kCaCacheSeconds);
            return;
        }
        char* path = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CAINFO, &path);
        defaultCaBundle = path != nullptr ? path : "";
        path = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CAPATH, &path);
        defaultCaFolder = path != nullptr ? path : "";
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &Impl::addTrustAnchors);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
        // A cached store would carry this file's authorities into later connections that no
        // longer ask for them.
        curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    }

    static CURLcode addTrustAnchors(CURL*, void* sslContext, void* self) {
        auto* impl = static_cast<Impl*>(self);
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
        if (!impl->defaultCaBundle.empty()) {
            X509_STORE_load_file(store, impl->defaultCaBundle.c_str());
        }
        if (!impl->defaultCaFolder.empty()) {
            X509_STORE_load_path(store, impl->defaultCaFolder.c_str());
        }
        if (X509_STORE_load_file(store, impl->caFile.c_str()) != 1) {
            // libcurl replaces the error text of a failed callback with its own.
            impl->trustError = "cannot read the CA file " + impl->caFile;
            return CURLE_SSL_CACERT_BADFILE;
        }
        return CURLE_OK;
    }

    // With the switch off every request goes direct: the empty proxy also overrides
    // http_proxy and friends in the environment. The credentials go to libcurl only, never
    // into a message.
    void configureProxy() {
        if (!proxy.enabled || !proxy.url.empty()) {
            // A null proxy lets libcurl read the environment; a whole address carries its
            // scheme and login, and overrides no_proxy.
            const bool environment = !proxy.enabled && proxy.fromEnvironment;
            curl_easy_setopt(easy, CURLOPT_PROXY,
                             proxy.enabled ? proxy.url.c_str()
                             : environment ? kNone
                                           : "");
            curl_easy_setopt(easy, CURLOPT_NOPROXY, environment ? kNone : "");
            curl_easy_setopt(easy, CURLOPT_PROXYPORT, 0L);
            curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, kNone);
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, kNone);
            return;
        }
        const std::string server = trimmed(proxy.server);
        if (server.empty()) {
            throw HttpError("the HTTP proxy is switched on but no proxy server is set");
        }
        const std::string port = trimmed(proxy.port);
        curl_easy_setopt(easy, CURLOPT_PROXY, server.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, port.empty() ? 0L : parsePort(port));
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
        const bool withLogin = !proxy.username.empty();
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, withLogin ? proxy.username.c_str() : kNone);
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, withLogin ? proxy.password.c_str() : kNone);
    }

    // Sees the header lines of every response, redirects included. Remembers the status
    // line for the error message, and at the end of the headers decides whether the body
    // that follows is kept: the body of an error response never reaches the caller's file.
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            impl->statusLine = trimmed(line);
            impl->headers.clear();
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            impl->headers[lowerCase(trimmed(line.substr(0, colon)))] =
                trimmed(line.substr(colon + 1));
        } else if (line == "\r\n" || line == "\n") {
            long status = 0;
            curl_easy_getinfo(impl->easy, CURLINFO_RESPONSE_CODE, &status);
            impl->discardBody = status >= 400;
        }
        return impl->stopRequested.load(std::memory_order_relaxed) ? 0 : line.size();
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        return static_cast<Impl*>(self)->receive(data, size * count);
    }

    // An exception must not unwind through libcurl's C frames: one thrown by the caller's
    // event handler ends the transfer here and is thrown again once libcurl has returned.
    size_t receive(const char* data, size_t length) {
        try {
            return store(data, length);
        } catch (...) {
            handlerError = std::current_exception();
            return 0;
        }
    }

    size_t store(const char* data, size_t length) {
        if (stopRequested.load(std::memory_order_relaxed)) {
            return 0;
        }
        if (discardBody || (fileSink == nullptr && textSink == nullptr && !writerSink)) {
            return length;
        }
        announceBegin();
        if (textSink != nullptr && cap != nullptr && textSink->size() + length > cap->maxBytes) {
            capExceeded = true;
            return 0;
        }
        if (writerSink) {
            writerSink(data, length);
        } else if (fileSink != nullptr) {
            if (std::fwrite(data, 1, length, fileSink) != length) {
                writeErrno = errno;
                return 0;
            }
        } else {
            textSink->append(data, length);
        }
        received += static_cast<std::int64_t>(length);
        if (owner.onWork) {
            owner.onWork(received);
        }
        // Waiting here keeps libcurl from reading the socket: the limit reaches the server.
        if (limiter && !limiter->take(static_cast<std::int64_t>(length), limiterShare, [this] {
                return stopRequested.load(std::memory_order_relaxed);
            })) {
            return 0;
        }
        return stopRequested.load(std::memory_order_relaxed) ? 0 : length;
    }

    void announceBegin() {
        if (begun) {
            return;
        }
        begun = true;
        curl_off_t announced = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (owner.onWorkBegin) {
            owner.onWorkBegin(announced);
        }
    }

    void requestStop() {
        stopRequested.store(true);
        curl_multi_wakeup(multi);
    }

    void perform(const std::string& url, bool headOnly) {
        received = 0;
        begun = false;
        discardBody = false;
        writeErrno = 0;
        capExceeded = false;
        handlerError = nullptr;
        trustError.clear();
        statusLine.clear();
        headers.clear();
        struct ClearRange {
            Impl& impl;
            ~ClearRange() { impl.clearRange(); }
        } clearRange{*this};
        configureRequest(url, headOnly);

        std::stop_callback stopOnToken(stopToken, [this] { requestStop(); });
        if (stopRequested.load()) {
            throw HttpError("the transfer was stopped", true);
        }
        const CURLcode result = drive();
        char* lastUrl = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &lastUrl);
        effectiveUrl = lastUrl != nullptr ? lastUrl : url;
        if (handlerError) {
            std::rethrow_exception(handlerError);
        }
        if (capExceeded) {
            throw HttpBodyTooLarge(cap->what + " is larger than " + ByteCount(cap->maxBytes));
        }
        if (stopRequested.load() && result != CURLE_OK) {
            throw HttpError("the transfer was stopped", true);
        }
        if (writeErrno != 0) {
            throw writeError(writeErrno);
        }
        if (!trustError.empty()) {
            throw HttpError(trustError);
        }
        if (result != CURLE_OK) {
            const std::string message = failureText(result);
            throw isTransportFailure(result) ? HttpError::transport(message) : HttpError(message);
        }
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 400) {
            throw HttpError::status(statusLine.empty() ? "HTTP status " + std::to_string(status)
                                                       : statusLine,
                                    static_cast<int>(status));
        }
        if (!headOnly) {
            announceBegin(); // an empty body still begins (and ends) a transfer
        }
    }

    // libcurl's words for a time-out speak of bytes per second; the user waited for a
    // connection or for data.
    std::string failureText(CURLcode result) const {
        if (result == CURLE_OPERATION_TIMEDOUT && stallTimeout.count() > 0) {
            curl_off_t connected = 0;
            curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
            const std::string limit = std::to_string(stallTimeout.count()) + " s";
            return connected > 0 ? "no data received for " + limit
                                 : "no connection within " + limit;
        }
        return errorText[0] != '\0' ? trimmed(errorText) : curl_easy_strerror(result);
    }

    void setRange(std::int64_t first, std::int64_t last, const std::string& validator) {
        range = std::to_string(first) + "-" + (last >= 0 ? std::to_string(last) : "");
        curl_slist_free_all(extraHeaders);
        extraHeaders = nullptr;
        if (!validator.empty()) {
            extraHeaders = curl_slist_append(nullptr, ("If-Range: " + validator).c_str());
        }
    }

    void clearRange() {
        range.clear();
        curl_slist_free_all(extraHeaders);
        extraHeaders = nullptr;
    }

    static HttpError writeError(int error) {
        return HttpError(std::string("cannot write the received data: ") + std::strerror(error));
    }

    // Runs the transfer on the multi handle, so that a stop from any thread (which wakes
    // the poll) ends it at once, also while the server sends nothing. CURLE_ABORTED_BY_CALLBACK
    // stands for a transfer that the loop left because of a stop.
    CURLcode drive() {
        curl_multi_add_handle(multi, easy);
        CURLcode result = CURLE_ABORTED_BY_CALLBACK;
        while (!stopRequested.load()) {
            int running = 0;
            CURLMcode state = curl_multi_perform(multi, &running);
            if (state == CURLM_OK && running == 0) {
                result = finishedResult();
                break;
            }
            if (state == CURLM_OK) {
                state = curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
            }
            if (state != CURLM_OK) {
                std::snprintf(errorText, CURL_ERROR_SIZE, "%s", curl_multi_strerror(state));
                result = CURLE_FAILED_INIT;
                break;
            }
        }
        curl_multi_remove_handle(multi, easy);
        return result;
    }

    CURLcode finishedResult() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                return message->data.result;
            }
        }
        return CURLE_OK;
    }

    HttpClient& owner;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    std::string userAgent;
    std::string referer;
    std::string caFile;
    std::string defaultCaBundle;
    std::string defaultCaFolder;
    ProxySettings proxy;
    std::shared_ptr<BandwidthLimiter> limiter;
    BandwidthLimiter::Share limiterShare = nullptr; // the transfer this client's bytes count for
    std::stop_token stopToken;
    std::atomic<bool> stopRequested{false};
    std::string effectiveUrl;
    std::string range;                  // "first-last" for the next GET, empty: the whole body
    curl_slist* extraHeaders = nullptr; // If-Range of the next GET
    std::chrono::seconds stallTimeout{0};
    std::map<std::string, std::string> headers; // of the last response, names in lower case

    // State of the request in progress.
    std::string* textSink = nullptr;
    std::FILE* fileSink = nullptr;
    BodyWriter writerSink;
    std::int64_t received = 0;
    bool begun = false;
    bool discardBody = false;
    int writeErrno = 0;
    const BodyCap* cap = nullptr; // set only for the duration of a capped GET
    bool capExceeded = false;
    std::exception_ptr handlerError;
    std::string trustError;
    std::string statusLine;
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>(*this)) {}

HttpClient::~HttpClient() = default;

void HttpClient::setUserAgent(const std::string& userAgent) {
    impl_->userAgent = userAgent;
}

void HttpClient::setReferer(const std::string& referer) {
    impl_->referer = referer;
}

void HttpClient::setCaFile(const std::string& caFile) {
    impl_->caFile = caFile;
}

void HttpClient::setProxy(const ProxySettings& proxy) {
    impl_->proxy = proxy;
}

void HttpClient::setBandwidthLimiter(std::shared_ptr<BandwidthLimiter> limiter,
                                     BandwidthLimiter::Share share) {
    impl_->limiter = std::move(limiter);
    impl_->limiterShare = share != nullptr ? share : impl_.get();
}

void HttpClient::setStopToken(std::stop_token token) {
    impl_->stopToken = std::move(token);
}

void HttpClient::addCookies(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        if (!line.empty()) {
            curl_easy_setopt(impl_->easy, CURLOPT_COOKIELIST, line.c_str());
        }
    }
}

void HttpClient::setStallTimeout(std::chrono::seconds limit) {
    impl_->stallTimeout = limit;
}

void HttpClient::setRange(std::int64_t first, std::int64_t last, std::string validator) {
    impl_->setRange(first, last, validator);
}

std::string HttpClient::responseHeader(const std::string& name) const {
    const auto found = impl_->headers.find(lowerCase(name));
    return found != impl_->headers.end() ? found->second : std::string();
}

std::string HttpClient::get(const std::string& url) {
    std::string body;
    impl_->textSink = &body;
    impl_->fileSink = nullptr;
    impl_->writerSink = nullptr;
    impl_->perform(url, false);
    return body;
}

std::string HttpClient::getRange(const std::string& url, std::int64_t offset, std::int64_t length) {
    impl_->setRange(offset, offset + length - 1, "");
    return get(url);
}

namespace {

// Holds a cap for one request and lifts it again however the request ends.
class ScopedCap {
public:
    ScopedCap(const HttpClient::BodyCap*& slot, const HttpClient::BodyCap& cap) : slot_(slot) {
        slot_ = &cap;
    }
    ~ScopedCap() { slot_ = nullptr; }
    ScopedCap(const ScopedCap&) = delete;
    ScopedCap& operator=(const ScopedCap&) = delete;

private:
    const HttpClient::BodyCap*& slot_;
};

} // namespace

std::string HttpClient::get(const std::string& url, const BodyCap& cap) {
    const ScopedCap scoped(impl_->cap, cap);
    return get(url);
}

std::string HttpClient::getRange(const std::string& url, std::int64_t offset, std::int64_t length,
                                 const BodyCap& cap) {
    const ScopedCap scoped(impl_->cap, cap);
    return getRange(url, offset, length);
}

int HttpClient::lastStatus() const {
    long status = 0;
    curl_easy_getinfo(impl_->easy, CURLINFO_RESPONSE_CODE, &status);
    return static_cast<int>(status);
}

void HttpClient::getToFile(const std::string& url, std::FILE* file) {
    if (file == nullptr) {
        throw HttpError("no file to write the download into");
    }
    impl_->textSink = nullptr;
    impl_->fileSink = file;
    impl_->writerSink = nullptr;
    impl_->perform(url, false);
    // The last bytes may still sit in the stream's buffer: a full disk shows only here.
    if (std::fflush(file) != 0) {
        throw Impl::writeError(errno);
    }
}

void HttpClient::getToWriter(const std::string& url, const BodyWriter& write) {
    impl_->textSink = nullptr;
    impl_->fileSink = nullptr;
    impl_->writerSink = write;
    struct ForgetWriter {
        BodyWriter& writer;
        ~ForgetWriter() { writer = nullptr; }
    } forget{impl_->writerSink};
    impl_->perform(url, false);
}

std::int64_t HttpClient::head(const std::string& url) {
    impl_->textSink = nullptr;
    impl_->fileSink = nullptr;
    impl_->writerSink = nullptr;
    impl_->perform(url, true);
    curl_off_t length = -1;
    curl_easy_getinfo(impl_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length;
}

void HttpClient::requestStop() {
    impl_->requestStop();
}

std::string HttpClient::effectiveUrl() const {
    return impl_->effectiveUrl;
}

} // namespace vidmora
