/*
 * Tests a stdio stream's descriptor with isatty on POSIX systems.
 */
#include "Terminal.h"

#include <unistd.h>

namespace vidmora::get {

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

} // namespace vidmora::get
