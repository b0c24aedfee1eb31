#pragma once

#include "GetOptions.h"
#include "intake/TItem.h"

#include <optional>

namespace vidmora::get {

// Turns the command line's link into a ready entry (title, file name, stream address and
// size, status 1), as Add does in the program: link intake with its messages, then the
// page grab. Prints every message on stderr; nullopt when the link was refused or the
// grab gave no title.
std::optional<TItem> EntryFromLink(const GetOptions& options);

} // namespace vidmora::get
