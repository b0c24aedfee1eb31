/*
 * Starts a copy of the running executable, found with GetModuleFileNameA instead of the `program`
 * argument, with `step` as its argument. Handle inheritance is on and STARTF_USESTDHANDLES passes
 * this process's standard handles, so the copy writes into the same standard error pipe. Both
 * returned handles are closed at once; closing them does not stop the copy.
 */
#include "StartCopy.h"

#include <cstdio>
#include <cstdlib>

#include <windows.h>

namespace vidmora::test {

void StartCopy(const char*, const std::string& step) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The path is quoted so a folder with spaces stays one word of the command line.
    std::string commandLine = "\"" + std::string(self) + "\" " + step;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &info)) {
        std::fprintf(stderr, "fake converter: cannot start a copy of %s\n", self);
        std::exit(3);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

} // namespace vidmora::test
