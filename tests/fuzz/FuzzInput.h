#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// Splits one fuzz input into two texts at its first NUL byte, for functions that take
// two (a playlist and its address, a link and the list it joins).
inline std::pair<std::string, std::string> SplitFuzzInput(const std::uint8_t* data,
                                                          std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = all.find('\0');
    if (nul == std::string_view::npos) {
        return {std::string(all), std::string()};
    }
    return {std::string(all.substr(0, nul)), std::string(all.substr(nul + 1))};
}
