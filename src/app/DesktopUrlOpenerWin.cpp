#include "DesktopUrlOpener.h"

#include <QDir>
#include <QProcess>

namespace vidmora {

// Explorer selects the file in its folder; its own parser reads "/select," and a quoted
// path, which a Windows file name cannot break (it has no quotes).
void DesktopUrlOpener::show_in_folder(const QString& filePath, ShownCallback shown) {
    QProcess explorer;
    explorer.setProgram(QStringLiteral("explorer.exe"));
    explorer.setNativeArguments(QStringLiteral("/select,\"") + QDir::toNativeSeparators(filePath) +
                                QStringLiteral("\""));
    if (explorer.startDetached()) {
        if (shown) {
            shown(true);
        }
        return;
    }
    open_folder_of(filePath, shown);
}

} // namespace vidmora
