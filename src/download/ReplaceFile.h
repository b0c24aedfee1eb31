#pragma once

#include <filesystem>
#include <string_view>

namespace vidmora {

// Replaces the file `path` with `text` so that a crash or power cut at any moment leaves
// either the old file or the new one, never a mix: the text is written beside it under
// "<name>.new", flushed, and renamed over it. Throws std::system_error with the path when
// the text cannot be written.
void ReplaceFile(const std::filesystem::path& path, std::string_view text);

} // namespace vidmora
