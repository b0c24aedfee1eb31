#include "download/convert/ConverterErrorLines.h"

#include <array>

namespace vidmora {
namespace {

constexpr std::size_t kLinesKept = 2;
constexpr std::size_t kReasonLength = 240;
// No line of a converter is that long; beyond it the text is cut before it is kept.
constexpr std::size_t kLineLimit = 4096;

// ffmpeg's words for an output that could not be written whole (its own messages, and
// the system's for the usual causes).
constexpr std::array<std::string_view, 7> kWriteFailures = {
    "Error writing trailer", "av_interleaved_write_frame()", "Error muxing a packet",
    "Error closing file",    "No space left on device",      "Disk quota exceeded",
    "File too large",
};

constexpr std::array<std::string_view, 3> kErrorLevels = {"[error] ", "[fatal] ", "[panic] "};

void keep(std::deque<std::string>& lines, std::string line) {
    lines.push_back(std::move(line));
    if (lines.size() > kLinesKept) {
        lines.pop_front();
    }
}

// Control characters become spaces, runs of spaces one space, and the ends are trimmed.
std::string clean(std::string_view text) {
    std::string result;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool space = byte < 0x20 || byte == 0x7f || c == ' ';
        if (space) {
            if (!result.empty() && result.back() != ' ') {
                result += ' ';
            }
        } else {
            result += c;
        }
    }
    if (!result.empty() && result.back() == ' ') {
        result.pop_back();
    }
    return result;
}

// Cuts `text` to at most `length` bytes, never inside a UTF-8 character, marking the cut.
std::string cut(std::string text, std::size_t length) {
    if (text.size() <= length) {
        return text;
    }
    const std::string_view mark = "...";
    std::size_t end = length - mark.size();
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text + std::string(mark);
}

bool isProgress(std::string_view line) {
    return line.find("time=") != std::string_view::npos || line.rfind("frame=", 0) == 0 ||
           line.rfind("size=", 0) == 0;
}

} // namespace

void ConverterErrorLines::feed(std::string_view chunk) {
    for (char c : chunk) {
        if (c == '\n' || c == '\r') {
            takeLine(std::move(unfinished_));
            unfinished_.clear();
        } else if (unfinished_.size() < kLineLimit) {
            unfinished_ += c;
        }
    }
}

void ConverterErrorLines::finish() {
    takeLine(std::move(unfinished_));
    unfinished_.clear();
}

void ConverterErrorLines::takeLine(std::string line) {
    const std::string text = clean(line);
    if (text.empty()) {
        return;
    }
    for (std::string_view failure : kWriteFailures) {
        if (text.find(failure) != std::string::npos) {
            writeFailed_ = true;
        }
    }
    if (text.find("[info] ") != std::string::npos || text.find("[warning] ") != std::string::npos) {
        sawLevels_ = true;
        return;
    }
    for (std::string_view level : kErrorLevels) {
        const std::size_t at = text.find(level);
        if (at != std::string::npos) {
            sawLevels_ = true;
            keep(levelled_, text.substr(at + level.size()));
            return;
        }
    }
    if (!isProgress(text)) {
        keep(unlevelled_, text);
    }
}

std::string ConverterErrorLines::reason() const {
    const std::deque<std::string>& lines = sawLevels_ ? levelled_ : unlevelled_;
    std::string joined;
    for (const std::string& line : lines) {
        joined += (joined.empty() ? "" : " / ") + line;
    }
    return cut(std::move(joined), kReasonLength);
}

} // namespace vidmora
