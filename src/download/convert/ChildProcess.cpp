/*
 * Starts a program with no environment, its standard input and output on the null device and its
 * error output on a pipe, and lets the caller read that pipe with a time limit, kill the program
 * and what it started, and wait for its exit code. Windows puts the child in a job object that
 * kills every member when closed; POSIX gives it a process group of its own. Handles holds the
 * platform state: wait stores the exit code there, and a ChildProcess dropped before that ends the
 * child and reaps it in the Handles destructor.
 */
#include "download/convert/ChildProcess.h"

#include <optional>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vidmora {

#ifdef _WIN32

namespace {

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    // Two calls: the first only measures the UTF-16 length, the second fills a string of that
    // size.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(),
                        length);
    return result;
}

// Quotes one argument so that the child's start-up code reads it back unchanged.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring out = L"\"";
    for (auto it = argument.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != argument.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == argument.end()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        // Backslashes matter only before a quote: before an inner quote they are doubled and one
        // more escapes the quote, elsewhere they stay as they are, so say "hi" becomes "say
        // \"hi\"".
        out.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out.push_back(*it);
    }
    out.push_back(L'"');
    return out;
}

std::system_error lastError(const std::string& what) {
    return {static_cast<int>(GetLastError()), std::system_category(), what};
}

void closeHandle(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    handle = nullptr;
}

} // namespace

struct ChildProcess::Handles {
    HANDLE process = nullptr;
    HANDLE job = nullptr; // holds the child and what it starts; closing it ends them all
    HANDLE errorRead = nullptr;
    std::optional<int> exitCode;

    // The read end is closed first; closing the only job handle then kills every process in the
    // job, so the wait below ends, and the wait is skipped once wait() has the exit code.
    ~Handles() {
        closeHandle(errorRead);
        closeHandle(job);
        if (process != nullptr && !exitCode) {
            WaitForSingleObject(process, INFINITE);
        }
        closeHandle(process);
    }
};

ChildProcess ChildProcess::start(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments) {
    const std::string what = "cannot start " + program.string();
    auto handles = std::make_unique<Handles>();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE errorWrite = nullptr;
    if (!CreatePipe(&handles->errorRead, &errorWrite, &inheritable, 0)) {
        throw lastError(what);
    }
    SetHandleInformation(handles->errorRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE null =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, OPEN_EXISTING, 0, nullptr);

    // Only these two handles reach the child, so a converter started at the same time
    // by another thread cannot keep this pipe open.
    HANDLE inherited[2] = {errorWrite, null};
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> listBuffer(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBuffer.data());
    InitializeProcThreadAttributeList(list, 1, 0, &listSize);
    UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                              sizeof(inherited), nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = null;
    startup.StartupInfo.hStdOutput = null;
    startup.StartupInfo.hStdError = errorWrite;
    startup.lpAttributeList = list;

    std::wstring commandLine = quoted(program.wstring());
    for (const std::string& argument : arguments) {
        commandLine += L" " + quoted(wide(argument));
    }
    // A Unicode environment block ends with two null characters, so this one holds no variables.
    wchar_t emptyEnvironment[2] = {L'\0', L'\0'};
    PROCESS_INFORMATION info{};
    // CREATE_SUSPENDED lets the child join the job before it runs, so nothing it starts escapes
    // the job.
    const DWORD flags = CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT |
                        EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED;
    const BOOL started =
        CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                       emptyEnvironment, nullptr, &startup.StartupInfo, &info);
    // Taken before the cleanup calls below can change GetLastError; it is thrown only when the
    // start failed.
    const std::system_error failure = lastError(what);
    DeleteProcThreadAttributeList(list);
    // The parent's copy of the write end must go, or reading would never report the end after the
    // child exits.
    closeHandle(errorWrite);
    closeHandle(null);
    if (!started) {
        throw failure;
    }
    handles->process = info.hProcess;
    handles->job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(handles->job, JobObjectExtendedLimitInformation, &limits,
                            sizeof(limits));
    AssignProcessToJobObject(handles->job, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    return ChildProcess(std::move(handles));
}

ChildProcess::ReadResult ChildProcess::readError(std::span<char> buffer,
                                                 std::chrono::milliseconds timeout) {
    // Anonymous pipes cannot wait with a time limit: look, then nap briefly.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        DWORD available = 0;
        // Any failure, such as the pipe breaking once every write end has closed, is taken as the
        // end of the output.
        if (!PeekNamedPipe(handles_->errorRead, nullptr, 0, nullptr, &available, nullptr)) {
            return {ReadStatus::End, 0};
        }
        if (available > 0) {
            DWORD read = 0;
            const DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
            if (!ReadFile(handles_->errorRead, buffer.data(), wanted, &read, nullptr) ||
                read == 0) {
                return {ReadStatus::End, 0};
            }
            return {ReadStatus::Data, read};
        }
        // Checked after a look, so a timeout of zero still looks once; otherwise the pipe is
        // looked at about every 20 ms.
        if (std::chrono::steady_clock::now() >= deadline) {
            return {ReadStatus::Timeout, 0};
        }
        Sleep(20);
    }
}

void ChildProcess::kill() {
    if (!handles_->exitCode) {
        // Ends every process in the job with exit code 0; once wait() has the code there is
        // nothing left to end.
        TerminateJobObject(handles_->job, 0);
    }
}

int ChildProcess::wait() {
    if (!handles_->exitCode) {
        WaitForSingleObject(handles_->process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(handles_->process, &code);
        handles_->exitCode = static_cast<int>(code);
    }
    return *handles_->exitCode;
}

#else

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
        // The pipe's write end becomes descriptor 2, a copy without close-on-exec, so the child
        // keeps it while the pipe's own descriptors close on exec.
        posix_spawn_file_actions_adddup2(&actions, errorWrite, 2);
        posix_spawnattr_init(&attributes);
        // A group of its own, so kill() also reaches what the child starts; signals
        // that this process ignores or blocks are restored for the child.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF);
        // Group id 0 makes the child lead a group numbered by its own pid, which kill with -pid
        // addresses.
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
        // Without a recorded exit code the group is killed and the child reaped, retrying waitpid
        // when a signal interrupts it, so no zombie is left.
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
    // O_CLOEXEC keeps both ends out of processes that other threads start meanwhile; the child
    // gets its copy only as descriptor 2.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), what);
    }
    auto handles = std::make_unique<Handles>();
    handles->errorRead = fds[0];
    int errorWrite = fds[1];

    std::vector<char*> argv;
    std::string programText = program.string();
    argv.push_back(programText.data());
    // posix_spawn takes non-const char pointers, so the arguments are copied; copies and
    // programText must outlive the call.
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
    // Closed on both paths: once the child's copy closes too, read returns 0 and readError reports
    // End.
    closeFd(errorWrite);
    if (result != 0) {
        // Reset so that the Handles destructor neither kills nor waits for a process that never
        // started.
        handles->pid = -1;
        throw std::system_error(result, std::generic_category(), what);
    }
    return ChildProcess(std::move(handles));
}

ChildProcess::ReadResult ChildProcess::readError(std::span<char> buffer,
                                                 std::chrono::milliseconds timeout) {
    pollfd watched{handles_->errorRead, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(timeout.count()));
    // A signal during poll counts as a timeout, so the caller simply asks again.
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
    // A read of 0 means every write end is closed, whether the child exited or closed its error
    // output.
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
        // A death by signal reads as 128 plus its number, so SIGKILL gives 137.
        handles_->exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    return *handles_->exitCode;
}

#endif

ChildProcess::ChildProcess(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;
ChildProcess::~ChildProcess() = default;

} // namespace vidmora
