/*
 * Decides from a Content-Encoding value whether a body can be the file's own bytes, and words the
 * refusal otherwise.
 */
#include "download/UnaskedEncoding.h"

#include "text/ShowableText.h"

#include <algorithm>
#include <cctype>

namespace vidmora {

std::string UnaskedEncodingReason(const std::string& contentEncoding) {
    std::string lower = contentEncoding;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Compared in lower case, so IDENTITY passes too.
    if (lower.empty() || lower == "identity") {
        return {};
    }
    return "the server sent the file encoded as \"" + ShowableText(contentEncoding) +
           "\" (Content-Encoding), which was not asked for";
}

} // namespace vidmora
