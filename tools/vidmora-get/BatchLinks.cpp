#include "BatchLinks.h"

#include <array>
#include <unordered_map>

namespace vidmora::get {

namespace {

constexpr std::size_t kLongestLine = 8 * 1024;
constexpr std::size_t kMostLinks = 10000;
constexpr std::size_t kMostBytes = 16 * 1024 * 1024;
// Beyond this many, skipped lines are counted rather than listed.
constexpr std::size_t kMostSkippedShown = 20;

// One line of the file as it is read: its text up to the cap, and what it held.
struct Line {
    std::string text;
    bool tooLong = false;
    bool notText = false;
};

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\f\v");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\f\v") - first + 1);
}

class Reader {
public:
    explicit Reader(BatchLinks& batch) : batch_(batch) {}

    void add(char c) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
            line_.notText = true;
        } else if (byte == 127) {
            line_.notText = true;
        }
        if (line_.text.size() < kLongestLine) {
            line_.text += c;
        } else {
            line_.tooLong = true;
        }
    }

    // Ends the current line; false once no more links are taken.
    bool endLine() {
        ++number_;
        Line line = std::move(line_);
        line_ = Line{};
        if (number_ == 1 && line.text.starts_with("\xEF\xBB\xBF")) {
            line.text.erase(0, 3); // the byte order mark some editors write
        }
        const std::string text = Trimmed(line.text);
        if (line.tooLong) {
            skip("line " + std::to_string(number_) + " is longer than 8 KiB");
        } else if (line.notText) {
            skip("line " + std::to_string(number_) + " is not text");
        } else if (text.empty() || text.front() == '#') {
            return true;
        } else if (const auto [seen, added] = firstLine_.emplace(text, number_); !added) {
            skip("line " + std::to_string(number_) + " repeats the link of line " +
                 std::to_string(seen->second));
        } else {
            batch_.links.push_back(text);
        }
        if (batch_.links.size() >= kMostLinks) {
            batch_.skipped.push_back("only the first 10000 links are taken; the rest of the "
                                     "file was not read");
            return false;
        }
        return true;
    }

    bool lineOpen() const { return !line_.text.empty() || line_.tooLong || line_.notText; }

    // Said once the reading is over: the skipped lines beyond those listed.
    void finish() {
        if (notShown_ > 0) {
            batch_.skipped.push_back("and " + std::to_string(notShown_) + " more " +
                                     (notShown_ == 1 ? "line" : "lines") + " skipped");
        }
    }

private:
    void skip(const std::string& why) {
        if (skippedShown_ < kMostSkippedShown) {
            batch_.skipped.push_back(why + ", skipped");
            ++skippedShown_;
        } else {
            ++notShown_;
        }
    }

    BatchLinks& batch_;
    Line line_;
    std::size_t number_ = 0;
    std::unordered_map<std::string, std::size_t> firstLine_;
    std::size_t skippedShown_ = 0;
    std::size_t notShown_ = 0;
};

} // namespace

BatchLinks ReadBatchLinks(std::FILE* input) {
    BatchLinks batch;
    Reader reader(batch);
    std::array<char, 64 * 1024> buffer{};
    std::size_t total = 0;
    bool more = true;
    while (more) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), input);
        if (got == 0) {
            break;
        }
        for (std::size_t i = 0; i < got && more; ++i) {
            more = buffer[i] == '\n' ? reader.endLine() : (reader.add(buffer[i]), true);
        }
        total += got;
        if (more && total >= kMostBytes && std::fgetc(input) != EOF) {
            // The line cut by the cap is not taken either.
            batch.skipped.push_back("the file is larger than 16 MiB; the rest was not read");
            more = false;
        }
    }
    if (more && reader.lineOpen()) {
        reader.endLine(); // the last line needs no line break
    }
    reader.finish();
    return batch;
}

} // namespace vidmora::get
