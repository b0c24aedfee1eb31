#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace vidmora {

// Keeps what a converter's error output says went wrong, read chunk by chunk as it
// comes: the last error lines, and whether writing the output failed. ffmpeg reports a
// full disk while writing the trailer and still exits with 0, so the exit code alone
// cannot tell a whole file from a damaged one.
//
// With "-loglevel level+..." (as zentrac asks of ffmpeg) every line carries its level
// and only "[error]" and "[fatal]" lines count; without levels, every line that is not
// progress counts, so a converter's own last words are kept as well.
class ConverterErrorLines {
public:
    void feed(std::string_view chunk);
    // Takes the unfinished last line as a whole one: call once the output has ended.
    void finish();

    // The last error lines, joined by " / ", free of control characters and cut to a
    // readable length; empty when there were none.
    std::string reason() const;
    // True when a line reported that the output could not be written whole.
    bool writeFailed() const { return writeFailed_; }

private:
    void takeLine(std::string line);

    std::string unfinished_;
    std::deque<std::string> levelled_;   // "[error]" and "[fatal]" lines
    std::deque<std::string> unlevelled_; // lines without a level, progress left out
    bool sawLevels_ = false;
    bool writeFailed_ = false;
};

} // namespace vidmora
