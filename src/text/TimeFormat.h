#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vidmora {

// Reads "h[:m[:s[<decimal separator>ms]]]" (after every "." became ",") as seconds.
// Empty text gives 0; anything else that is not a time of day throws ConversionError.
double TimeToSec(std::string_view tempo);

// "hh:mm:ss", each part at least two digits ("100:00:00" for 360000).
std::string SecToTime(std::int32_t Sec);

// Drops every non-digit, reads the rest as milliseconds and formats whole seconds with
// SecToTime. Throws ConversionError when no digits remain or the number is too large.
std::string MSecToTime(std::string_view Sec);

} // namespace vidmora
