#pragma once

namespace vidmora {

// The process-wide decimal separator used when sizes and times are written or read.
// It starts as the user's locale says; reading converter output switches it to "."
// for the rest of the run. Safe to read and set from any thread.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

} // namespace vidmora
