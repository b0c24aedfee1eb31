// A small console program that stands in for the converter where a test needs one that
// hangs, fails or writes garbage, on every platform. Its arguments are the steps it
// takes, in order:
//   err:TEXT     writes TEXT to standard error
//   sleep:MS     waits MS milliseconds
//   garbage:N    writes N bytes of noise to standard error
//   env:FILE     writes its environment to FILE, one variable a line
//   args:FILE    writes the arguments after this one to FILE, one a line, and ends
//   hold:MS      starts a copy of itself that shares its standard error and waits MS
//                milliseconds (a grandchild that keeps the converter's pipe open)
//   exit:CODE    ends at once with CODE
// It ends with code 0 after the last step.
#include "StartCopy.h"
#include "download/convert/ProgramArguments.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

int numberAfter(const std::string& step, std::string_view prefix) {
    return std::stoi(step.substr(prefix.size()));
}

} // namespace

int main(int argc, char** argv, char** environment) {
    const std::vector<std::string> steps = vidmora::ProgramArguments(argc, argv);
    for (auto step = steps.begin(); step != steps.end(); ++step) {
        if (step->starts_with("err:")) {
            std::fputs(step->c_str() + 4, stderr);
            std::fflush(stderr);
        } else if (step->starts_with("sleep:")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(numberAfter(*step, "sleep:")));
        } else if (step->starts_with("garbage:")) {
            std::minstd_rand noise(7);
            for (int left = numberAfter(*step, "garbage:"); left > 0; --left) {
                std::fputc(static_cast<int>(noise() % 256), stderr);
            }
            std::fflush(stderr);
        } else if (step->starts_with("env:")) {
            std::ofstream out(step->substr(4));
            for (char** variable = environment; *variable != nullptr; ++variable) {
                out << *variable << '\n';
            }
        } else if (step->starts_with("args:")) {
            std::ofstream out(step->substr(5), std::ios::binary);
            for (auto rest = step + 1; rest != steps.end(); ++rest) {
                out << *rest << '\n';
            }
            return 0;
        } else if (step->starts_with("hold:")) {
            vidmora::test::StartCopy(argv[0], "sleep:" + step->substr(5));
        } else if (step->starts_with("exit:")) {
            return numberAfter(*step, "exit:");
        } else {
            std::fprintf(stderr, "fake converter: unknown step %s\n", step->c_str());
            return 2;
        }
    }
    return 0;
}
