/*
 * Checks that BuildConverterCommand turns a format number, the converter path, the downloaded file
 * and a server number into a display line and an argument list for the converter. The display line
 * wraps the input and output paths in double quotes, while the argument list keeps each path as
 * one unquoted element. The output is the download path with "_" appended, formats 1 to 10 give a
 * command, and the other numbers tried give none.
 */
#include "download/convert/ConverterCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vidmora {
namespace {

using ::testing::ElementsAre;

const std::filesystem::path kConverter = "/opt/vidmora/zentrac";
const std::filesystem::path kDownload = "/home/u/Videos/abcdefgh.flv";

// One expected display line for a format and server pair; the converter and download paths are the
// same for every case.
struct LineCase {
    std::int32_t format;
    std::int32_t server;
    std::string text;
};

TEST(ConverterCommand, BuildsTheLineOfEachConvertedFormat) {
    const std::string in = "\"/home/u/Videos/abcdefgh.flv\"";
    const std::string out = "\"/home/u/Videos/abcdefgh.flv_\"";
    // Of the formats checked, only format 1 changes with the server number: with 33 its line gains
    // "-aspect 1:1", with 38 it does not, while formats 2 and 3 give one line for both.
    const std::vector<LineCase> cases = {
        {1, 38,
         "/opt/vidmora/zentrac -i " + in + " -sameq -vcodec mpeg4  -acodec libmp3lame -f avi -y " +
             out},
        {1, 33,
         "/opt/vidmora/zentrac -i " + in +
             " -sameq -vcodec mpeg4  -aspect 1:1  -acodec libmp3lame -f avi -y " + out},
        {2, 38,
         "/opt/vidmora/zentrac -i " + in +
             " -sameq -vcodec mpeg1video -r 29.97  -acodec mp2 -f mpeg -y " + out},
        {2, 33,
         "/opt/vidmora/zentrac -i " + in +
             " -sameq -vcodec mpeg1video -r 29.97  -acodec mp2 -f mpeg -y " + out},
        {3, 38,
         "/opt/vidmora/zentrac -i " + in + " -f asf -sameq -vcodec wmv2 -acodec wmav2 -y " + out},
        {3, 33,
         "/opt/vidmora/zentrac -i " + in + " -f asf -sameq -vcodec wmv2 -acodec wmav2 -y " + out},
        // The other formats' lines follow the same pattern; the square aspect is AVI's alone.
        {5, 33,
         "/opt/vidmora/zentrac -i " + in + " -sameq -vcodec mpeg4  -acodec libmp3lame -f mov -y " +
             out},
        {9, 38,
         "/opt/vidmora/zentrac -i " + in + " -vn  -acodec libmp3lame -q:a 2 -f mp3 -y " + out},
    };
    for (const LineCase& c : cases) {
        const auto command = BuildConverterCommand(c.format, kConverter, kDownload, c.server);
        ASSERT_TRUE(command) << "format " << c.format;
        EXPECT_EQ(command->text, c.text) << "format " << c.format << ", server " << c.server;
        EXPECT_EQ(command->program, kConverter);
        // The output path is unquoted here, though the display line quotes it.
        EXPECT_EQ(command->output, "/home/u/Videos/abcdefgh.flv_");
    }
}

TEST(ConverterCommand, ArgumentsMeanWhatTheLineSays) {
    const auto avi = BuildConverterCommand(1, kConverter, kDownload, 33);
    ASSERT_TRUE(avi);
    EXPECT_THAT(avi->arguments, ElementsAre("-i", kDownload.string(), "-sameq", "-vcodec", "mpeg4",
                                            "-aspect", "1:1", "-acodec", "libmp3lame", "-f", "avi",
                                            "-y", kDownload.string() + "_"));
    // Server 0 gives the same WMV arguments as 33 and 38, with "-f asf" placed before the codecs,
    // unlike the other formats checked.
    const auto wmv = BuildConverterCommand(3, kConverter, kDownload, 0);
    ASSERT_TRUE(wmv);
    EXPECT_THAT(wmv->arguments,
                ElementsAre("-i", kDownload.string(), "-f", "asf", "-sameq", "-vcodec", "wmv2",
                            "-acodec", "wmav2", "-y", kDownload.string() + "_"));
}

TEST(ConverterCommand, NamesWithQuotesAndSpacesStayOneArgument) {
    // The quote inside the name would close the quoted path in the display line, so only the
    // argument list is checked. Thirteen elements, the count of an ordinary MPEG command, show
    // that the embedded "-f null -y" did not become options.
    const std::filesystem::path download = "/tmp/my \" -f null -y \"/x/abcdefgh.flv";
    const auto command = BuildConverterCommand(2, kConverter, download, 0);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->arguments.at(1), download.string());
    EXPECT_EQ(command->arguments.back(), download.string() + "_");
    EXPECT_EQ(command->arguments.size(), 13u);
}

TEST(ConverterCommand, EveryFormatButTheUnconvertedOneIsConverted) {
    for (std::int32_t format = 1; format <= 10; ++format) {
        EXPECT_TRUE(BuildConverterCommand(format, kConverter, kDownload, 38)) << format;
    }
    // -1, 0 and 11 lie just outside the converted range and give no command.
    for (std::int32_t format : {-1, 0, 11}) {
        EXPECT_FALSE(BuildConverterCommand(format, kConverter, kDownload, 38)) << format;
    }
}

TEST(ConverterCommand, TheConverterLivesBesideTheProgram) {
    const std::filesystem::path path = ConverterPath();
    // Only the parent directory has to exist; the converter file itself is not required.
    EXPECT_EQ(path.filename(), kConverterFileName);
    EXPECT_TRUE(std::filesystem::exists(path.parent_path()));
}

} // namespace
} // namespace vidmora
