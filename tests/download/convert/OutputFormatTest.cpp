#include "download/convert/OutputFormat.h"

#include "intake/SafeFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace vidmora {
namespace {

// A finished name is the safe base, then "_" and three random letters when the name is
// taken, then the extension: the base leaves room for exactly that much.
TEST(OutputFormat, EveryExtensionFitsTheRoomTheFileNameLeaves) {
    const std::string variant = "_Abc";
    EXPECT_LE(variant.size() + std::string(DownloadExtension()).size(), kFileNameSuffixRoom);
    for (const OutputFormat& format : OutputFormats()) {
        EXPECT_LE(variant.size() + std::string(format.extension).size(), kFileNameSuffixRoom)
            << format.label;
        EXPECT_EQ(format.extension[0], '.') << format.label;
    }
}

} // namespace
} // namespace vidmora
