#pragma once

#include <string>

namespace vidmora {

// The client never asks for a compressed body and never decodes one, so a body with a
// Content-Encoding other than identity holds other bytes than the file's. Returns why such
// an answer is refused, for the header's value `contentEncoding`; empty when the body is
// the file's own bytes.
std::string UnaskedEncodingReason(const std::string& contentEncoding);

} // namespace vidmora
