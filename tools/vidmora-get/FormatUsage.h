#pragma once

#include <string>

namespace vidmora::get {

// The --format lines of the usage text, made from the table of output formats: each Save
// As index with what it makes, wrapped between the choices, ending with a line break.
std::string FormatUsage();

} // namespace vidmora::get
