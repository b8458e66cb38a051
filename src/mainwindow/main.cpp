#include "bus/BusCall.h"
#include "bus/BusService.h"
#include "desktop/Autostart.h"
#include "desktop/GlobalShortcuts.h"
#include "desktop/TrayIcon.h"
#include "mainwindow/DesktopRouter.h"
#include "mainwindow/StartLanguage.h"
#include "mainwindow/WindowBus.h"
#include "mainwindow/frm_Main.h"
#include "platform/Application.h"
#include "popup/PopupWindow.h"
#include "session/TranslationSession.h"
#include "settings/Params.h"
#include "settings/SettingsFile.h"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
// What this start asks of the window, as the bus method that does it: --selection or
// --read-screen, the first of them, else Show.
QString StartMethod() {
    for (const QString& argument : QCoreApplication::arguments()) {
        if (argument == QLatin1String("--selection"))
            return QStringLiteral("TranslateSelection");
        if (argument == QLatin1String("--read-screen"))
            return QStringLiteral("ReadScreen");
    }
    return QStringLiteral("Show");
}

// One window per session: a window that already runs raises itself, translates the selection or
// reads the screen, and this start ends. True when it did.
bool HandOver(const QString& method) {
    QString refusal;
    switch (BusCall::Call(method, &refusal)) {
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

// The Fusion style draws each group box's frame from a picture in Qt's resources that it loads
// with QPixmap::load by name alone; so loaded, Qt first asks every image plugin installed (a
// dozen, with libtiff, libwebp, libmng...) whether it reads the file, before its own PNG reader.
// Read here by that reader alone and put in the pixmap cache under the name QPixmap::load looks
// for, the picture is found there. Should that name change in another Qt, the style only loads
// it as before.
void PreloadStylePicture(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    const QFileInfo info(path);
    QString key = QStringLiteral("qt_pixmap") + info.absoluteFilePath();
    // Qt's HexString: each byte as it lies in memory, low digit first.
    const auto addHex = [&key](auto value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof value; ++i) {
            key += QLatin1Char("0123456789abcdef"[bytes[i] & 0xf]);
            key += QLatin1Char("0123456789abcdef"[bytes[i] >> 4]);
        }
    };
    addHex(uint(info.lastModified().toSecsSinceEpoch()));
    addHex(quint64(info.size()));
    addHex(uint(0)); // QPlatformPixmap::PixmapType
    QPixmapCache::insert(key, QPixmap::fromImage(image));
}

// A key that does not work is told once, not dropped in silence.
void WatchShortcuts(GlobalShortcuts& shortcuts, TfrmMain& window) {
    auto told = std::make_shared<QStringList>();
    QObject::connect(&shortcuts, &GlobalShortcuts::statusChanged, &window, [&shortcuts, &window, told] {
        const QStringList problems = shortcuts.Problems();
        if (problems != *told)
            window.ShowShortcutProblems(problems);
        *told = problems;
    });
}
} // namespace

int main(int argc, char** argv) {
    // Started by `zarnovel` as zarnovel-window: the name stays the program's, for the user's
    // folders derived from it and the window class the desktop matches.
    QCoreApplication::setApplicationName(QStringLiteral("zarnovel"));
    Application app(argc, argv);
    const QString method = StartMethod();
    if (HandOver(method))
        return 0;
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zarnovel.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.zarnovel.Zarnovel"));
    const QString settings = SettingsFile::DefaultPath(Application::ExeFolder());
    // Before the first window: it is built in the language it shows.
    ChooseStartLanguage(settings);
    // The one session, made before its fronts and ended after them.
    TranslationSession session(settings);
    TfrmMain frmMain(session);
    PopupWindow popup(session);
    // Read text from screen and Speak selection only where their engines are.
    const QList<DesktopCommand> engineCommands = DesktopRouter::EngineCommands(frmMain);
    std::unique_ptr<TrayIcon> tray;
    if (TrayIcon::Available()) {
        tray = std::make_unique<TrayIcon>(engineCommands);
        tray->Show();
    }
    DesktopRouter router(frmMain, popup, tray.get());
    WindowBus target(frmMain);
    target.SetSelectionRoute([&router] { router.Perform(DesktopCommand::TranslateSelection); });
    target.SetReadScreenRoute([&router] { router.Perform(DesktopCommand::ReadScreen); });
    BusService bus(target);
    // Two starts at once: the one that lost the name hands over to the other.
    if (bus.Register() == BusService::Registration::Taken && HandOver(method))
        return 0;
    PreloadStylePicture(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
    GlobalShortcuts shortcuts;
    for (const DesktopCommand command : engineCommands)
        shortcuts.SetPresent(command, true);
    frmMain.SetGlobalShortcuts(&shortcuts);
    QObject::connect(&shortcuts, &GlobalShortcuts::activated, &router,
                     [&router](DesktopCommand command) { router.Perform(command); });
    WatchShortcuts(shortcuts, frmMain);
    // Started with the desktop session: in the tray, where there is one, else as any start.
    const bool inTray =
        tray && QCoreApplication::arguments().contains(QString::fromLatin1(Autostart::TrayArgument));
    // Read text from screen shows the window once the area is picked: not before, over the screen.
    const bool readScreen = method == QLatin1String("ReadScreen");
    if (inTray || readScreen)
        Application::ShowErrorsOf([&session] { session.ReloadSettings(); });
    else
        frmMain.show();
    shortcuts.Apply(SettingsFile(IniFileName).LoadShortcuts());
    if (method != QLatin1String("Show"))
        QTimer::singleShot(0, &router, [&router, readScreen] {
            router.Perform(readScreen ? DesktopCommand::ReadScreen : DesktopCommand::TranslateSelection);
        });
    return app.exec();
}
