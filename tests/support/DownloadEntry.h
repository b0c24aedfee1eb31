#pragma once

#include "intake/TItem.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vidmora::test {

// An entry of the primary site as Start hands it to a download run: the stream `url` of
// `size` bytes, saved into `folder` as `name` in the format kept as downloaded.
inline TItem DownloadEntry(std::uint32_t key, const std::string& url, std::int64_t size,
                           const std::filesystem::path& folder, const std::string& name = "Clip") {
    TItem item;
    item.thread_id = key;
    item.url = url;
    item.size = size;
    item.server = 38;
    item.saveto = folder.string();
    item.title = name;
    item.filename = name;
    item.status = kStatusDownloading;
    return item;
}

} // namespace vidmora::test
