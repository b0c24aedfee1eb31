/*
 * Runs ffmpeg as a child process, copies its error output to zentrac's stderr as it arrives, and
 * returns ffmpeg's exit code, or kCannotRunFfmpeg if a system_error is thrown.
 */
#include "RunFfmpeg.h"

#include "download/convert/ChildProcess.h"

#include <array>
#include <cstdio>
#include <system_error>

namespace zentrac {

int RunFfmpeg(const std::filesystem::path& ffmpeg, const std::vector<std::string>& arguments) {
    try {
        // ffmpeg joins zentrac's job, so ending zentrac's job ends it too.
        vidmora::ChildProcess child = vidmora::ChildProcess::start(ffmpeg, arguments);
        std::array<char, 4096> buffer{};
        for (;;) {
            // Each read waits up to one second. Only End stops the loop; any other status writes
            // read.size bytes and reads again.
            const auto read = child.readError(buffer, std::chrono::milliseconds(1000));
            if (read.status == vidmora::ChildProcess::ReadStatus::End) {
                break;
            }
            std::fwrite(buffer.data(), 1, read.size, stderr);
            // Flushing after each chunk makes ffmpeg's output show up right away.
            std::fflush(stderr);
        }
        return child.wait();
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "zentrac: %s\n", error.what());
        return kCannotRunFfmpeg;
    }
}

} // namespace zentrac
