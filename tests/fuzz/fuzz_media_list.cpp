// The JSON media list of the grabber.
#include "grab/MediaList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        vidmora::ReadMediaList(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const vidmora::MediaListError&) {
        // Unreadable lists are parse failures; anything else escaping is a bug.
    }
    return 0;
}
