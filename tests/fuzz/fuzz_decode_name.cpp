// Title decoders: any text decodes, nothing crashes.
#include "intake/DecodeName.h"

#include <cstddef>
#include <cstdint>
#include <string>

// All six decoders get the same arbitrary bytes, NULs included, because the string is built with
// an explicit size. Results are discarded, so only a crash or sanitizer report fails.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    vidmora::_decode_name(text);
    vidmora::_decode_name_break(text);
    vidmora::_decode_name_xtube(text);
    vidmora::_decode_name_facebook(text);
    vidmora::_decode_name_dailymotion(text);
    vidmora::_decode_name_metacafe(text);
    return 0;
}
