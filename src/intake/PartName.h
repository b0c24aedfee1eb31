#pragma once

#include <string>
#include <string_view>

namespace vidmora {

// The name a download of the file `fileName` is written under until it is finished: the
// final name and ".part" at the first attempt, "<name>.2.part", "<name>.3.part" and on when
// that is taken, so the user can tell which video a part belongs to. An empty `fileName`
// stands for "video".
std::string PartName(const std::string& fileName, int attempt);

// True when `name` is one of the part names that PartName gives `fileName`: the only files
// the program deletes as an entry's own part.
bool IsPartNameOf(std::string_view name, const std::string& fileName);

// True for a name that stays inside the folder it is joined to: not empty, not "." or "..",
// without a path separator of this system ("/", on Windows also "\\" and the drive colon)
// or a control character.
bool IsPlainFileName(std::string_view name);

} // namespace vidmora
