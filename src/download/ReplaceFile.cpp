/*
 * Writes the text to "<path>.new" and renames that over path; on either failure the aside file is
 * removed and std::system_error thrown, with path left as it was.
 */
#include "download/ReplaceFile.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace vidmora {

void ReplaceFile(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::path aside = path;
    aside += ".new";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        out.close();
        // Checking the stream after close catches a failure of write, flush or close alike; a
        // stream gives no errno, so the code is io_error.
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(aside, ignored);
            throw std::system_error(std::make_error_code(std::errc::io_error),
                                    "Cannot write " + aside.string());
        }
    }
    std::error_code error;
    std::filesystem::rename(aside, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(aside, ignored);
        throw std::system_error(error, "Cannot replace " + path.string());
    }
}

} // namespace vidmora
