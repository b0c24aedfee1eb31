#pragma once

#include <string>
#include <vector>

namespace vidmora {

// The arguments the running program was started with, its own name left out, in UTF-8.
// On Windows they are read again from the wide command line, since `argv` there holds
// them in the local code page, which turns what it cannot show into "?".
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace vidmora
