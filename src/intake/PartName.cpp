/*
 * Builds the temporary names a download is written under, and recognises them again so that only
 * files matching this naming count as an entry's own part. PartName and IsPartNameOf share one
 * base rule through baseOf. IsPartNameOf also requires IsPlainFileName, which checks a name
 * against the separators of the platform that ThisPlatformFileNameRules reports.
 */
#include "intake/PartName.h"

#include "intake/SafeFileName.h"

#include <algorithm>

namespace vidmora {

namespace {
constexpr std::string_view kPartSuffix = ".part";

// An empty final name maps to "video" for both building and matching, so PartName("", 1) gives
// "video.part" and IsPartNameOf accepts that name for an empty fileName.
std::string baseOf(const std::string& fileName) {
    return fileName.empty() ? std::string("video") : fileName;
}
} // namespace

std::string PartName(const std::string& fileName, int attempt) {
    std::string name = baseOf(fileName);
    // Attempt 1, or any lower value, adds no number: PartName("a.flv", 1) is "a.flv.part" and
    // PartName("a.flv", 3) is "a.flv.3.part".
    if (attempt > 1) {
        name += "." + std::to_string(attempt);
    }
    return name + std::string(kPartSuffix);
}

bool IsPartNameOf(std::string_view name, const std::string& fileName) {
    const std::string base = baseOf(fileName);
    // The length test runs first, so both substr calls that follow stay inside the name.
    if (!IsPlainFileName(name) || name.size() < base.size() + kPartSuffix.size() ||
        name.substr(0, base.size()) != base ||
        name.substr(name.size() - kPartSuffix.size()) != kPartSuffix) {
        return false;
    }
    std::string_view middle =
        name.substr(base.size(), name.size() - base.size() - kPartSuffix.size());
    // Nothing between base and suffix is the first-attempt name.
    if (middle.empty()) {
        return true;
    }
    // ".N" with N from 2 on, written without leading zeros as PartName writes it.
    middle.remove_prefix(1);
    // At most nine digits keeps the number below 10^9, inside the range of an int attempt;
    // "a.flv.02.part" and "a.flv.1.part" are rejected.
    return name[base.size()] == '.' && !middle.empty() && middle.size() <= 9 &&
           middle.front() != '0' &&
           std::all_of(middle.begin(), middle.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           middle != "1";
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // A backslash or colon is an ordinary character of a title on POSIX ("Part 1: Intro").
    const bool windows = ThisPlatformFileNameRules() == FileNameRules::Windows;
    // Bytes from 0x80 up pass, so names taken from UTF-8 titles stay plain.
    return std::none_of(name.begin(), name.end(), [windows](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || (windows && (c == '\\' || c == ':')) || byte < 0x20 || byte == 0x7f;
    });
}

} // namespace vidmora
