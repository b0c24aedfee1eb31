#pragma once

#include "Catalogue.h"

#include <string>

namespace vidmora::demosite {

// The address of a video's page, below the site root.
std::string pagePath(const std::string& key);

// The media address a page names for quality position `index` (JSON or HLS branch).
// `root` is "http://127.0.0.1:PORT" or its HTTPS twin, as the client reached the site.
std::string mediaAddress(const Video& video, const std::string& root, size_t index);

// The HTML of a video page, shaped the way the grabber reads it: the title element, the
// "mediaDefinitions" list, one "var media_N=" expression per quality made of "+" pieces
// with comments between them, the pieces' string variables declared elsewhere in the page
// (one of them two quoted strings joined by `" + "`), and the view counter.
std::string videoPage(const Video& video, const std::string& root);

// The listing page with a link to every page of the catalogue.
std::string listingPage();

} // namespace vidmora::demosite
