#pragma once

#include <stdexcept>
#include <string>

namespace vidmora {

// Raised when a text cannot be read as the number or time it should hold.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace vidmora
