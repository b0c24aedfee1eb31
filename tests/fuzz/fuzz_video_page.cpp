// Ordinary web pages and the answers around them: tags, metadata, JSON-LD, addresses,
// Content-Disposition file names.
#include "grab/MediaAnswer.h"
#include "grab/VideoPageReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    vidmora::ReadVideoPage(page, "https://example.org/dir/page.html?q=1");
    vidmora::DispositionFileName(page);
    vidmora::WithoutExtension(vidmora::AddressFileName(page));
    vidmora::IsMediaAnswer(page, page, page);
    vidmora::IsPlaylistAnswer(page, page);
    vidmora::IsDashAnswer(page, page);
    return 0;
}
