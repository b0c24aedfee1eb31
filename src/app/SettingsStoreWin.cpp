#include "SettingsStore.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace vidmora {

// The native store is the registry, whose key has no file to look for: the key exists
// when its parent lists it. A store in a given file (the tests') is a file here too.
bool SettingsStore::key_exists() const {
    if (!iniFile_.isEmpty()) {
        return QFileInfo::exists(iniFile_);
    }
    QSettings parent(QStringLiteral("HKEY_CURRENT_USER\\Software\\") +
                         QString::fromLatin1(kOrganisation),
                     QSettings::NativeFormat);
    return parent.childGroups().contains(QString::fromLatin1(kApplication));
}

// The registry holds no files: the program's own files go to the user's application data.
QString SettingsStore::folder() const {
    if (!iniFile_.isEmpty()) {
        return QFileInfo(iniFile_).absolutePath();
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/") + QString::fromLatin1(kOrganisation) + QStringLiteral("/") +
           QString::fromLatin1(kApplication);
}

} // namespace vidmora
