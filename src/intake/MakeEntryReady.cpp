#include "intake/MakeEntryReady.h"

#include "intake/CleanTitle.h"
#include "intake/SafeFileName.h"

namespace vidmora {

void MakeEntryReady(TItem& entry, std::int32_t format, const std::string& saveto) {
    entry.title = CleanTitle(entry.title);
    // The title the user sees keeps the clean-up alone; the file name must also be valid
    // on this platform, or the final rename would fail and leave the random name.
    entry.filename = SafeFileName(entry.title);
    entry.format = format;
    entry.saveto = saveto;
    entry.status = kStatusReady;
}

bool UseHighQuality(TItem& entry) {
    if (entry.url_hq.empty()) {
        return false;
    }
    entry.url = entry.url_hq;
    entry.size = entry.size_hq;
    return true;
}

} // namespace vidmora
