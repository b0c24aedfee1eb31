// Compares the HLS downloader with ffmpeg copying the same stream: 100 one-second segments
// from the demo site, once with a fixed delay added to every request (a distant server) and
// once without. Prints the times and how many times faster the downloader is.
#include "download/convert/ChildProcess.h"
#include "download/hls/HlsDownloader.h"
#include "support/DemoSite.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

using namespace vidmora;

namespace {

constexpr int kRepeats = 3;

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of a few runs: the figure least disturbed by the rest of the machine.
double BestSeconds(int repeats, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        times.push_back(Seconds(work));
    }
    return *std::min_element(times.begin(), times.end());
}

void DownloadWithVidmora(const std::string& url, const std::filesystem::path& file) {
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (out == nullptr) {
        throw std::runtime_error("cannot create " + file.string());
    }
    try {
        DownloadHlsStream(url, out, HttpClientSettings{}, HlsOptions{}, nullptr);
    } catch (...) {
        std::fclose(out);
        throw;
    }
    std::fclose(out);
}

void DownloadWithFfmpeg(const std::string& url, const std::filesystem::path& file) {
    auto ffmpeg = ChildProcess::start("/usr/bin/ffmpeg", {"-nostdin", "-v", "error", "-y", "-i",
                                                          url, "-c", "copy", file.string()});
    if (int code = ffmpeg.wait(); code != 0) {
        throw std::runtime_error("ffmpeg ended with exit code " + std::to_string(code));
    }
}

void Compare(int delayMs, int repeats) {
    test::DemoSite site(test::DemoSite::Options{.delayMs = delayMs});
    test::TempDir temp;
    const std::string url = site.httpBase() + "/hls/hls-long/media-480.m3u8";
    const double ours = BestSeconds(repeats, [&] { DownloadWithVidmora(url, temp / "ours.ts"); });
    const double theirs =
        BestSeconds(repeats, [&] { DownloadWithFfmpeg(url, temp / "ffmpeg.ts"); });
    std::printf("delay %3d ms per request: downloader (4 at once) %6.3f s (%ju bytes), "
                "ffmpeg -c copy %6.3f s (%ju bytes), downloader %.2fx faster\n",
                delayMs, ours, std::uintmax_t(std::filesystem::file_size(temp / "ours.ts")), theirs,
                std::uintmax_t(std::filesystem::file_size(temp / "ffmpeg.ts")), theirs / ours);
}

} // namespace

int main() {
    try {
        std::printf("HLS stream of 100 segments from the demo site, best of %d runs\n", kRepeats);
        Compare(50, kRepeats);
        Compare(0, kRepeats);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_hls: %s\n", error.what());
        return 1;
    }
    return 0;
}
