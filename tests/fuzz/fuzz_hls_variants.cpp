// Master playlist reading: the address before the first NUL, the playlist after it.
#include "FuzzInput.h"
#include "grab/GrabLimits.h"
#include "grab/HlsVariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [address, playlist] = SplitFuzzInput(data, size);
    const std::string base = vidmora::UrlBase(address);
    try {
        vidmora::StreamVariants(playlist, base);
    } catch (const vidmora::StreamVariantsError&) {
        // A variant tag on the last line: a parse failure the grabber handles.
    } catch (const vidmora::GrabLimitError&) {
        // More variants than any real playlist lists: refused with a message.
    }
    return 0;
}
