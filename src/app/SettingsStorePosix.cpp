#include "SettingsStore.h"

#include <QFileInfo>

namespace vidmora {

// Here the settings are a file: it exists once anything was written.
bool SettingsStore::key_exists() const {
    return QFileInfo::exists(open()->fileName());
}

QString SettingsStore::folder() const {
    return QFileInfo(open()->fileName()).absolutePath();
}

} // namespace vidmora
