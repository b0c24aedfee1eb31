#include "ProgramRunner.h"

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vidmora::demosite {

int runProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return -1;
    }
    std::vector<const char*> args;
    for (const auto& arg : argv) {
        args.push_back(arg.c_str());
    }
    args.push_back(nullptr);
#ifdef _WIN32
    return static_cast<int>(_spawnv(_P_WAIT, args[0], args.data()));
#else
    pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        // The child reads nothing: ffmpeg would otherwise take keys from our stdin.
        int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
        }
        // Our stdout carries the listener lines; keep the child's chatter off it.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execv(args[0], const_cast<char* const*>(args.data()));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

} // namespace vidmora::demosite
