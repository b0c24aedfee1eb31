#include "download/DownloadContainer.h"

#include "download/convert/OutputFormat.h"

#include <array>
#include <fstream>
#include <string_view>

namespace vidmora {
namespace {

constexpr std::size_t kTsPacket = 188;
constexpr char kTsSync = 0x47;
// Enough for the sync bytes of three transport stream packets.
constexpr std::size_t kHeadSize = 3 * kTsPacket;

bool isIsoMedia(std::string_view head) {
    // Every ISO media file starts with a box: a 32-bit size, then its four-letter type.
    if (head.size() < 8) {
        return false;
    }
    const std::string_view type = head.substr(4, 4);
    return type == "ftyp" || type == "styp" || type == "moov";
}

bool isTransportStream(std::string_view head) {
    if (head.size() < kHeadSize) {
        return false;
    }
    for (std::size_t at = 0; at < kHeadSize; at += kTsPacket) {
        if (head[at] != kTsSync) {
            return false;
        }
    }
    return true;
}

} // namespace

const char* DownloadContainerExtension(const std::filesystem::path& file) {
    std::array<char, kHeadSize> buffer{};
    std::ifstream in(file, std::ios::binary);
    in.read(buffer.data(), buffer.size());
    const std::string_view head(buffer.data(), static_cast<std::size_t>(in.gcount()));
    if (head.substr(0, 3) == "FLV") {
        return DownloadExtension();
    }
    if (isIsoMedia(head)) {
        return ".mp4";
    }
    if (isTransportStream(head)) {
        return ".ts";
    }
    return DownloadExtension();
}

} // namespace vidmora
