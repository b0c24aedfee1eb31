#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vidmora {

// Raised by StreamVariants when a playlist cannot be read; the grabber treats it as a
// parse failure of the media response.
class StreamVariantsError : public std::runtime_error {
public:
    explicit StreamVariantsError(const std::string& what) : std::runtime_error(what) {}
};

// The base of `address` for resolving the relative lines of a playlist fetched from it:
// every "/"-separated piece but the last, each followed by "/", or empty with fewer than
// two pieces. Empty pieces are dropped (so doubled slashes collapse), a carriage return or
// line feed cuts too, and a stretch in single or double quotes is never cut. The first
// "https:/" (any case) becomes "https://"; "http:" keeps its single slash.
std::string UrlBase(std::string_view address);

// The variant addresses of an HLS master playlist, in playlist order, each followed by
// "\r\n": for every line containing "#EXT-X-STREAM-INF" (any case) the line right after
// it, unchanged, with `base` in front. Lines end at "\r\n", "\r" or "\n"; a line break at
// the very end of the text starts no further line. Empty when the playlist has no variant
// tag. Throws StreamVariantsError when a variant tag is the last line, GrabLimitError
// past GrabLimits::kVariants variants.
std::string StreamVariants(std::string_view playlist, std::string_view base);

} // namespace vidmora
