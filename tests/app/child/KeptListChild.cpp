// A window that adds one link and starts its download, then runs until it is killed: the
// program as a crash or power cut finds it, for the kept-list test to kill.
// Arguments: SETTINGS_FILE SAVE_FOLDER LINK.
#include "AppHarness.h"

#include "CoreRuns.h"
#include "FolderEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

using namespace vidmora;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: KeptListChild SETTINGS_FILE SAVE_FOLDER LINK\n");
        return 2;
    }
    test::AppHarness app(core_grab_function(), core_download_function(),
                         QString::fromLocal8Bit(argv[1]));
    app.main->FormActivate();
    app.child<FolderEdit>(QStringLiteral("SaveAdvDirectoryEdit"))
        ->setText(QString::fromLocal8Bit(argv[2]));
    app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"))->setText(QString::fromLocal8Bit(argv[3]));
    app.main->AddAdvToolButtonClick();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!app.main->grabbing() && app.main->items().size() == 1) {
            poll.stop();
            app.main->select_row(0);
            app.main->StartAdvToolButtonClick();
        }
    });
    poll.start(20);
    return QApplication::exec();
}
