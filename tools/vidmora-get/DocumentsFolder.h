#pragma once

#include <filesystem>

namespace vidmora::get {

// The user's documents folder: the known folder on Windows; elsewhere the XDG documents
// directory (XDG_DOCUMENTS_DIR, from the environment or user-dirs.dirs), else
// $HOME/Documents. Empty when none can be found.
std::filesystem::path DocumentsFolder();

} // namespace vidmora::get
