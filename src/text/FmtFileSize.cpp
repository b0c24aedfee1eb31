/*
 * Picks the unit by thresholds: bytes below 1024, megabytes from 1 000 000, kilobytes in between.
 */
#include "text/FmtFileSize.h"

#include "text/DecimalSeparator.h"

#include <charconv>
#include <cmath>

namespace vidmora {

std::string FmtFileSize(std::int64_t size) {
    if (size >= 1000000) {
        char buffer[64];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(size) / 1000000.0,
                          std::chars_format::fixed, 2)
                .ptr;
        std::string text(buffer, end);
        // to_chars always writes '.', so it is swapped for the process-wide separator; 1234567
        // becomes "1.23" or "1,23".
        if (const char separator = DecimalSeparator(); separator != '.') {
            for (char& c : text) {
                if (c == '.') {
                    c = separator;
                }
            }
        }
        return text + " Mb";
    }
    if (size < 1024) {
        return std::to_string(size) + " b";
    }
    // Adding 0.5 before floor rounds halves up, so 1536 is 1.5 Kb and prints as "2 Kb".
    const auto kilobytes =
        static_cast<std::int64_t>(std::floor(static_cast<double>(size) / 1024.0 + 0.5));
    return std::to_string(kilobytes) + " Kb";
}

} // namespace vidmora
