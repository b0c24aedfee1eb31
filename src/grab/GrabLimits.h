#pragma once

#include <cstddef>
#include <stdexcept>

namespace vidmora {

// A page or media response that goes past one of GrabLimits. what() says which.
class GrabLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How much of what a server sends the grabber holds at most. Each is far above what a
// real page needs, so that only an answer built to exhaust memory meets them.
struct GrabLimits {
    // A video page; real ones are well under 1 MiB.
    static constexpr std::size_t kPageBytes = 16 * 1024 * 1024;
    // The media response, a JSON list of a few files or a master playlist of a few
    // variants. Read into a JSON tree it takes several times its size.
    static constexpr std::size_t kMediaResponseBytes = 2 * 1024 * 1024;
    // The variants of a master playlist listed by StreamVariants.
    static constexpr std::size_t kVariants = 1000;
    // The pieces of a media expression looked up in the page; a real one joins a handful.
    static constexpr int kMediaPieces = 256;
    // The qualities read from a page; a real page lists a few.
    static constexpr std::size_t kQualities = 1000;
};

} // namespace vidmora
