#include "download/convert/ChildProcess.h"

#include <optional>
#include <system_error>
#include <utility>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vidmora {

namespace {

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
    }
    fd = -1;
}

// Spawn settings released on every path out of start().
struct SpawnSettings {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};

    explicit SpawnSettings(int errorWrite) {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, errorWrite, 2);
        posix_spawnattr_init(&attributes);
        // A group of its own, so kill() also reaches what the child starts; signals
        // that this process ignores or blocks are restored for the child.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&attributes, 0);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

} // namespace

struct ChildProcess::Handles {
    pid_t pid = -1;
    int errorRead = -1;
    std::optional<int> exitCode;

    ~Handles() {
        closeFd(errorRead);
        if (pid > 0 && !exitCode) {
            ::kill(-pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
};

ChildProcess ChildProcess::start(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments) {
    const std::string what = "cannot start " + program.string();
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), what);
    }
    auto handles = std::make_unique<Handles>();
    handles->errorRead = fds[0];
    int errorWrite = fds[1];

    std::vector<char*> argv;
    std::string programText = program.string();
    argv.push_back(programText.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    char* emptyEnvironment[] = {nullptr};

    int result = 0;
    {
        SpawnSettings settings(errorWrite);
        result = ::posix_spawn(&handles->pid, programText.c_str(), &settings.actions,
                               &settings.attributes, argv.data(), emptyEnvironment);
    }
    closeFd(errorWrite);
    if (result != 0) {
        handles->pid = -1;
        throw std::system_error(result, std::generic_category(), what);
    }
    return ChildProcess(std::move(handles));
}

ChildProcess::ReadResult ChildProcess::readError(std::span<char> buffer,
                                                 std::chrono::milliseconds timeout) {
    pollfd watched{handles_->errorRead, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(timeout.count()));
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
        return {ReadStatus::Timeout, 0};
    }
    if (ready < 0) {
        return {ReadStatus::End, 0};
    }
    const ssize_t count = ::read(handles_->errorRead, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) {
        return {ReadStatus::Timeout, 0};
    }
    if (count <= 0) {
        return {ReadStatus::End, 0};
    }
    return {ReadStatus::Data, static_cast<std::size_t>(count)};
}

void ChildProcess::kill() {
    if (handles_->pid > 0 && !handles_->exitCode) {
        ::kill(-handles_->pid, SIGKILL);
    }
}

int ChildProcess::wait() {
    if (!handles_->exitCode) {
        int status = 0;
        while (::waitpid(handles_->pid, &status, 0) < 0) {
            if (errno != EINTR) {
                handles_->exitCode = -1;
                return -1;
            }
        }
        handles_->exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    return *handles_->exitCode;
}

ChildProcess::ChildProcess(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;
ChildProcess::~ChildProcess() = default;

} // namespace vidmora
