/*
 * Tests a stdio stream's descriptor with _isatty on Windows.
 */
#include "Terminal.h"

#include <io.h>

namespace vidmora::get {

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

} // namespace vidmora::get
