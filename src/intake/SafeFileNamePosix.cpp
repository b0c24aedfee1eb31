/*
 * Reports POSIX rules: only "/" and NUL are barred from file names.
 */
#include "intake/SafeFileName.h"

namespace vidmora {

FileNameRules ThisPlatformFileNameRules() {
    return FileNameRules::Posix;
}

} // namespace vidmora
