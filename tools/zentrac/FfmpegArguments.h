#pragma once

#include <string>
#include <vector>

namespace zentrac {

// The ffmpeg arguments for zentrac's own: the same words in the same order, except
// "-sameq" (an option today's ffmpeg no longer knows), which becomes a fixed high
// video quality, and "-nostdin" in front, since a converter never reads its input.
std::vector<std::string> FfmpegArguments(const std::vector<std::string>& arguments);

} // namespace zentrac
