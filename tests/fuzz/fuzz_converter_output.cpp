// The converter's error output, fed in chunks as the runner reads it; the first byte
// picks the chunk size so that markers land across chunk borders too.
#include "download/convert/ConverterProgress.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t chunk = (static_cast<std::size_t>(data[0]) + 1) * 16;
    const std::string_view output(reinterpret_cast<const char*>(data + 1), size - 1);
    vidmora::ConverterProgress progress;
    for (std::size_t pos = 0; pos < output.size(); pos += chunk) {
        progress.feed(output.substr(pos, chunk));
    }
    return 0;
}
