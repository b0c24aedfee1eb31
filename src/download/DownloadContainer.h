#pragma once

#include <filesystem>

namespace vidmora {

// The extension that tells what a downloaded file really is, judged from its first bytes
// (an address says nothing reliable: a page's ".flv" link may deliver MP4, an HLS stream
// is MPEG-TS or fragmented MP4): ".mp4" for an ISO media file, ".ts" for an MPEG
// transport stream, otherwise ".flv", the extension downloads have always had.
const char* DownloadContainerExtension(const std::filesystem::path& file);

} // namespace vidmora
