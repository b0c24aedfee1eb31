// Link recognition and the file name made from a title.
#include "FuzzInput.h"
#include "intake/CleanTitle.h"
#include "intake/LinkIntake.h"
#include "intake/SafeFileName.h"

#include <cstdlib>

// The text before the first NUL is the link, and the text after it is the one other link
// DecideLink gets as its list.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [link, other] = SplitFuzzInput(data, size);
    vidmora::DecideLink(link, {other});
    for (auto rules : {vidmora::FileNameRules::Posix, vidmora::FileNameRules::Windows}) {
        const std::string name = vidmora::SafeFileName(vidmora::CleanTitle(link), rules);
        // For both rule sets, a name that is empty, too long to leave kFileNameSuffixRoom bytes
        // under 255, or that holds a slash or NUL aborts, and the fuzzer counts that as a crash.
        if (name.empty() || name.size() > 255 - vidmora::kFileNameSuffixRoom ||
            name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
