/*
 * Checks a proxy address before it reaches libcurl and returns the first reason it cannot serve,
 * or an empty string when it can. Cheap byte checks run first. The text is then parsed with
 * libcurl's URL API, and its scheme, host, port, path, query and fragment are read back through
 * Part, where each absent part counts as empty.
 */
#include "net/ProxyUrl.h"

#include <curl/curl.h>

#include <array>
#include <memory>
#include <string_view>

namespace vidmora {

namespace {

constexpr std::size_t kLongestProxyUrl = 2048;
constexpr std::array<std::string_view, 4> kProxySchemes = {"http", "https", "socks5", "socks5h"};

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct PartDeleter {
    void operator()(char* part) const { curl_free(part); }
};

// The part of a parsed address, empty when it has none.
std::string Part(CURLU* url, CURLUPart which) {
    char* raw = nullptr;
    // curl_url_get fails for a part the address lacks, such as a port that was never given or a
    // missing query, and that failure becomes an empty string. The unique_ptr hands the returned
    // copy back to curl_free.
    if (curl_url_get(url, which, &raw, 0) != CURLUE_OK) {
        return {};
    }
    const std::unique_ptr<char, PartDeleter> owned(raw);
    return raw != nullptr ? std::string(raw) : std::string();
}

} // namespace

std::string ProxyUrlProblem(const std::string& text) {
    if (text.empty()) {
        return "the proxy address is empty";
    }
    if (text.size() > kLongestProxyUrl) {
        return "the proxy address is longer than 2 KiB";
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 127) {
            return "the proxy address holds a blank or a control character";
        }
    }
    const std::string full = text.find("://") == std::string::npos ? "http://" + text : text;
    const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) {
        return "cannot read the proxy address (out of memory)";
    }
    const std::string shape = "; write it as http://, https:// or socks5:// followed by "
                              "[USER:PASSWORD@]HOST[:PORT]";
    // CURLU_NON_SUPPORT_SCHEME lets the parse succeed even for schemes this libcurl build does not
    // handle, so an unknown scheme reaches the scheme check below and gets its own message.
    if (curl_url_set(url.get(), CURLUPART_URL, full.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK) {
        return "the proxy address does not parse" + shape;
    }
    const std::string scheme = Part(url.get(), CURLUPART_SCHEME);
    bool known = false;
    for (const std::string_view proxyScheme : kProxySchemes) {
        known = known || scheme == proxyScheme;
    }
    if (!known) {
        return "the proxy address has the scheme \"" + scheme + "\"" + shape;
    }
    if (Part(url.get(), CURLUPART_HOST).empty()) {
        return "the proxy address names no host" + shape;
    }
    const std::string port = Part(url.get(), CURLUPART_PORT);
    if (port == "0") {
        return "the proxy address has the port 0" + shape;
    }
    const std::string path = Part(url.get(), CURLUPART_PATH);
    if ((!path.empty() && path != "/") || !Part(url.get(), CURLUPART_QUERY).empty() ||
        !Part(url.get(), CURLUPART_FRAGMENT).empty()) {
        return "the proxy address has a path or a query, which a proxy does not take" + shape;
    }
    return {};
}

} // namespace vidmora
