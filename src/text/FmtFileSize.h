#pragma once

#include <cstdint>
#include <string>

namespace vidmora {

// "N b" below 1024 (negative values included), "N Kb" up to 999 999 (halves round up),
// "N.NN Mb" from 1 000 000, with the process-wide decimal separator.
std::string FmtFileSize(std::int64_t size);

} // namespace vidmora
