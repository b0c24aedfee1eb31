#pragma once

#include <stdexcept>
#include <string>

namespace vidmora {

// An answer to a byte-range request that does not hold the bytes asked for (other bytes, a
// full size that disagrees, a body of another length). Never written; the attempt fails and
// may be made again, as a server that answered wrongly once may answer right the next time.
class HlsRangeRefused : public std::runtime_error {
public:
    explicit HlsRangeRefused(const std::string& message) : std::runtime_error(message) {}
};

} // namespace vidmora
