#pragma once

#include <string>

namespace vidmora {

// Where the grabber's message boxes go: the GUI shows them, the command line prints
// them. Called on the grabber's thread; implementations must be thread-safe.
class GrabReporter {
public:
    virtual ~GrabReporter() = default;
    virtual void showError(const std::string& caption, const std::string& text) = 0;
};

} // namespace vidmora
