#pragma once

#include <string>

namespace vidmora {

// Title decoders: each turns a raw page title, still carrying HTML character references
// and percent escapes, into plain text by a fixed table of replacements (see
// ApplyReplacements). They accept any text, the empty one included, and never fail.
// Only a fixed handful of escapes is decoded; anything else stays as it is.

// The primary site's decoder, used by the page grabber.
std::string _decode_name(const std::string& name);

// The decoders of five other services. Nothing grabs those services' pages yet; the
// tables are kept so that a grabber for them decodes titles the same way.
std::string _decode_name_break(const std::string& name);
std::string _decode_name_xtube(const std::string& name);
std::string _decode_name_facebook(const std::string& name);
std::string _decode_name_dailymotion(const std::string& name);
std::string _decode_name_metacafe(const std::string& name);

} // namespace vidmora
