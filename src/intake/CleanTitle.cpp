#include "intake/CleanTitle.h"

#include "intake/Replacement.h"
#include "text/Trim.h"

#include <algorithm>

namespace vidmora {

namespace {

// All are ASCII, and no byte of a multi-byte UTF-8 character is below 0x80, so removing
// bytes of this set never touches a character above code 127. NUL joins the ten
// characters that cannot stand in a file name: no file system takes it, and a name cut
// at it would silently name another file.
bool IsUnfitForFileName(char c) {
    switch (c) {
    case '\0':
    case '\n':
    case '\r':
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
