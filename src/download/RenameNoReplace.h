#pragma once

#include <filesystem>
#include <system_error>

namespace vidmora {

// Gives the file `from` the name `to` unless something already has that name: an
// existing target is never replaced, on any platform and any file system. Returns an
// empty error code on success and std::errc::file_exists when the target is taken.
std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// The fallback for file systems without an atomic no-replace rename: a hard link under
// the new name (which fails on an existing name), then the old name removed. Public so
// that its own test can reach it.
std::error_code RenameNoReplaceByLink(const std::filesystem::path& from,
                                      const std::filesystem::path& to);

} // namespace vidmora
