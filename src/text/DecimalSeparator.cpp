#include "text/DecimalSeparator.h"

#include <atomic>
#include <locale>

namespace vidmora {
namespace {

char userLocaleSeparator() {
    try {
        const std::locale user("");
        return std::use_facet<std::numpunct<char>>(user).decimal_point();
    } catch (const std::exception&) {
        // An unknown or broken locale in the environment: fall back to the C locale.
        return '.';
    }
}

std::atomic<char>& separator() {
    static std::atomic<char> value{userLocaleSeparator()};
    return value;
}

} // namespace

char DecimalSeparator() {
    return separator().load(std::memory_order_relaxed);
}

void SetDecimalSeparator(char value) {
    separator().store(value, std::memory_order_relaxed);
}

} // namespace vidmora
