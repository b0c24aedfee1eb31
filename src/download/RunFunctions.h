#pragma once

#include "download/DownloadEvent.h"
#include "intake/TItem.h"
#include "net/HttpClientSettings.h"

#include <functional>
#include <stop_token>
#include <string>

namespace vidmora {

// Shows a grabber's message; callable from any thread.
using GrabMessage = std::function<void(const std::string& caption, const std::string& text)>;
// Fills a private copy of a new entry from its page; runs on a thread of its own and
// returns the entry (an empty title means the grab failed). A stop gives it up. `client`
// carries the proxy of the moment the run began.
using GrabFunction = std::function<TItem(TItem entry, const HttpClientSettings& client,
                                         std::stop_token stop, const GrabMessage& message)>;
// Downloads (and converts) a private copy of an entry on a thread of its own, reporting
// through `sink` with the entry's thread_id as key; ends early on a stop.
using DownloadFunction = std::function<void(TItem entry, const HttpClientSettings& client,
                                            DownloadSink& sink, std::stop_token stop)>;

} // namespace vidmora
