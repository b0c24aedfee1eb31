/*
 * Starts ffmpeg in one of two ways. On Windows it starts a child process, copies the child's error
 * output to stderr as it arrives, and returns the child's exit code. Elsewhere it replaces the
 * current process image through execv, so it returns only when that fails. Either failure path
 * prints a message and returns 127.
 */
#include "RunFfmpeg.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include "download/convert/ChildProcess.h"

#include <array>
#include <system_error>
#else
#include <unistd.h>
#endif

namespace zentrac {

namespace {
constexpr int kCannotRun = 127;
}

#ifdef _WIN32

int RunFfmpeg(const std::filesystem::path& ffmpeg, const std::vector<std::string>& arguments) {
    try {
        // ffmpeg joins zentrac's job, so ending zentrac's job ends it too.
        vidmora::ChildProcess child = vidmora::ChildProcess::start(ffmpeg, arguments);
        std::array<char, 4096> buffer{};
        for (;;) {
            // Each read waits up to a second. Only End stops the loop; any other status writes
            // read.size bytes and reads again.
            const auto read = child.readError(buffer, std::chrono::milliseconds(1000));
            if (read.status == vidmora::ChildProcess::ReadStatus::End) {
                break;
            }
            std::fwrite(buffer.data(), 1, read.size, stderr);
            // Flushing makes ffmpeg's lines appear as they come instead of in buffered chunks.
            std::fflush(stderr);
        }
        // The child is waited for only after its error stream has ended.
        return child.wait();
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "zentrac: %s\n", error.what());
        return kCannotRun;
    }
}

#else

int RunFfmpeg(const std::filesystem::path& ffmpeg, const std::vector<std::string>& arguments) {
    std::string program = ffmpeg.string();
    // execv takes non-const char pointers, so the const arguments are copied. Both program and the
    // copies stay alive until the exec.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv = {program.data()};
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    // execv needs a null pointer to end the argument list.
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    // execv returns only on failure, and errno then gives the reason.
    std::fprintf(stderr, "zentrac: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return kCannotRun;
}

#endif

} // namespace zentrac
