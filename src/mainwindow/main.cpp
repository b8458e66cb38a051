#include "bus/BusCall.h"
#include "bus/BusService.h"
#include "desktop/Autostart.h"
#include "desktop/TrayIcon.h"
#include "mainwindow/DesktopRouter.h"
#include "mainwindow/WindowBus.h"
#include "mainwindow/frm_Main.h"
#include "platform/Application.h"
#include "popup/PopupWindow.h"
#include "session/TranslationSession.h"
#include "settings/SettingsFile.h"

#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
// One window per session: a window that already runs raises itself, or translates the selection,
// and this start ends. True when it did.
bool HandOver(bool selection) {
    QString refusal;
    switch (
        BusCall::Call(selection ? QStringLiteral("TranslateSelection") : QStringLiteral("Show"), &refusal)) {
    case BusCall::Result::NoWindow:
        return false;
    case BusCall::Result::Refused:
        std::fprintf(stderr, "zarnovel: %s\n", qPrintable(refusal));
        [[fallthrough]];
    case BusCall::Result::Done:
        return true;
    }
    return false;
}
} // namespace

int main(int argc, char** argv) {
    // Started by `zarnovel` as zarnovel-window: the name stays the program's, for the user's
    // folders derived from it and the window class the desktop matches.
    QCoreApplication::setApplicationName(QStringLiteral("zarnovel"));
    Application app(argc, argv);
    const bool selection = QCoreApplication::arguments().contains(QStringLiteral("--selection"));
    if (HandOver(selection))
        return 0;
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zarnovel.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.zarnovel.Zarnovel"));
    // The one session, made before its fronts and ended after them.
    TranslationSession session(SettingsFile::DefaultPath(Application::ExeFolder()));
    TfrmMain frmMain(session);
    PopupWindow popup(session);
    std::unique_ptr<TrayIcon> tray;
    if (TrayIcon::Available()) {
        tray = std::make_unique<TrayIcon>();
        tray->Show();
    }
    DesktopRouter router(frmMain, popup, tray.get());
    WindowBus target(frmMain);
    target.SetSelectionRoute([&router] { router.Perform(DesktopCommand::TranslateSelection); });
    BusService bus(target);
    // Two starts at once: the one that lost the name hands over to the other.
    if (bus.Register() == BusService::Registration::Taken && HandOver(selection))
        return 0;
    // Started with the desktop session: in the tray, where there is one, else as any start.
    const bool inTray =
        tray && QCoreApplication::arguments().contains(QString::fromLatin1(Autostart::TrayArgument));
    if (inTray)
        Application::ShowErrorsOf([&session] { session.ReloadSettings(); });
    else
        frmMain.show();
    if (selection)
        QTimer::singleShot(0, &router, [&router] { router.Perform(DesktopCommand::TranslateSelection); });
    return app.exec();
}
