#include "mainwindow/frm_Main.h"
#include "platform/Application.h"

#include <QIcon>

int main(int argc, char** argv) {
    Application app(argc, argv);
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zarnovel.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.zarnovel.Zarnovel"));
    TfrmMain frmMain;
    frmMain.show();
    return app.exec();
}
