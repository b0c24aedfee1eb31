#pragma once

#include "intake/TItem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vidmora {

// One row of the download list as it is kept between runs: the entry and what its
// Progress column said.
struct KeptEntry {
    TItem item;
    std::string progress;
};

// What was read from a kept list: every entry that made sense, in order, and when the file
// as a whole could not be read, why (the entries are then empty).
struct ListRead {
    std::vector<KeptEntry> entries;
    std::string problem;
};

// Limits of a kept list that is read: a larger file is damaged, not a list.
inline constexpr std::size_t kMaxListFileBytes = 64u * 1024 * 1024;
inline constexpr std::size_t kMaxListEntries = 100000;
inline constexpr std::size_t kMaxListText = 64u * 1024;
inline constexpr std::size_t kMaxListRanges = 100000;

// The kept list as JSON text: the entries with a title (a row of the list), their links,
// names, sizes, format, folder, status, progress text and kept part.
std::string WriteListText(const std::vector<KeptEntry>& entries);

// Reads a kept list as far as it makes sense. Unknown fields are skipped (a newer version
// may add them); a field of the wrong type, too long or out of range takes its default; an
// entry without a title, an absolute folder or a plain file name is left out; a part whose
// name is not the entry's part name is forgotten, so nothing read can point the program
// outside the entry's folder or at another file. Entries that were downloading come back
// stopped. Texts meant for the screen are made showable. Linear in the size of `text`.
ListRead ReadListText(std::string_view text);

} // namespace vidmora
