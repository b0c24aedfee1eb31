#include "ProgramRunner.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vidmora::demosite {

int runArgumentVector(const std::vector<const char*>& args) {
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
}

} // namespace vidmora::demosite
