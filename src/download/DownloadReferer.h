#pragma once

#include <string>

namespace vidmora {

// The Referer header of a download of `url` for an entry of service code `server`:
// for xHamster the root of the domain that `url` belongs to (its second domain when
// `url` contains that host name, otherwise its main domain); empty for every other
// service, which sends no Referer.
std::string DownloadReferer(int server, const std::string& url);

} // namespace vidmora
