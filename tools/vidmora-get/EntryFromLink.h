#pragma once

#include "GetOptions.h"
#include "intake/TItem.h"

#include <optional>

namespace vidmora::get {

// Turns the command line's link into a grabbed entry (title, stream address and size), as
// Add does in the program: link intake with its messages, then the page grab; with --hq
// the high-quality stream when the page has one. Prints every message on stderr; nullopt
// when the link was refused, the grab gave no title, or Ctrl-C came first.
std::optional<TItem> EntryFromLink(const GetOptions& options);

} // namespace vidmora::get
