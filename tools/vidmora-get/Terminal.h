#pragma once

#include <cstdio>

namespace vidmora::get {

// True when `stream` is attached to a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

} // namespace vidmora::get
