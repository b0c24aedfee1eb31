#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace zentrac {

// Where ffmpeg is looked for, in order. No search path is used: zentrac runs with an
// empty environment.
std::vector<std::filesystem::path> FfmpegCandidates();

// The first candidate that is a file, nullopt when there is none.
std::optional<std::filesystem::path> FindFfmpeg();

} // namespace zentrac
