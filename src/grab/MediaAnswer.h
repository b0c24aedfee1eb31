#pragma once

#include <string>
#include <string_view>

namespace vidmora {

// How a server's answer to a link is read, from its headers and the start of its body.

// True when the path of `address` (query and fragment left out) ends in the extension of
// a video or audio file (.mp4, .webm, .mkv, .mov, .m4v, .avi, .flv, .wmv, .mpg, .mpeg,
// .ts, .3gp, .ogv, .m4a, .mp3, .aac, .ogg, .opus, .wav, .flac), in any case.
bool HasMediaExtension(std::string_view address);
// The same for ".m3u8".
bool HasPlaylistExtension(std::string_view address);

// A media file: a Content-Type of video/* or audio/* (playlist types excepted), or a
// generic binary type (application/octet-stream, binary/octet-stream, none) with a media
// extension on the address or the Content-Disposition file name.
bool IsMediaAnswer(std::string_view contentType, std::string_view address,
                   std::string_view dispositionName);

// An HLS playlist: a mpegurl Content-Type, or a body that starts with "#EXTM3U" (after
// blanks and a byte order mark).
bool IsPlaylistAnswer(std::string_view contentType, std::string_view body);

// A DASH manifest: a dash+xml Content-Type, or an <MPD> element near the body's start.
bool IsDashAnswer(std::string_view contentType, std::string_view body);

// The file name of a Content-Disposition header: filename* (RFC 5987, percent-decoded)
// before filename; directories cut off; empty when none.
std::string DispositionFileName(std::string_view header);

// The last path segment of `address`, percent-decoded; empty when the path ends in "/".
std::string AddressFileName(std::string_view address);

// `name` without its extension (the text from its last dot, when that is not its first
// character).
std::string WithoutExtension(std::string_view name);

} // namespace vidmora
