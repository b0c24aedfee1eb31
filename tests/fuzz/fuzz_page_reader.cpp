// Video page reading: title, quality list, media address assembly.
#include "grab/GrabLimits.h"
#include "grab/PageReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    vidmora::TextBetween(page, "<title>", "</title>");
    const auto qualities = vidmora::QualityList(page);
    try {
        vidmora::MediaAddress(page, vidmora::StandardIndex(qualities));
        if (const int hq = vidmora::HighQualityIndex(qualities); hq >= 0) {
            vidmora::MediaAddress(page, hq);
        }
    } catch (const vidmora::GrabLimitError&) {
        // An address longer than any real one: refused with a message.
    }
    vidmora::RemoveComments(page);
    return 0;
}
