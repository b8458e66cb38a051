#include "bus/BusCall.h"
#include "bus/BusService.h"
#include "mainwindow/StartLanguage.h"
#include "mainwindow/WindowBus.h"
#include "mainwindow/frm_Main.h"
#include "platform/Application.h"
#include "session/TranslationSession.h"
#include "settings/SettingsFile.h"

#include <QIcon>
#include <QTimer>

#include <cstdio>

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
    const QString settings = SettingsFile::DefaultPath(Application::ExeFolder());
    // Before the first window: it is built in the language it shows.
    ChooseStartLanguage(settings);
    // The one session, made before its fronts and ended after them.
    TranslationSession session(settings);
    TfrmMain frmMain(session);
    WindowBus target(frmMain);
    BusService bus(target);
    // Two starts at once: the one that lost the name hands over to the other.
    if (bus.Register() == BusService::Registration::Taken && HandOver(selection))
        return 0;
    frmMain.show();
    if (selection)
        QTimer::singleShot(0, &frmMain, [&target, &frmMain] {
            const QString refusal = target.TakeSelection();
            if (!refusal.isEmpty())
                frmMain.ShowNote(refusal);
        });
    return app.exec();
}
