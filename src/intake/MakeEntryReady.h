#pragma once

#include "intake/TItem.h"

#include <cstdint>
#include <string>

namespace vidmora {

// The outcome of a grab that found a title: the title is cleaned for use as a file
// name, the entry takes the output format and save folder chosen now, its file name
// base, and status ready. Shared by the window's Add and the command line.
void MakeEntryReady(TItem& entry, std::int32_t format, const std::string& saveto);

// Makes the entry download the page's high-quality stream, with its size; false, and
// the entry unchanged, when the page offered none.
bool UseHighQuality(TItem& entry);

} // namespace vidmora
