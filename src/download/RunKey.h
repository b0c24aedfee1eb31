#pragma once

#include <cstdint>

namespace vidmora {

// A fresh download run key: unique for the whole process and never 0 nor reused, so an
// ended or replaced run's events can never reach another entry.
std::uint32_t next_run_key();

} // namespace vidmora
