/*
 * Starts a program on Windows with CreateProcessW and holds the process handle, a job object and
 * the read end of its error pipe in one Handles object. start creates the child suspended, places
 * it in a job that ends its members when closed, and only then resumes it, so anything it starts
 * lands in the job too. readError polls the pipe, kill terminates the job, and wait blocks on the
 * process handle once and caches its exit code.
 */
#include "download/convert/ChildProcess.h"

#include <optional>
#include <system_error>
#include <utility>

#include <windows.h>

namespace vidmora {

namespace {

// The first call only measures the length in wide characters; the second fills a string of that
// size.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(),
                        length);
    return result;
}

// Quotes one argument so that the child's start-up code reads it back unchanged.
std::wstring quoted(const std::wstring& argument) {
    // An argument without blanks, tabs, newlines, vertical tabs or quotes passes as is; an empty
    // one still gets quotes, so it stays one argument.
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
    // CreateFileW reports failure as INVALID_HANDLE_VALUE while the other calls use null, so both
    // count as no handle.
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

    ~Handles() {
        closeHandle(errorRead);
        // With JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE, closing the last job handle ends every process
        // in the job, so the wait that follows returns.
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
    // Inheritable attributes let the write end and the null device pass to the child; the read end
    // is made non-inheritable just after.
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
    // A Unicode environment block ends with two null characters, so this is a block with no
    // variables.
    wchar_t emptyEnvironment[2] = {L'\0', L'\0'};
    PROCESS_INFORMATION info{};
    // CREATE_SUSPENDED keeps the child from running, or starting anything, until it is in the job;
    // CREATE_NEW_CONSOLE with SW_HIDE gives it a hidden console of its own.
    const DWORD flags = CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT |
                        EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED;
    const BOOL started =
        CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                       emptyEnvironment, nullptr, &startup.StartupInfo, &info);
    // Captured before the clean-up calls below can change GetLastError.
    const std::system_error failure = lastError(what);
    DeleteProcThreadAttributeList(list);
    // The parent keeps no write end, so readError sees End once the child and what it started
    // close theirs.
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
        // PeekNamedPipe fails once the pipe is empty and every write end is closed, which ends the
        // reading.
        if (!PeekNamedPipe(handles_->errorRead, nullptr, 0, nullptr, &available, nullptr)) {
            return {ReadStatus::End, 0};
        }
        if (available > 0) {
            DWORD read = 0;
            // Reading no more than is available keeps ReadFile from blocking past the timeout.
            const DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
            if (!ReadFile(handles_->errorRead, buffer.data(), wanted, &read, nullptr) ||
                read == 0) {
                return {ReadStatus::End, 0};
            }
            return {ReadStatus::Data, read};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return {ReadStatus::Timeout, 0};
        }
        // A wait can run up to about this nap past the timeout.
        Sleep(20);
    }
}

void ChildProcess::kill() {
    if (!handles_->exitCode) {
        // The job holds the child and everything it started, so all are ended at once.
        TerminateJobObject(handles_->job, 0);
    }
}

int ChildProcess::wait() {
    if (!handles_->exitCode) {
        // The code is cached, so later calls return it without waiting.
        WaitForSingleObject(handles_->process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(handles_->process, &code);
        handles_->exitCode = static_cast<int>(code);
    }
    return *handles_->exitCode;
}

ChildProcess::ChildProcess(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;
ChildProcess::~ChildProcess() = default;

} // namespace vidmora
