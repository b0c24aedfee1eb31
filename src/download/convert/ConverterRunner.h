#pragma once

#include "download/DownloadEvent.h"
#include "download/convert/ConverterCommand.h"

#include <cstdint>
#include <stop_token>
#include <string>

namespace vidmora {

// How one converter run went.
struct ConverterRun {
    enum class Outcome {
        Ended,      // the converter ended by itself; see exitCode
        Stopped,    // a stop request ended it
        NotStarted, // it could not be started; see error
    };
    Outcome outcome = Outcome::NotStarted;
    int exitCode = 0;
    std::string error;        // why it could not be started, as the system puts it
    std::string reason;       // its last error lines (see ConverterErrorLines)
    bool writeFailed = false; // it said the output could not be written whole
};

// Runs the converter and blocks until it has ended. While it runs, its error output is
// read in chunks of at most 4096 bytes and the percentage it shows is posted as the
// Progress text of the run `key`. A stop request ends the converter within a fraction
// of a second, even one that writes nothing, and sets the Progress text to "0%".
ConverterRun run_converter(const ConverterCommand& command, std::uint32_t key, std::stop_token stop,
                           DownloadSink& sink);

} // namespace vidmora
