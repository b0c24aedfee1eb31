/*
 * Creates, reopens, cuts and deletes a download's temporary file, leaving the platform-specific
 * opening to OpenNewFile and OpenFileToAppend. A new file tries names from a name source until one
 * is free, while a file of an earlier run is reopened to append. Each change of content closes the
 * stream and reopens it, and close reports write errors that a bare fclose would lose.
 */
#include "download/TempFile.h"

#include "intake/PartName.h"
#include "text/RandomString.h"

#include <cerrno>

namespace vidmora {

std::string NewTempFileName() {
    return RandomString("22222222") + ".flv";
}

TempFile::NameSource PartNames(std::string fileName) {
    // The counter is raised before each use, so the calls pass 1, 2, 3 and on to PartName; each
    // copy of the returned function counts on its own.
    return [fileName = std::move(fileName), attempt = 0]() mutable {
        return PartName(fileName, ++attempt);
    };
}

TempFile::TempFile(const std::filesystem::path& folder, const NameSource& nextName, int attempts) {
    // Seeded with file_exists so that the loop runs at all; any other failure ends the search at
    // once, and with attempts of 0 the constructor throws the no-free-name error without trying a
    // name.
    std::error_code error = std::make_error_code(std::errc::file_exists);
    for (int i = 0; i < attempts && error == std::errc::file_exists; ++i) {
        name_ = nextName();
        path_ = folder / name_;
        // Cleared so that the loop test sees only this attempt's result.
        error.clear();
        file_ = OpenNewFile(path_, error);
        if (file_ != nullptr) {
            return;
        }
    }
    if (error == std::errc::file_exists) {
        throw std::system_error(error, "No free temporary file name in " + folder.string());
    }
    throw std::system_error(error, "Cannot create " + path_.string());
}

TempFile::TempFile(const std::filesystem::path& folder, const std::string& name)
    : path_(folder / name), name_(name) {
    std::error_code error;
    // Not emptied: writes go on after the bytes the earlier run left.
    file_ = OpenFileToAppend(path_, false, error);
    if (file_ == nullptr) {
        throw std::system_error(error, "Cannot open " + path_.string());
    }
}

void TempFile::restart() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    std::error_code error;
    // On failure file_ is left null, so close and the destructor then do nothing.
    file_ = OpenFileToAppend(path_, true, error);
    if (file_ == nullptr) {
        throw std::system_error(error, "Cannot empty " + path_.string());
    }
}

void TempFile::keepFirst(std::int64_t bytes) {
    // The file is cut while closed: an open file may not be resized everywhere.
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code error;
    std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(bytes), error);
    // The file is reopened only when the cut worked; either failure leaves file_ null and throws
    // with the error of the step that failed.
    if (!error) {
        file_ = OpenFileToAppend(path_, false, error);
    }
    if (file_ == nullptr) {
        throw std::system_error(error, "Cannot cut " + path_.string());
    }
}

TempFile::~TempFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void TempFile::close() {
    if (file_ == nullptr) {
        return;
    }
    // A write that failed earlier leaves the stream's error flag; a full disk may also
    // show up only when the last buffer is flushed by fclose.
    int code = std::ferror(file_) != 0 ? EIO : 0;
    if (std::fclose(file_) != 0) {
        // fclose may fail without setting errno, so EIO stands in for it.
        code = errno != 0 ? errno : EIO;
    }
    // Cleared before any throw, so a later close, remove or the destructor never closes the stream
    // twice.
    file_ = nullptr;
    if (code != 0) {
        throw std::system_error(std::error_code(code, std::generic_category()),
                                "Cannot write " + path_.string());
    }
}

void TempFile::remove() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // A file that is already gone is not an error here.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

} // namespace vidmora
