/*
 * Builds a random string with one character per pattern character, each drawn from an alphabet
 * that the pattern character selects, using one shared, seeded engine.
 */
#include "text/RandomString.h"

#include <mutex>
#include <random>

namespace vidmora {
namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string alphabetFor(char patternChar) {
    // The digit's bits pick the character sets: "6" is 4+2, which gives digits and lower case, 36
    // characters in all. Any other character counts as 7.
    int d = (patternChar >= '0' && patternChar <= '9') ? patternChar - '0' : 0;
    if (d == 0) {
        d = 7;
    }
    std::string alphabet;
    if (d >= 4) {
        alphabet += kDigits;
        d -= 4;
    }
    if (d >= 2) {
        alphabet += kLower;
        d -= 2;
    }
    if (d >= 1) {
        alphabet += kUpper;
    }
    return alphabet;
}

class Generator {
public:
    Generator() {
        std::random_device rd;
        std::seed_seq seed{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        engine_.seed(seed);
    }

    // The distribution is made anew for each call, so only the draw from the shared engine needs
    // the lock.
    std::size_t below(std::size_t n) {
        std::uniform_int_distribution<std::size_t> pick(0, n - 1);
        std::lock_guard lock(mutex_);
        return pick(engine_);
    }

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

Generator& generator() {
    // A function-local static is built once, on first use, even when calls arrive concurrently.
    static Generator instance;
    return instance;
}

} // namespace

std::string RandomString(std::string_view expr) {
    std::string result;
    result.reserve(expr.size());
    for (char c : expr) {
        const std::string alphabet = alphabetFor(c);
        result += alphabet[generator().below(alphabet.size())];
    }
    return result;
}

} // namespace vidmora
