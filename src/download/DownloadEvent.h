#pragma once

#include "intake/ByteRange.h"
#include "intake/HlsHeld.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vidmora {

// The Progress text of a run that ended in failure.
inline constexpr const char* kFailedProgressText = "Failed";

// One change that a download run makes to its entry or row. The receiver applies it
// to the entry whose thread_id equals `key` and drops it when there is none.
struct DownloadEvent {
    std::uint32_t key = 0;
    std::optional<std::int32_t> status;
    std::optional<std::string> sizeText;     // the row's Size column
    std::optional<std::string> progressText; // the row's Progress column
    std::optional<std::string> filename;
    std::optional<std::string> filenamet;
    // The full size and validator of `filenamet` as the server gave them (partialTotal,
    // partialValidator of the entry).
    std::optional<std::pair<std::int64_t, std::string>> partial;
    std::optional<std::vector<ByteRange>> missing; // the entry's partialMissing
    std::optional<HlsHeld> hlsHeld;                // the entry's hlsHeld
    std::optional<std::string> error;              // the entry's last failure ("" clears it)
    std::optional<std::string> message;            // a message box to show (caption "Error")
    // Speed and time left while the body arrives, shown beside the row's title ("" clears
    // it); the entry itself keeps no speed.
    std::optional<std::string> speedText;
    // The transfer is whole and the conversion begins (the entry's `converting`).
    bool converting = false;
    bool enableButtons = false; // recompute the command buttons
    bool finished = false;      // the run's last word on its entry
    // Posted by the run owner once the run's body has returned: nothing of the run touches
    // its entry or its files any more. Always the very last event of a run.
    bool ended = false;
};

// Receives a run's events. post() is called from the worker's thread and must be
// thread-safe; the GUI hands the events to its own thread, the command line prints them.
class DownloadSink {
public:
    virtual ~DownloadSink() = default;
    virtual void post(DownloadEvent event) = 0;
};

} // namespace vidmora
