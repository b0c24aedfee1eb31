#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vidmora {

// A program started from an argument vector (never through a shell), with an empty
// environment, standard input and output on the null device and its standard error
// in a pipe that this object reads. The child and everything it starts form one group
// that kill() ends as a whole. Destroying a running child kills it and waits for it.
class ChildProcess {
public:
    enum class ReadStatus { Data, Timeout, End };
    struct ReadResult {
        ReadStatus status = ReadStatus::End;
        std::size_t size = 0; // bytes read, for Data
    };

    // Throws std::system_error, naming the program, when it cannot be started.
    static ChildProcess start(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments);

    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) noexcept;
    ~ChildProcess();

    // Waits at most `timeout` for error output; End once every writer has closed it.
    ReadResult readError(std::span<char> buffer, std::chrono::milliseconds timeout);
    // Ends the child and whatever it started, at once.
    void kill();
    // Waits without limit for the child to end; its exit code, or 128 + the signal
    // number when a signal ended it. Further calls return the same value.
    int wait();

private:
    struct Handles;
    explicit ChildProcess(std::unique_ptr<Handles> handles);
    std::unique_ptr<Handles> handles_;
};

} // namespace vidmora
