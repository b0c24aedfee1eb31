/*
 * Resolves a reference against a base address by RFC 3986 section 5. SplitUrl cuts both addresses
 * into scheme, authority, path, query and fragment. Resolve chooses which parts come from the
 * reference and which from the base, and MergePaths and RemoveDotSegments build the path. JoinUrl
 * puts the parts back together, and ResolveUrl bounds the lengths of the inputs and of the result
 * around all of this.
 */
#include "net/UrlResolve.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace vidmora {
namespace {

// The five parts of an address; a missing authority, query or fragment is distinct from
// an empty one ("http://h/p?" keeps its empty query).
struct UrlParts {
    std::optional<std::string> scheme;
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

UrlParts SplitUrl(const std::string& url) {
    UrlParts parts;
    std::string rest = url;
    // The fragment is cut off first and the query next, so a '?' inside a fragment, or a ':' or
    // '/' inside a query, is never taken for a delimiter further on.
    if (auto hash = rest.find('#'); hash != std::string::npos) {
        parts.fragment = rest.substr(hash + 1);
        rest.erase(hash);
    }
    if (auto question = rest.find('?'); question != std::string::npos) {
        parts.query = rest.substr(question + 1);
        rest.erase(question);
    }
    // A scheme is letters, digits, '+', '-', '.' before the first ':' and before any '/'.
    auto colon = rest.find(':');
    auto slash = rest.find('/');
    // Only a colon that comes before any '/' can end a scheme, so "a/b:c" stays a path. A first
    // character that is not a letter, as in "1:2", also keeps the whole text as a path.
    if (colon != std::string::npos && colon > 0 && (slash == std::string::npos || colon < slash)) {
        bool valid = std::isalpha(static_cast<unsigned char>(rest[0])) != 0;
        for (std::size_t i = 1; i < colon && valid; ++i) {
            unsigned char c = static_cast<unsigned char>(rest[i]);
            valid = std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
        }
        if (valid) {
            parts.scheme = rest.substr(0, colon);
            rest.erase(0, colon + 1);
        }
    }
    // After "//" the authority runs to the next '/' or to the end: "//host/p" gives authority
    // "host" and path "/p", while "//host" gives an empty path.
    if (rest.rfind("//", 0) == 0) {
        auto end = rest.find('/', 2);
        parts.authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        rest.erase(0, end == std::string::npos ? rest.size() : end);
    }
    parts.path = rest;
    return parts;
}

// Section 5.2.4: drops "." segments and lets ".." remove the segment before it. Walks the
// input once, so thousands of segments cost no more than their length.
std::string RemoveDotSegments(std::string_view input) {
    std::string output;
    const auto dropLastSegment = [&output] {
        const auto last = output.rfind('/');
        output.erase(last == std::string::npos ? 0 : last);
    };
    std::size_t i = 0;
    while (i < input.size()) {
        const std::string_view rest = input.substr(i);
        if (rest.starts_with("../")) {
            i += 3;
        } else if (rest.starts_with("./") || rest.starts_with("/./")) {
            i += 2;
        } else if (rest == "/.") {
            output += '/';
            break;
        } else if (rest.starts_with("/../")) {
            i += 3;
            dropLastSegment();
        } else if (rest == "/..") {
            dropLastSegment();
            output += '/';
            break;
        } else if (rest == "." || rest == "..") {
            break;
        } else {
            // An ordinary segment is copied with its leading '/' up to the next '/'. For example,
            // "/a/b/../c/./d" yields "/a", then "/a/b", goes back to "/a" at "/../", adds "/c",
            // skips "/./", and ends as "/a/c/d".
            const auto next = rest.find('/', rest[0] == '/' ? 1 : 0);
            output += rest.substr(0, next);
            i = next == std::string_view::npos ? input.size() : i + next;
        }
    }
    return output;
}

// Section 5.2.3.
std::string MergePaths(const UrlParts& base, const std::string& referencePath) {
    // For example, base path "/dir/list.m3u8" with "seg1.ts" gives "/dir/seg1.ts". A base that has
    // an authority but no path gives "/seg1.ts", and a base path without any '/' is replaced
    // whole.
    if (base.authority && base.path.empty()) {
        return "/" + referencePath;
    }
    auto last = base.path.rfind('/');
    if (last == std::string::npos) {
        return referencePath;
    }
    return base.path.substr(0, last + 1) + referencePath;
}

// Declared here so that ResolveUrl, which is defined before it, can call it.
std::string Resolve(const std::string& base, const std::string& reference);

// Section 5.3.
std::string JoinUrl(const UrlParts& parts) {
    std::string url;
    if (parts.scheme) {
        url += *parts.scheme + ":";
    }
    if (parts.authority) {
        url += "//" + *parts.authority;
    }
    url += parts.path;
    if (parts.query) {
        url += "?" + *parts.query;
    }
    if (parts.fragment) {
        url += "#" + *parts.fragment;
    }
    return url;
}

} // namespace

std::string ResolveUrl(const std::string& base, const std::string& reference) {
    // Both inputs are bounded before any splitting, which keeps the work small. The result is
    // checked as well, because a relative reference gains the base's directory.
    for (const std::string* address : {&base, &reference}) {
        if (address->size() > kMaxAddressBytes) {
            throw AddressTooLong("an address is longer than 8 KiB");
        }
    }
    std::string resolved = Resolve(base, reference);
    if (resolved.size() > kMaxAddressBytes) {
        throw AddressTooLong("an address is longer than 8 KiB");
    }
    return resolved;
}

namespace {

std::string Resolve(const std::string& base, const std::string& reference) {
    const UrlParts r = SplitUrl(reference);
    const UrlParts b = SplitUrl(base);
    UrlParts t;
    // The base's fragment is never carried over; only the reference's fragment is kept.
    t.fragment = r.fragment;
    if (r.scheme) {
        t.scheme = r.scheme;
        t.authority = r.authority;
        t.path = RemoveDotSegments(r.path);
        t.query = r.query;
        return JoinUrl(t);
    }
    t.scheme = b.scheme;
    if (r.authority) {
        t.authority = r.authority;
        t.path = RemoveDotSegments(r.path);
        t.query = r.query;
        return JoinUrl(t);
    }
    t.authority = b.authority;
    if (r.path.empty()) {
        t.path = b.path;
        t.query = r.query ? r.query : b.query;
    } else {
        t.path = RemoveDotSegments(r.path[0] == '/' ? r.path : MergePaths(b, r.path));
        t.query = r.query;
    }
    return JoinUrl(t);
}

} // namespace

} // namespace vidmora
