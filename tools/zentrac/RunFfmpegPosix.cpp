/*
 * Replaces the running process with ffmpeg through execv, with the path as argv[0] followed by the
 * arguments. It returns only when the exec fails.
 */
#include "RunFfmpeg.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace zentrac {

int RunFfmpeg(const std::filesystem::path& ffmpeg, const std::vector<std::string>& arguments) {
    std::string program = ffmpeg.string();
    // The copies give execv the non-const char pointers it takes, and they live until the exec.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv = {program.data()};
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    // The list must end with a null pointer.
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    std::fprintf(stderr, "zentrac: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return kCannotRunFfmpeg;
}

} // namespace zentrac
