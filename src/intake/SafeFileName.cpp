#include "intake/SafeFileName.h"

#include "intake/AsciiCase.h"

#include <array>

namespace vidmora {
namespace {

constexpr std::size_t kMaxNameBytes = 255;
constexpr std::string_view kFallbackName = "video";

bool forbiddenOnWindows(char c) {
    return static_cast<unsigned char>(c) < 32 ||
           std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
}

// Device names that Windows reserves whatever extension follows them.
bool reservedOnWindows(std::string_view name) {
    const std::string stem = ToUpperAscii(name.substr(0, name.find('.')));
    std::string_view trimmed = stem;
    while (!trimmed.empty() && trimmed.back() == ' ') {
        trimmed.remove_suffix(1);
    }
    static constexpr std::array<std::string_view, 4> plain = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view reserved : plain) {
        if (trimmed == reserved) {
            return true;
        }
    }
    return trimmed.size() == 4 && (trimmed.starts_with("COM") || trimmed.starts_with("LPT")) &&
           trimmed[3] >= '1' && trimmed[3] <= '9';
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Cuts to at most `limit` bytes without splitting a UTF-8 sequence.
void cutAtCharacter(std::string& name, std::size_t limit) {
    if (name.size() <= limit) {
        return;
    }
    std::size_t end = limit;
    while (end > 0 && isContinuationByte(name[end])) {
        --end;
    }
    name.resize(end);
}

void dropTrailingDotsAndBlanks(std::string& name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
        name.pop_back();
    }
}

} // namespace

std::string SafeFileName(std::string_view cleanTitle, FileNameRules rules) {
    std::string name;
    name.reserve(cleanTitle.size());
    for (char c : cleanTitle) {
        const bool forbidden =
            c == '\0' || c == '/' || (rules == FileNameRules::Windows && forbiddenOnWindows(c));
        if (!forbidden) {
            name += c;
        }
    }
    // A leading dot would hide the download ("..x.flv" from a title "../../x").
    name.erase(0, name.find_first_not_of('.'));
    const std::size_t limit = kMaxNameBytes - kFileNameSuffixRoom;
    cutAtCharacter(name, limit);
    if (rules == FileNameRules::Windows) {
        dropTrailingDotsAndBlanks(name);
        if (reservedOnWindows(name)) {
            // The prefix may push a name at the limit over it: cut again. The name then
            // starts with "_" and can no longer be a device name.
            name = std::string("_").append(name);
            cutAtCharacter(name, limit);
            dropTrailingDotsAndBlanks(name);
        }
    }
    if (name.empty()) {
        return std::string(kFallbackName);
    }
    return name;
}

} // namespace vidmora
