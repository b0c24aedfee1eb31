#pragma once

#include <filesystem>

namespace vidmora {

// The folder that holds the running executable (links resolved). Throws
// std::filesystem::filesystem_error when the system cannot tell.
std::filesystem::path ExecutableDir();

} // namespace vidmora
