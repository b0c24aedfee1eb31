#pragma once

#include <string>
#include <vector>

namespace zentrac {

// The ffmpeg arguments for zentrac's own: the same words in the same order, except
// "-sameq" (an option today's ffmpeg no longer knows), which becomes a fixed high
// video quality. In front: "-nostdin", since a converter never reads its input, and a
// log that gives each line its level, so that its reader can tell errors from the rest.
std::vector<std::string> FfmpegArguments(const std::vector<std::string>& arguments);

} // namespace zentrac
