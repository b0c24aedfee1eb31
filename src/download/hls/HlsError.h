#pragma once

#include <stdexcept>
#include <string>

namespace vidmora {

// An HLS stream that cannot be downloaded: a playlist that cannot be read, a stream of a
// kind that is refused (live, SAMPLE-AES, ...), a segment that keeps failing, a key or
// decryption failure. what() is a readable message for the user.
class HlsError : public std::runtime_error {
public:
    explicit HlsError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace vidmora
