#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vidmora {

// The media response of the JSON branch is not an array of objects with "videoUrl"
// and a whole-number "quality".
class MediaListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MediaChoice {
    std::string url;    // the last file of quality 480 or less
    std::string url_hq; // the last file of quality 720 or more
};

// Reads the JSON array of files that "/video/get_media" answers. Throws MediaListError.
MediaChoice ReadMediaList(std::string_view response);

} // namespace vidmora
