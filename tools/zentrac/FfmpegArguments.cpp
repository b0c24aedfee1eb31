#include "FfmpegArguments.h"

namespace zentrac {

std::vector<std::string> FfmpegArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> result = {"-nostdin", "-hide_banner", "-loglevel", "level+info"};
    for (const std::string& argument : arguments) {
        if (argument == "-sameq") {
            // Quantiser 2 of the MPEG-style encoders (mpeg4, mpeg1video, wmv2): close to
            // the source, at a fraction of the size of the lossless-looking 1.
            result.insert(result.end(), {"-q:v", "2"});
        } else {
            result.push_back(argument);
        }
    }
    return result;
}

} // namespace zentrac
