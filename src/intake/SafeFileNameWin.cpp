/*
 * Reports Windows rules, so backslash, colon and the other Windows-forbidden characters are barred
 * too.
 */
#include "intake/SafeFileName.h"

namespace vidmora {

FileNameRules ThisPlatformFileNameRules() {
    return FileNameRules::Windows;
}

} // namespace vidmora
