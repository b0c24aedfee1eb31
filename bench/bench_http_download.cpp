// Downloads a 1 GiB body from a local server into a file, once with HttpClient and once with
// the curl command-line tool, in alternating rounds, and prints both throughputs, their
// ratio and how far the client's peak resident memory rose during its download.
//
// Usage: bench_http_download [rounds]   (default 3; the best and the median are printed)

#include "net/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The bench's own environment, handed to curl through posix_spawnp.
extern char** environ;

namespace {

// 1 GiB is 1,073,741,824 bytes, sent as 1024 sends of the 1 MiB chunk.
constexpr std::int64_t kBodyBytes = std::int64_t{1} << 30;
constexpr std::size_t kChunkBytes = 1 << 20;

// Sends every request the same 1 GiB body from one 1 MiB buffer: no disk, no copies, so
// the server is far faster than any client.
class BodyServer {
public:
    // Binding port 0 on loopback lets the system choose a free port, and getsockname reads it
    // back. Any failing call throws before the thread exists. The serving thread is started last,
    // once listener_ and port_ are set.
    BodyServer() : chunk_(kChunkBytes, 'v') {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) ||
            ::listen(listener_, 4) ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length)) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Setting closing_ first lets serve leave within one 50 ms poll and lets answer stop between
    // chunks, so join returns. The listener is closed only after the thread can no longer use it.
    ~BodyServer() {
        closing_ = true;
        thread_.join();
        ::close(listener_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big.bin"; }

private:
    // Serves one connection at a time on this thread; the 50 ms poll timeout is what lets the loop
    // notice closing_ while no client connects.
    void serve() {
        while (!closing_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            const int socket = ::accept(listener_, nullptr, nullptr);
            if (socket >= 0) {
                answer(socket);
                ::close(socket);
            }
        }
    }

    // Reads the request only until the blank line that ends its head, or up to 64 KiB, and ignores
    // its content: every request gets the same 200 response. A client that closes early ends the
    // answer quietly.
    void answer(int socket) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            head.append(buffer, static_cast<std::size_t>(n));
        }
        // The exact Content-Length and Connection: close mark where the body ends; the socket is
        // closed after it.
        const std::string response =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodyBytes) +
            "\r\nContent-Type: application/octet-stream\r\n"
            "Connection: close\r\n\r\n";
        if (!sendAll(socket, response.data(), response.size())) {
            return;
        }
        // Sends min(left, 1 MiB) each time; because 1 GiB is a whole number of MiB, every piece is
        // a full chunk.
        for (std::int64_t left = kBodyBytes; left > 0 && !closing_;) {
            const std::size_t piece = static_cast<std::size_t>(
                std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk_.size())));
            if (!sendAll(socket, chunk_.data(), piece)) {
                return;
            }
            left -= static_cast<std::int64_t>(piece);
        }
    }

    // Loops over partial sends. MSG_NOSIGNAL makes a closed peer give an error instead of a
    // SIGPIPE that would end the bench. Returns false on any error or zero-byte send.
    static bool sendAll(int socket, const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    std::string chunk_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> closing_{false};
    std::thread thread_;
};

// Returns the number after the field name in /proc/self/status, in kB as the kernel writes it;
// stoll skips the spaces and stops at " kB". Returns -1 if no line starts with the field.
std::int64_t statusKib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stoll(line.substr(std::string(field).size()));
        }
    }
    return -1;
}

// Lets VmHWM start again from the current resident size.
void resetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct ClientRun {
    double seconds = 0;
    std::int64_t peakGrowthKib = 0;
};

// Times getToFile alone. The callbacks keep only their last values: the total announced at the
// start and the last running count must both equal the body size, or the run throws.
ClientRun downloadWithClient(const std::string& url, const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    std::int64_t announced = 0;
    std::int64_t received = 0;
    vidmora::HttpClient client;
    client.onWorkBegin = [&](std::int64_t bytes) { announced = bytes; };
    client.onWork = [&](std::int64_t bytes) { received = bytes; };

    // The peak is reset and the current size read just before the download, so VmHWM minus VmRSS
    // is the rise during it. For example, 8000 KiB before and a peak of 9500 KiB give 1500.
    resetPeakRss();
    const std::int64_t before = statusKib("VmRSS:");
    const auto start = Clock::now();
    client.getToFile(url, file);
    const double seconds = secondsSince(start);
    const std::int64_t peak = statusKib("VmHWM:");
    std::fclose(file);
    if (announced != kBodyBytes || received != kBodyBytes) {
        throw std::runtime_error("the client's progress events do not add up");
    }
    return {seconds, peak - before};
}

double downloadWithCurlTool(const std::string& url, const std::filesystem::path& path) {
    std::string output = path.string();
    std::string address = url;
    // posix_spawnp takes mutable char pointers, so the literals are cast and the two strings are
    // copied so that their data() can be passed. --noproxy "*" keeps curl on the direct loopback
    // connection.
    char* argv[] = {const_cast<char*>("curl"),
                    const_cast<char*>("--silent"),
                    const_cast<char*>("--show-error"),
                    const_cast<char*>("--noproxy"),
                    const_cast<char*>("*"),
                    const_cast<char*>("--output"),
                    output.data(),
                    address.data(),
                    nullptr};
    // The measured time includes starting the curl process and waiting for its exit, not only the
    // transfer.
    const auto start = Clock::now();
    pid_t pid = 0;
    // posix_spawnp looks curl up on PATH and returns an error number rather than setting errno.
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0) {
        throw std::runtime_error("cannot start curl (install the package curl)");
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = secondsSince(start);
    // Both a signal and a nonzero exit code count as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("curl failed");
    }
    return seconds;
}

// Each file is removed once checked, so at most one 1 GiB file exists at a time and every round
// writes a fresh file.
void checkSize(const std::filesystem::path& path) {
    if (static_cast<std::int64_t>(std::filesystem::file_size(path)) != kBodyBytes) {
        throw std::runtime_error("short download in " + path.string());
    }
    std::filesystem::remove(path);
}

// Sorts its own copy and returns the upper middle value: of 4 values, the one at index 2.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// For 1 GiB this is 1024 / seconds, so a 2 s download gives 512 MiB/s.
double mibPerSecond(double seconds) {
    return static_cast<double>(kBodyBytes) / seconds / 1048576;
}

} // namespace

int main(int argc, char** argv) {
    try {
        // A count of 0, a negative count, or text that atoi reads as 0 all become one round.
        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
        const auto folder = std::filesystem::temp_directory_path() /
                            ("vidmora-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        BodyServer server;

        std::vector<double> clientSeconds;
        std::vector<double> curlSeconds;
        std::int64_t peakGrowthKib = 0;
        // The client and curl alternate within each round, so any change in the machine's load
        // during the bench falls on both.
        for (int round = 0; round < rounds; ++round) {
            const ClientRun run = downloadWithClient(server.url(), folder / "client.bin");
            checkSize(folder / "client.bin");
            clientSeconds.push_back(run.seconds);
            // The largest memory rise over all rounds is the one printed.
            peakGrowthKib = std::max(peakGrowthKib, run.peakGrowthKib);

            curlSeconds.push_back(downloadWithCurlTool(server.url(), folder / "curl.bin"));
            checkSize(folder / "curl.bin");
            std::printf("round %d: HttpClient %.0f MiB/s, curl %.0f MiB/s\n", round + 1,
                        mibPerSecond(clientSeconds.back()), mibPerSecond(curlSeconds.back()));
        }
        std::filesystem::remove_all(folder);

        // The shortest time gives the highest throughput, so the best figures come from the
        // minimum times.
        const double clientBest =
            mibPerSecond(*std::min_element(clientSeconds.begin(), clientSeconds.end()));
        const double curlBest =
            mibPerSecond(*std::min_element(curlSeconds.begin(), curlSeconds.end()));
        const double clientMedian = mibPerSecond(median(clientSeconds));
        const double curlMedian = mibPerSecond(median(curlSeconds));
        std::printf("1 GiB from 127.0.0.1 into a file, %d rounds\n", rounds);
        std::printf("HttpClient: best %.0f MiB/s, median %.0f MiB/s\n", clientBest, clientMedian);
        std::printf("curl tool:  best %.0f MiB/s, median %.0f MiB/s\n", curlBest, curlMedian);
        // A ratio above 1 means HttpClient moved the body faster than curl.
        std::printf("ratio HttpClient/curl: best %.3f, median %.3f (target >= 0.95)\n",
                    clientBest / curlBest, clientMedian / curlMedian);
        std::printf("peak RSS growth of the client during a download: %lld KiB\n",
                    static_cast<long long>(peakGrowthKib));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_http_download: %s\n", error.what());
        return 1;
    }
}
