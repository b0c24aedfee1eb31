/*
 * Classifies a server's answer as a media file, an HLS playlist or a DASH manifest, and derives
 * file names from its headers and address. The public checks are built from small private readers.
 * pathOf and extensionOf isolate an address's extension, mediaType normalises a Content-Type, and
 * bodyStart skips what may precede a body's first text. parameter and percentDecoded pull a
 * Content-Disposition file name.
 */
#include "grab/MediaAnswer.h"

#include "intake/AsciiCase.h"

#include <array>

namespace vidmora {
namespace {

// The path of an address: after the authority, before the query and fragment.
std::string_view pathOf(std::string_view address) {
    address = address.substr(0, address.find_first_of("?#"));
    const std::size_t scheme = address.find("://");
    if (scheme != std::string_view::npos) {
        const std::size_t slash = address.find('/', scheme + 3);
        return slash == std::string_view::npos ? std::string_view() : address.substr(slash);
    }
    return address;
}

std::string extensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a directory, as in "/a.b/file", which has no
    // extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return ToLowerAscii(name.substr(dot + 1));
}

bool isMediaExtension(std::string_view extension) {
    static constexpr std::array<std::string_view, 20> extensions{
        "mp4", "webm", "mkv", "mov", "m4v", "avi", "flv", "wmv",  "mpg", "mpeg",
        "ts",  "3gp",  "ogv", "m4a", "mp3", "aac", "ogg", "opus", "wav", "flac"};
    for (std::string_view known : extensions) {
        if (extension == known) {
            return true;
        }
    }
    return false;
}

// The media type of a Content-Type header: lower case, without parameters and blanks.
std::string mediaType(std::string_view contentType) {
    // Only spaces are trimmed, not tabs: "Video/MP4 ; codecs=x" becomes "video/mp4".
    contentType = contentType.substr(0, contentType.find(';'));
    while (!contentType.empty() && contentType.back() == ' ') {
        contentType.remove_suffix(1);
    }
    while (!contentType.empty() && contentType.front() == ' ') {
        contentType.remove_prefix(1);
    }
    return ToLowerAscii(contentType);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is copied unchanged, so "%zz" and a trailing "%4"
        // survive as written; "%20" gives 2*16+0 = 32, a space.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string_view afterLastSlash(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The start of a body past blanks and a UTF-8 byte order mark.
std::string_view bodyStart(std::string_view body) {
    if (body.starts_with("\xEF\xBB\xBF")) {
        body.remove_prefix(3);
    }
    while (!body.empty() && static_cast<unsigned char>(body.front()) <= 32) {
        body.remove_prefix(1);
    }
    return body;
}

// The value of parameter `name` in a header's "; name=value" list; quoted values keep what
// is between the quotes (with backslash escapes undone).
std::string parameter(std::string_view header, std::string_view name) {
    // Scanning starts after the first ";", so the disposition type is never taken for a parameter;
    // a segment without "=" ends the search with an empty result.
    std::size_t pos = header.find(';');
    while (pos != std::string_view::npos) {
        ++pos;
        while (pos < header.size() && header[pos] == ' ') {
            ++pos;
        }
        const std::size_t equals = header.find('=', pos);
        if (equals == std::string_view::npos) {
            return {};
        }
        std::string_view key = header.substr(pos, equals - pos);
        while (!key.empty() && key.back() == ' ') {
            key.remove_suffix(1);
        }
        std::size_t at = equals + 1;
        while (at < header.size() && header[at] == ' ') {
            ++at;
        }
        std::string value;
        if (at < header.size() && header[at] == '"') {
            // The next ";" is sought only after the closing quote, so filename="a;b.mp4" keeps
            // "a;b.mp4" whole.
            for (++at; at < header.size() && header[at] != '"'; ++at) {
                if (header[at] == '\\' && at + 1 < header.size()) {
                    ++at;
                }
                value += header[at];
            }
            pos = header.find(';', at);
        } else {
            pos = header.find(';', at);
            value = header.substr(at, (pos == std::string_view::npos ? header.size() : pos) - at);
            while (!value.empty() && value.back() == ' ') {
                value.pop_back();
            }
        }
        // Only the key is lowered, so `name` must be passed in lower case; "filename" and
        // "filename*" stay distinct keys.
        if (ToLowerAscii(key) == name) {
            return value;
        }
    }
    return {};
}

} // namespace

bool HasMediaExtension(std::string_view address) {
    return isMediaExtension(extensionOf(pathOf(address)));
}

bool HasPlaylistExtension(std::string_view address) {
    return extensionOf(pathOf(address)) == "m3u8";
}

bool IsMediaAnswer(std::string_view contentType, std::string_view address,
                   std::string_view dispositionName) {
    const std::string type = mediaType(contentType);
    // Playlist and DASH types are refused before the video/ and audio/ test, because a type such
    // as audio/x-mpegurl would otherwise pass it.
    if (type.find("mpegurl") != std::string::npos || type.find("dash") != std::string::npos) {
        return false;
    }
    if (type.starts_with("video/") || type.starts_with("audio/")) {
        return true;
    }
    const bool generic =
        type.empty() || type == "application/octet-stream" || type == "binary/octet-stream";
    // Example: "application/octet-stream" from ".../get?id=1" with the disposition name "clip.mkv"
    // counts as media through the name.
    return generic &&
           (HasMediaExtension(address) || isMediaExtension(extensionOf(dispositionName)));
}

bool IsPlaylistAnswer(std::string_view contentType, std::string_view body) {
    return mediaType(contentType).find("mpegurl") != std::string::npos ||
           bodyStart(body).starts_with("#EXTM3U");
}

bool IsDashAnswer(std::string_view contentType, std::string_view body) {
    if (mediaType(contentType).find("dash+xml") != std::string::npos) {
        return true;
    }
    const std::string_view start = bodyStart(body).substr(0, 1024);
    // Only the first 1024 bytes after blanks are searched and "<MPD" is matched case-sensitively;
    // an XML prolog before it is allowed.
    return start.starts_with("<") && start.find("<MPD") != std::string_view::npos;
}

std::string DispositionFileName(std::string_view header) {
    std::string name;
    const std::string extended = parameter(header, "filename*");
    // Example: filename*=UTF-8''clip%20one.mp4 gives "clip one.mp4"; a value without the ''
    // separator is ignored and plain filename is used.
    if (const std::size_t quotes = extended.find("''"); quotes != std::string::npos) {
        name = percentDecoded(std::string_view(extended).substr(quotes + 2));
    }
    if (name.empty()) {
        name = parameter(header, "filename");
    }
    // Directories are cut after decoding, so "/" or "\" in the decoded name drops everything
    // before it.
    return std::string(afterLastSlash(name));
}

std::string AddressFileName(std::string_view address) {
    // The segment is cut before decoding, so an encoded "%2F" stays in the name as a "/".
    return percentDecoded(afterLastSlash(pathOf(address)));
}

std::string WithoutExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 is kept, so ".mp4" stays whole, while "clip.tar.mp4" loses only ".mp4".
    return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

} // namespace vidmora
