#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vidmora::get {

// The links of a batch file and what was left out of it.
struct BatchLinks {
    std::vector<std::string> links;   // in the file's order, each once
    std::vector<std::string> skipped; // one line each: which lines were left out, and why
};

// Reads a batch file: one link a line; blank lines and lines that begin with "#" are
// passed over. A line longer than 8 KiB, a line that is not text (control codes, a NUL),
// and a link already listed are skipped and said; at most 10,000 links and 16 MiB are read.
// One pass over the bytes, and no line held beyond the cap, whatever the file holds.
BatchLinks ReadBatchLinks(std::FILE* input);

} // namespace vidmora::get
