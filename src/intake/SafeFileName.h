#pragma once

#include <string>
#include <string_view>

namespace vidmora {

enum class FileNameRules {
    Posix,   // any byte but "/" and NUL
    Windows, // also no <>:"/\|?*, control characters, reserved device names, trailing dot/blank
};

// The rules of the system this program was built for.
FileNameRules ThisPlatformFileNameRules();

// Room left in a file name for what the finishing stage appends to the base name:
// "_" + three random letters + ".mpeg", the longest extension.
inline constexpr std::size_t kFileNameSuffixRoom = 9;

// The base of a file name made from a cleaned title, valid under `rules`: at most
// 255 - kFileNameSuffixRoom bytes, cut at a UTF-8 character boundary, without leading
// dots, and "video" when nothing usable is left, so a download never becomes a hidden
// file (".flv", "..x.flv").
std::string SafeFileName(std::string_view cleanTitle,
                         FileNameRules rules = ThisPlatformFileNameRules());

} // namespace vidmora
