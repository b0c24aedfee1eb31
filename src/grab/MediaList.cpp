/*
 * Reads the JSON media list into a standard and a high-quality address. ReadMediaList parses the
 * list and checks each element. It then turns backslash-slash pairs left in the address into
 * slashes and lets wholeNumber read the quality, which may come as an integer, a float or text.
 * Malformed input ends in MediaListError, never in a partial choice.
 */
#include "grab/MediaList.h"

#include "intake/Replacement.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <limits>

namespace vidmora {
namespace {

// The "quality" member read as a whole number, from a string or a number.
long long wholeNumber(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        return value.get<long long>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // A float counts only when finite, without fraction and below 1e15 in size: 720.0 reads as
        // 720, while 720.5 throws.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
            return static_cast<long long>(d);
        }
        throw MediaListError("quality is not a whole number");
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        std::size_t i = 0;
        // Leading spaces and one sign are accepted, but a trailing space or any other character
        // throws: " -12" gives -12, "12 " fails.
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            negative = text[i] == '-';
            ++i;
        }
        if (i == text.size()) {
            throw MediaListError("quality is not a whole number");
        }
        long long number = 0;
        for (; i < text.size(); ++i) {
            // Checking before the next multiplication keeps the number within about ten times
            // INT_MAX, far inside long long, so a long digit string throws instead of overflowing.
            if (!std::isdigit(static_cast<unsigned char>(text[i])) ||
                number > std::numeric_limits<int>::max()) {
                throw MediaListError("quality is not a whole number");
            }
            number = number * 10 + (text[i] - '0');
        }
        return negative ? -number : number;
    }
    throw MediaListError("quality is neither a string nor a number");
}

} // namespace

MediaChoice ReadMediaList(std::string_view response) {
    nlohmann::json files;
    try {
        files = nlohmann::json::parse(response);
    } catch (const nlohmann::json::exception& error) {
        throw MediaListError(std::string("the media list is not JSON: ") + error.what());
    }
    if (!files.is_array()) {
        throw MediaListError("the media list is not an array");
    }
    MediaChoice choice;
    for (const nlohmann::json& file : files) {
        if (!file.is_object() || !file.contains("videoUrl") || !file.contains("quality") ||
            !file.at("videoUrl").is_string()) {
            throw MediaListError("a media list element lacks videoUrl or quality");
        }
        const std::string address =
            ReplaceAll(file.at("videoUrl").get<std::string>(), "\\/", "/", LetterCase::Exact);
        const long long quality = wholeNumber(file.at("quality"));
        // Later elements overwrite earlier ones, and qualities from 481 to 719 fill neither field,
        // so a list holding only 600 leaves both empty.
        if (quality <= 480) {
            choice.url = address;
        }
        if (quality >= 720) {
            choice.url_hq = address;
        }
    }
    return choice;
}

} // namespace vidmora
