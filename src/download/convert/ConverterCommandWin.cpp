/*
 * Windows file name of the converter, looked for beside the executable.
 */
#include "download/convert/ConverterCommand.h"

namespace vidmora {

const char* const kConverterFileName = "zentrac.exe";

} // namespace vidmora
