#pragma once

#include <cstdint>
#include <string>

namespace vidmora {

// Size in bytes of the first entry matching `filename`, whose last part may hold the
// wildcards "*" and "?"; 0 when nothing matches.
std::int64_t FileSize(const std::string& filename);

} // namespace vidmora
