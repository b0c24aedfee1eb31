#include "intake/CleanTitle.h"

#include "intake/Replacement.h"
#include "text/Trim.h"

#include <algorithm>

namespace vidmora {

namespace {

// All are ASCII, and no byte of a multi-byte UTF-8 character is below 0x80, so removing
// bytes of this set never touches a character above code 127. Every control code (below
// 32, and DEL) joins the ten characters that cannot stand in a file name: a title comes
// from a server, and an escape or backspace in it would reach the terminal and the list
// inside the file name; NUL would cut the name short and silently name another file.
bool IsUnfitForFileName(char c) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) {
        return true;
    }
    switch (c) {
    case '"':
    case '*':
    case '-':
    case '/':
    case ':':
    case '?':
    case '\\':
    case '|':
        return true;
    default:
        return false;
    }
}

} // namespace

std::string CleanTitle(std::string_view title) {
    std::string clean(title);
    std::erase_if(clean, IsUnfitForFileName);
    clean = ReplaceAll(clean, "youtube", "", LetterCase::Any);
    return TrimLowCodes(clean);
}

} // namespace vidmora
