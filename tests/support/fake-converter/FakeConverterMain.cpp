// A small console program that stands in for the converter where a test needs one that
// hangs, fails or writes garbage, on every platform. Its arguments are the steps it
// takes, in order:
//   err:TEXT     writes TEXT to standard error
//   sleep:MS     waits MS milliseconds
//   garbage:N    writes N bytes of noise to standard error
//   env:FILE     writes its environment to FILE, one variable a line
//   hold:MS      starts a copy of itself that shares its standard error and waits MS
//                milliseconds (a grandchild that keeps the converter's pipe open)
//   exit:CODE    ends at once with CODE
// It ends with code 0 after the last step.
#include "StartCopy.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>

namespace {

int numberAfter(std::string_view step, std::string_view prefix) {
    return std::stoi(std::string(step.substr(prefix.size())));
}

} // namespace

int main(int argc, char** argv, char** environment) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view step = argv[i];
        if (step.starts_with("err:")) {
            std::fputs(argv[i] + 4, stderr);
            std::fflush(stderr);
        } else if (step.starts_with("sleep:")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(numberAfter(step, "sleep:")));
        } else if (step.starts_with("garbage:")) {
            std::minstd_rand noise(7);
            for (int left = numberAfter(step, "garbage:"); left > 0; --left) {
                std::fputc(static_cast<int>(noise() % 256), stderr);
            }
            std::fflush(stderr);
        } else if (step.starts_with("env:")) {
            std::ofstream out(argv[i] + 4);
            for (char** variable = environment; *variable != nullptr; ++variable) {
                out << *variable << '\n';
            }
        } else if (step.starts_with("hold:")) {
            vidmora::test::StartCopy(argv[0], "sleep:" + std::string(step.substr(5)));
        } else if (step.starts_with("exit:")) {
            return numberAfter(step, "exit:");
        } else {
            std::fprintf(stderr, "fake converter: unknown step %s\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
