/*
 * Spawns `program` with the single argument `step` and an empty environment; with no file actions
 * the copy inherits this process's standard error. Its pid is dropped and never waited for.
 */
#include "StartCopy.h"

#include <cstdio>
#include <cstdlib>

#include <spawn.h>

namespace vidmora::test {

void StartCopy(const char* program, const std::string& step) {
    std::string self = program;
    std::string argument = step;
    char* argv[] = {self.data(), argument.data(), nullptr};
    char* noEnvironment[] = {nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, noEnvironment) != 0) {
        std::fprintf(stderr, "fake converter: cannot start a copy of %s\n", program);
        std::exit(3);
    }
}

} // namespace vidmora::test
