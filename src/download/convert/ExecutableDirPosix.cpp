/*
 * Finds the executable's folder from the link /proc/self/exe.
 */
#include "download/convert/ExecutableDir.h"

namespace vidmora {

std::filesystem::path ExecutableDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

} // namespace vidmora
