#pragma once

namespace vidmora {

// Service codes: the numbering link recognition stores in an entry's `server` field to
// say which video service its link belongs to (not the Download From site indices).
constexpr int kNoServiceCode = 0;       // no recognition test accepted the link
constexpr int kPrimaryServiceCode = 38; // the primary site, whose own pages are grabbed
constexpr int kXVideosServiceCode = 33;
constexpr int kXHamsterServiceCode = 34;
// A web address that no recognition test claims: a direct media file, a playlist or an
// ordinary page read for its standard video metadata. No row of the table uses 90.
constexpr int kOtherPageServiceCode = 90;

} // namespace vidmora
