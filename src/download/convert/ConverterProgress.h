#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vidmora {

// Follows a converter's error output, one chunk at a time as it was read, and works
// out how far the conversion is: "Duration: h:m:s.ff," gives the length of the input,
// "time=hh:mm:ss" the position reached, both in whole seconds. Only the first marker of
// each kind in a chunk counts; a marker split between chunks is not seen. A marker whose
// value cannot be read sets that value to 0.
class ConverterProgress {
public:
    // Reads one chunk; the percentage (position × 100 ÷ duration, remainder dropped,
    // not clamped) once both values are above 0, nullopt before.
    std::optional<std::int64_t> feed(std::string_view chunk);

    std::int64_t duration() const { return duration_; }
    std::int64_t position() const { return position_; }

    // The value a chunk's marker gives, nullopt when the chunk holds no such marker.
    // Reading a duration switches the process-wide decimal separator to ".".
    static std::optional<std::int64_t> ReadDuration(std::string_view chunk);
    static std::optional<std::int64_t> ReadPosition(std::string_view chunk);

private:
    std::int64_t duration_ = 0;
    std::int64_t position_ = 0;
};

} // namespace vidmora
