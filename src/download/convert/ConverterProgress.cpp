/*
 * Pulls the input's length and the position reached out of converter output and turns them into a
 * percentage. feed passes each chunk to ReadDuration and ReadPosition and keeps the last value
 * each one returned. It divides only once both values are above 0. Any duration marker it reads
 * switches the process-wide decimal separator to ".".
 */
#include "download/convert/ConverterProgress.h"

#include "text/ConversionError.h"
#include "text/DecimalSeparator.h"
#include "text/TimeFormat.h"
#include "text/Trim.h"
#include "text/_implodeexplode.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vidmora {
namespace {

constexpr std::string_view kDurationMarker = "Duration:";
constexpr std::string_view kPositionMarker = "time=";
constexpr std::size_t kDurationSkip = kDurationMarker.size() + 1; // the marker and one space
constexpr std::size_t kPositionLength = 8;                        // "hh:mm:ss"
// Far beyond any real video, and small enough that no sum below can overflow.
constexpr double kLongestSeconds = 1e12;

// A plain decimal number ("25", "25.47") with the process-wide decimal separator.
std::optional<double> readDecimal(std::string_view text) {
    // Each character left after TrimLowCodesView must be a digit or the current separator, which
    // is rewritten to "." for from_chars. Text with no digit, such as "" or ".", is refused.
    text = TrimLowCodesView(text);
    std::string normal;
    bool digits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
            normal += c;
        } else if (c == DecimalSeparator()) {
            normal += '.';
        } else {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value,
                                              std::chars_format::fixed);
    if (!digits || error != std::errc() || end != normal.data() + normal.size()) {
        return std::nullopt;
    }
    return value;
}

// Halves go to the even neighbour, as everywhere in this program.
std::int64_t wholeSeconds(double seconds) {
    // The negated test also catches NaN. A negative or oversized sum gives 0, which feed treats as
    // no value yet.
    if (!(seconds >= 0 && seconds < kLongestSeconds)) {
        return 0;
    }
    // With the default rounding mode, 90.5 gives 90 and 91.5 gives 92.
    return static_cast<std::int64_t>(std::nearbyint(seconds));
}

} // namespace

std::optional<std::int64_t> ConverterProgress::ReadDuration(std::string_view chunk) {
    const std::size_t marker = chunk.find(kDurationMarker);
    if (marker == std::string_view::npos) {
        return std::nullopt;
    }
    // min keeps the start inside the chunk when the marker ends it. For "Duration: 00:01:30.50,
    // start", the parts are "00", "01" and "30.50", giving 90.5 and so 90.
    const std::string_view rest = chunk.substr(std::min(chunk.size(), marker + kDurationSkip));
    const std::size_t comma = rest.find(',');
    const TDynStringArray parts = explode(":", rest.substr(0, comma));
    // From the first duration on, numbers are read and written with "." (sizes too).
    SetDecimalSeparator('.');
    // The separator is switched before these checks, so even an unreadable duration switches it.
    if (comma == std::string_view::npos || parts.size() < 3) {
        return 0;
    }
    const std::optional<double> hours = readDecimal(parts[0]);
    const std::optional<double> minutes = readDecimal(parts[1]);
    const std::optional<double> seconds = readDecimal(parts[2]);
    if (!hours || !minutes || !seconds) {
        return 0;
    }
    return wholeSeconds(*hours * 3600 + *minutes * 60 + *seconds);
}

std::optional<std::int64_t> ConverterProgress::ReadPosition(std::string_view chunk) {
    const std::size_t marker = chunk.find(kPositionMarker);
    if (marker == std::string_view::npos) {
        return std::nullopt;
    }
    // Only the eight characters of "hh:mm:ss" reach TimeToSec, so "time=00:00:45.12" gives 45.
    const std::string_view time = chunk.substr(marker + kPositionMarker.size(), kPositionLength);
    try {
        return wholeSeconds(TimeToSec(time));
    } catch (const ConversionError&) {
        return 0;
    }
}

std::optional<std::int64_t> ConverterProgress::feed(std::string_view chunk) {
    if (const auto duration = ReadDuration(chunk)) {
        duration_ = *duration;
    }
    if (const auto position = ReadPosition(chunk)) {
        position_ = *position;
    }
    // A marker that read as 0 still replaced the kept value, so the percentage pauses until a
    // later marker is read. Duration 90 and position 45 give 50.
    if (duration_ > 0 && position_ > 0) {
        return position_ * 100 / duration_;
    }
    return std::nullopt;
}

} // namespace vidmora
