/*
 * Starts a program on POSIX systems with fork and execve, keeping its pid, the read end of its
 * error pipe and, once known, its exit code in one Handles object. start builds the argument
 * vector before forking, the child resets itself in becomeChild, and a second close-on-exec pipe
 * tells the parent whether execve failed. readError polls the error pipe, kill signals the whole
 * process group, and wait reaps the child once and caches its code. The Handles destructor kills
 * and reaps a child that was never waited for.
 */
#include "download/convert/ChildProcess.h"

#include <optional>
#include <system_error>
#include <utility>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/types.h>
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

// In the child between fork and exec: only calls that are safe there. The child gets a
// process group of its own, so that kill() also reaches what it starts, and on Linux dies
// with the thread that started it, so that a killed program leaves no converter running
// on (the signal survives the exec, and the converter front passes it on to ffmpeg).
[[noreturn]] void becomeChild(const char* program, char* const argv[], int errorWrite,
                              int reportWrite, pid_t parent) {
    ::setpgid(0, 0);
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // PR_SET_PDEATHSIG only acts on a parent death after it is set; if the parent ended before
    // this line, the child was reparented and getppid no longer matches the pid taken before fork.
    if (::getppid() != parent) {
        ::_exit(127); // the parent is gone already
    }
#else
    (void)parent;
#endif
    // Signals that this process ignores or blocks are restored for the child.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    // SIGKILL and SIGSTOP cannot be changed and their calls simply fail; all other numbers go back
    // to the default, since execve keeps ignored signals ignored.
    for (int signal = 1; signal < NSIG; ++signal) {
        ::sigaction(signal, &standard, nullptr);
    }
    const int input = ::open("/dev/null", O_RDONLY);
    const int output = ::open("/dev/null", O_WRONLY);
    // dup2 copies do not carry O_CLOEXEC, so descriptors 0, 1 and 2 survive the exec while the
    // original pipe ends close with it.
    if (input < 0 || output < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 ||
        ::dup2(errorWrite, 2) < 0) {
        const int error = errno;
        (void)!::write(reportWrite, &error, sizeof error);
        ::_exit(127);
    }
    char* emptyEnvironment[] = {nullptr};
    ::execve(program, argv, emptyEnvironment);
    const int error = errno;
    (void)!::write(reportWrite, &error, sizeof error);
    ::_exit(127);
}

} // namespace

struct ChildProcess::Handles {
    pid_t pid = -1;
    int errorRead = -1;
    std::optional<int> exitCode;

    ~Handles() {
        closeFd(errorRead);
        // A child whose exit code is known has already been reaped, so its pid may belong to
        // another process and is not signalled.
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
    // O_CLOEXEC keeps these ends out of any other program exec'd at the same time, so only this
    // child can hold the write end open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), what);
    }
    auto handles = std::make_unique<Handles>();
    handles->errorRead = fds[0];
    int errorWrite = fds[1];

    // Built before fork so the child allocates nothing; arguments is copied because data() on its
    // const strings gives no char*.
    std::vector<char*> argv;
    std::string programText = program.string();
    argv.push_back(programText.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The child reports on this pipe why its exec failed; it closes unread when the exec
    // succeeds.
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) {
        const int error = errno;
        closeFd(errorWrite);
        throw std::system_error(error, std::generic_category(), what);
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        becomeChild(programText.c_str(), argv.data(), errorWrite, report[1], parent);
    }
    // Taken before closeFd, whose close could change errno.
    const int forkError = errno;
    // The parent drops its write end so that readError sees End once the child and whatever it
    // started have closed theirs.
    closeFd(errorWrite);
    closeFd(report[1]);
    if (pid < 0) {
        closeFd(report[0]);
        throw std::system_error(forkError, std::generic_category(), what);
    }
    handles->pid = pid;
    int execError = 0;
    ssize_t count = 0;
    do {
        count = ::read(report[0], &execError, sizeof execError);
    } while (count < 0 && errno == EINTR);
    closeFd(report[0]);
    // A full int means execve failed and the child wrote errno before exiting with 127; zero bytes
    // means the report pipe closed on a successful exec.
    if (count == static_cast<ssize_t>(sizeof execError)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // The child is already reaped, so the destructor must not kill or wait on this pid.
        handles->pid = -1;
        throw std::system_error(execError, std::generic_category(), what);
    }
    return ChildProcess(std::move(handles));
}

ChildProcess::ReadResult ChildProcess::readError(std::span<char> buffer,
                                                 std::chrono::milliseconds timeout) {
    pollfd watched{handles_->errorRead, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(timeout.count()));
    // An interrupted poll counts as a timeout, so the caller simply asks again.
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
        // For example, a child ended by SIGKILL (9) gives 137, and one exiting with status 1 gives
        // 1.
        handles_->exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    return *handles_->exitCode;
}

ChildProcess::ChildProcess(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;
ChildProcess::~ChildProcess() = default;

} // namespace vidmora
