#include "support/DemoSite.h"

#include "support/TempDir.h"
#include "support/TestCa.h"

#include <chrono>
#include <csignal>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vidmora::test {

namespace fs = std::filesystem;

namespace {

// Shared by every test program of a build tree, so the clips are generated once.
fs::path mediaCache() {
    return fs::path(VIDMORA_BIN_DIR).parent_path() / "demo-media";
}

// Starts `argv` with its stdout on a pipe; returns the pid and the pipe's reading end.
pid_t spawn(const std::vector<std::string>& argv, int niceness, int& readEnd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe for the demo site");
    }
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error("cannot start the demo site");
    }
    if (pid == 0) {
        // The site must not outlive a test program that crashed. The signal comes when
        // the creating thread ends, so a DemoSite lives on the thread that made it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(1);
        }
        dup2(fds[1], STDOUT_FILENO);
        if (niceness != 0 && nice(niceness) == -1) {
            _exit(126);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    readEnd = fds[0];
    return pid;
}

} // namespace

struct DemoSite::Impl {
    pid_t pid = -1;
    int output = -1;
    std::string httpBase;
    std::string httpsBase;
    std::unique_ptr<TempDir> certFolder;
    std::unique_ptr<TestCa> ca;

    // Reads the listener lines the site prints once it serves.
    void readListeners(bool https) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        std::string pending;
        while (httpBase.empty() || (https && httpsBase.empty())) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd item{output, POLLIN, 0};
            if (left.count() <= 0 || poll(&item, 1, static_cast<int>(left.count())) <= 0) {
                throw std::runtime_error("the demo site did not report its listeners in time");
            }
            char buffer[512];
            const ssize_t got = read(output, buffer, sizeof buffer);
            if (got <= 0) {
                throw std::runtime_error("the demo site ended before it served");
            }
            pending.append(buffer, static_cast<size_t>(got));
            for (size_t end = pending.find('\n'); end != std::string::npos;
                 end = pending.find('\n')) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (line.starts_with("http ")) {
                    httpBase = line.substr(5);
                } else if (line.starts_with("https ")) {
                    httpsBase = line.substr(6);
                }
            }
        }
    }

    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (waitpid(pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &status, 0);
                    break;
                }
                usleep(10000);
            }
            pid = -1;
        }
        if (output >= 0) {
            close(output);
            output = -1;
        }
    }
};

DemoSite::DemoSite() : DemoSite(Options{}) {}

DemoSite::DemoSite(const Options& options) : impl_(new Impl) {
    try {
        std::vector<std::string> argv{VIDMORA_BIN_DIR "/vidmora-demo-site", "--port", "0",
                                      "--media-dir", mediaCache().string()};
        if (options.https) {
            impl_->certFolder = std::make_unique<TempDir>();
            impl_->ca = std::make_unique<TestCa>(impl_->certFolder->path());
            argv.insert(argv.end(), {"--https-port", "0", "--cert", impl_->ca->certFile().string(),
                                     "--key", impl_->ca->keyFile().string()});
        }
        if (options.delayMs > 0) {
            argv.insert(argv.end(), {"--delay-ms", std::to_string(options.delayMs)});
        }
        argv.insert(argv.end(), options.extraArgs.begin(), options.extraArgs.end());
        impl_->pid = spawn(argv, options.niceness, impl_->output);
        impl_->readListeners(options.https);
    } catch (...) {
        impl_->stop();
        delete impl_;
        throw;
    }
}

DemoSite::~DemoSite() {
    impl_->stop();
    delete impl_;
}

std::string DemoSite::httpBase() const {
    return impl_->httpBase;
}
std::string DemoSite::httpsBase() const {
    return impl_->httpsBase;
}
fs::path DemoSite::caFile() const {
    return impl_->ca ? impl_->ca->caFile() : fs::path();
}

std::string DemoSite::pageUrl(const std::string& key, bool https) const {
    return (https ? impl_->httpsBase : impl_->httpBase) +
           "/vidmora.com/view_video.php?viewkey=" + key;
}

} // namespace vidmora::test
