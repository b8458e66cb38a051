#include "mainwindow/frm_Main.h"
#include "platform/Application.h"

#include <QIcon>

int main(int argc, char** argv) {
    // Started by `zarnovel` as zarnovel-window: the name stays the program's, for the user's
    // folders derived from it and the window class the desktop matches.
    QCoreApplication::setApplicationName(QStringLiteral("zarnovel"));
    Application app(argc, argv);
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zarnovel.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.zarnovel.Zarnovel"));
    TfrmMain frmMain;
    frmMain.show();
    return app.exec();
}
