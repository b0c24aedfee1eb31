/*
 * Creates the Qt application, keeps it alive when windows close, and runs the program.
 */
#include "VidmoraApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    vidmora::VidmoraApp app;
    return app.run();
}
