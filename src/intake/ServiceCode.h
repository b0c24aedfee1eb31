#pragma once

namespace vidmora {

// Service codes: the numbering link recognition stores in an entry's `server` field to
// say which video service its link belongs to (not the Download From site indices).
constexpr int kNoServiceCode = 0;       // no recognition test accepted the link
constexpr int kPrimaryServiceCode = 38; // the primary site, the only one grabbed
constexpr int kXVideosServiceCode = 33;
constexpr int kXHamsterServiceCode = 34;

} // namespace vidmora
