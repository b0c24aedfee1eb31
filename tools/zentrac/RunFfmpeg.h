#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zentrac {

inline constexpr int kCannotRunFfmpeg = 127;

// Runs ffmpeg with `arguments`, its error output reaching zentrac's own, and returns
// ffmpeg's exit code (127 when it cannot be started). On POSIX systems zentrac becomes
// ffmpeg, so that ending zentrac ends the conversion.
int RunFfmpeg(const std::filesystem::path& ffmpeg, const std::vector<std::string>& arguments);

} // namespace zentrac
