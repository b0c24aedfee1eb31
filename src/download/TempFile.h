#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace vidmora {

// Opens `path` for binary writing only when no file of that name exists yet, in one
// step (no window in which another run could create or share the same name). Other
// processes may read the file while it is open. Returns nullptr and sets `error`
// (std::errc::file_exists when the name is taken) when the file cannot be created.
std::FILE* OpenNewFile(const std::filesystem::path& path, std::error_code& error);

// Opens the existing file `path` for writing at its end, emptied first when `empty` is set;
// other processes may read it meanwhile. Returns nullptr and sets `error` when it cannot.
std::FILE* OpenFileToAppend(const std::filesystem::path& path, bool empty, std::error_code& error);

// The temporary name of a download: eight random lower-case letters and ".flv".
std::string NewTempFileName();

// A download's temporary file in the save folder, created under a name that did not
// exist before. Closed (not removed) when the object goes away.
class TempFile {
public:
    using NameSource = std::function<std::string()>;

    // Tries names from `nextName` until one is free; a taken name is never opened.
    // Throws std::system_error with a readable message when the folder refuses the file
    // or no free name turns up after `attempts` tries.
    TempFile(const std::filesystem::path& folder, const NameSource& nextName = NewTempFileName,
             int attempts = 100);
    // Opens the temporary file `name` that an earlier run left in `folder`, to add to its
    // end. Throws std::system_error when it cannot be opened.
    TempFile(const std::filesystem::path& folder, const std::string& name);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    std::FILE* file() const { return file_; }
    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }

    // Flushes and closes the file; throws std::system_error when the data could not all
    // be written (a full disk shows up here at the latest). Closing twice does nothing.
    void close();
    // Empties the file and writes from its start again. Throws std::system_error when the
    // file cannot be opened again.
    void restart();
    // Keeps the first `bytes` of the file and writes on from there. Throws std::system_error
    // when the file cannot be cut or opened again.
    void keepFirst(std::int64_t bytes);
    // Closes the file, ignoring write errors, and deletes it.
    void remove();

private:
    std::filesystem::path path_;
    std::string name_;
    std::FILE* file_ = nullptr;
};

// The names a download of the file `fileName` tries for its part, one a call: "<name>.part",
// then "<name>.2.part" and on.
TempFile::NameSource PartNames(std::string fileName);

} // namespace vidmora
