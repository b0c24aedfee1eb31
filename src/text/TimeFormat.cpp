/*
 * Converts between clock texts and seconds. TimeToSec reads up to three colon-joined digit runs,
 * with an optional fraction after the third, and checks each against the range of a time of day.
 * SecToTime splits a second count into hours, minutes and seconds and pads each part to two
 * digits. MSecToTime keeps only the digits of its input and hands the whole seconds to SecToTime.
 * Bad or oversized input raises ConversionError.
 */
#include "text/TimeFormat.h"

#include "text/ConversionError.h"
#include "text/DecimalSeparator.h"
#include "text/Trim.h"

#include <cstdlib>
#include <limits>

namespace vidmora {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads one run of digits at `pos`; false when there is none or it is absurdly long.
bool readNumber(std::string_view text, std::size_t& pos, long& value) {
    const std::size_t start = pos;
    value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        // At most nine digits are read, so value stays below 10^9 and fits a 32-bit long; a tenth
        // digit fails the whole read.
        if (pos - start >= 9) {
            return false;
        }
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos > start;
}

std::string twoDigits(std::int64_t value) {
    // The sign goes in front of the padded magnitude, so -5 becomes "-05" and not "0-5".
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < 2) {
        digits.insert(0, 2 - digits.size(), '0');
    }
    return value < 0 ? "-" + digits : digits;
}

} // namespace

double TimeToSec(std::string_view tempo) {
    std::string text(tempo);
    // Every '.' is changed on a copy before trimming, so the fraction test below compares
    // DecimalSeparator() against the changed text.
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        }
    }
    const std::string_view t = TrimLowCodesView(text);
    if (t.empty()) {
        return 0.0;
    }
    const auto fail = [&]() -> double {
        throw ConversionError("'" + std::string(tempo) + "' is not a valid time");
    };
    long parts[3] = {0, 0, 0};
    long millis = 0;
    std::size_t pos = 0;
    int count = 0;
    // Reads up to three numbers. A colon is consumed only while fewer than three have been read,
    // so in "1:2:3:4" the last colon stays unread and the end check fails.
    while (count < 3) {
        if (!readNumber(t, pos, parts[count])) {
            return fail();
        }
        ++count;
        if (pos < t.size() && t[pos] == ':' && count < 3) {
            ++pos;
            continue;
        }
        break;
    }
    // A fraction is taken only after seconds. After "1:30" a separator stays unread, and the end
    // check fails. Its digits count as whole milliseconds, so 250 adds 0.25.
    if (count == 3 && pos < t.size() && t[pos] == DecimalSeparator()) {
        ++pos;
        if (!readNumber(t, pos, millis)) {
            return fail();
        }
    }
    // Hours 0-23, minutes and seconds 0-59, milliseconds 0-999. "2" gives 7200, and "2:5" gives
    // 2*3600 + 5*60 = 7500.
    if (pos != t.size() || parts[0] >= 24 || parts[1] >= 60 || parts[2] >= 60 || millis >= 1000) {
        return fail();
    }
    return parts[0] * 3600.0 + parts[1] * 60.0 + parts[2] + millis / 1000.0;
}

std::string SecToTime(std::int32_t Sec) {
    // Integer division truncates toward zero. 3725 gives hours 1, minutes 62 - 60 = 2, seconds
    // 3725 - 3600 - 120 = 5, which is "01:02:05". A negative Sec gives negative parts.
    const std::int64_t hours = Sec / 3600;
    const std::int64_t minutes = Sec / 60 - hours * 60;
    const std::int64_t seconds = Sec - hours * 3600 - minutes * 60;
    return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
}

std::string MSecToTime(std::string_view Sec) {
    std::string digits;
    for (char c : Sec) {
        if (isDigit(c)) {
            digits += c;
        }
    }
    if (digits.empty()) {
        throw ConversionError("'" + std::string(Sec) + "' holds no number");
    }
    // A longer digit run may saturate strtoll, but then one of the two tests throws. Only values
    // up to the int32 maximum reach the cast.
    const long long value = std::strtoll(digits.c_str(), nullptr, 10);
    if (digits.size() > 10 || value > std::numeric_limits<std::int32_t>::max()) {
        throw ConversionError("'" + std::string(Sec) + "' is too large");
    }
    // Milliseconds are cut to whole seconds: "3725999" gives 3725 and "01:02:05".
    return SecToTime(static_cast<std::int32_t>(value / 1000));
}

} // namespace vidmora
