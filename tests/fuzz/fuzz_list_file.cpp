// The kept download list: any file reads without a crash, and whatever it says, every entry
// read names a plain file and, when it has one, a part of that file.
#include "download/ListFile.h"
#include "intake/PartName.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vidmora::ListRead read =
        vidmora::ReadListText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const vidmora::KeptEntry& kept : read.entries) {
        if (!vidmora::IsPlainFileName(kept.item.filename) ||
            (!kept.item.filenamet.empty() &&
             !vidmora::IsPartNameOf(kept.item.filenamet, kept.item.filename))) {
            std::abort();
        }
    }
    return 0;
}
