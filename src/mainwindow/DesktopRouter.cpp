/*
 * Turns desktop commands, and the signals of the tray, the popup and the window's speech, into
 * calls on the window and the popup. A translation takes two steps: the target is shown first,
 * then ReadWhenFocused calls back with a reading, which Refusal either lets through or answers
 * with a message to show. ApplyOptions sets m_toWindow, which picks the target; until it first
 * runs, translations go to the popup. m_popupReading tells the popup's own reading aloud from one
 * started elsewhere.
 */
#include "mainwindow/DesktopRouter.h"

#include "desktop/Autostart.h"
#include "desktop/TrayIcon.h"
#include "mainwindow/PictureCommand.h"
#include "mainwindow/SelectionSpeech.h"
#include "mainwindow/SpeechCommands.h"
#include "mainwindow/frm_Main.h"
#include "platform/Application.h"
#include "popup/PopupWindow.h"
#include "settings/Params.h"
#include "translation/Translation.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>

DesktopRouter::DesktopRouter(TfrmMain& window, PopupWindow& popup, TrayIcon* tray, QObject* parent)
    : QObject(parent), m_window(window), m_popup(popup), m_tray(tray),
      m_speech(new SelectionSpeech(popup, window.Speech(), this)) {
    connect(&m_popup, &PopupWindow::openInWindow, this, &DesktopRouter::OpenInWindow);
    connect(&m_window.Session(), &TranslationSession::settingsReloaded, this, &DesktopRouter::ApplyOptions);
    if (m_tray)
        ConnectTray();
    ConnectListen();
}

// One reading at a time: the panes' Listen stops the popup's, which then shows Listen again.
void DesktopRouter::ConnectListen() {
    SpeechCommands& speech = m_window.Speech();
    // The disabled signal tells only of what happens after the connect, so a reason that exists
    // already is passed on by hand.
    if (!speech.Reason().isEmpty())
        m_popup.DisableListen(speech.Reason());
    connect(&speech, &SpeechCommands::disabled, &m_popup, &PopupWindow::DisableListen);
    connect(&m_popup, &PopupWindow::listenRequested, this, [this, &speech](const QString& text) {
        // The result of SpeakText sets both the flag and the popup's display, so the two agree
        // from the start.
        m_popupReading = speech.SpeakText(text);
        m_popup.ShowListening(m_popupReading);
    });
    connect(&m_popup, &PopupWindow::stopListening, &speech, &SpeechCommands::Stop);
    connect(&speech, &SpeechCommands::stateChanged, this, [this](bool speaking) {
        // Acts only when speech ends while the flag is set; the end of a reading the popup did not
        // ask for leaves the popup as it is.
        if (speaking || !m_popupReading)
            return;
        m_popupReading = false;
        m_popup.ShowListening(false);
    });
}

void DesktopRouter::ConnectTray() {
    connect(m_tray, &TrayIcon::commandChosen, this, &DesktopRouter::Perform);
    connect(m_tray, &TrayIcon::clicked, this, &DesktopRouter::ToggleWindow);
    connect(m_tray, &TrayIcon::historyChosen, this, [this] {
        ShowWindow();
        m_window.ShowHistoryWindow();
    });
    connect(m_tray, &TrayIcon::optionsChosen, this, [this] { m_window.ShowOptionsDialog(); });
    connect(m_tray, &TrayIcon::quitChosen, this, &DesktopRouter::Quit);
}

void DesktopRouter::Perform(DesktopCommand command) {
    switch (command) {
    case DesktopCommand::TranslateSelection:
    case DesktopCommand::TranslateClipboard: {
        const ReadSource source =
            command == DesktopCommand::TranslateSelection ? ReadSource::Selection : ReadSource::Clipboard;
        // Tested before the target is chosen, so either Translate command closes a visible popup,
        // even when m_toWindow is set.
        if (m_popup.isVisible())
            m_popup.close();
        else if (m_toWindow)
            TranslateInWindow(source);
        else
            TranslateInPopup(source);
        break;
    }
    case DesktopCommand::ShowWindow:
        ShowWindow();
        break;
    case DesktopCommand::ReadScreen:
        ReadScreen();
        break;
    case DesktopCommand::SpeakSelection:
        m_speech->Toggle();
        break;
    }
}

// An empty Reason() counts as an engine that is there: with a reason for pictures and none for
// speech, the list holds SpeakSelection alone.
QList<DesktopCommand> DesktopRouter::EngineCommands(TfrmMain& window) {
    QList<DesktopCommand> commands;
    if (window.Pictures().Reason().isEmpty())
        commands << DesktopCommand::ReadScreen;
    if (window.Speech().Reason().isEmpty())
        commands << DesktopCommand::SpeakSelection;
    return commands;
}

// The popup would be in the picture. A command that cannot pick an area says why in the window.
void DesktopRouter::ReadScreen() {
    if (m_popup.isVisible())
        m_popup.close();
    if (!m_window.Pictures().ReadScreen())
        ShowWindow();
}

void DesktopRouter::TranslateInPopup(ReadSource source) {
    // The popup has to be shown before the read, which waits for it to get the focus.
    m_popup.ShowAt(QCursor::pos());
    ReadWhenFocused(&m_popup, source, [this](const std::optional<ClipboardReading>& reading) {
        // The popup may be closed during the wait, and the callback still comes, with nothing once
        // the time is up; it must not act on a hidden popup.
        if (!m_popup.isVisible())
            return;
        const QString refusal = Refusal(reading);
        if (refusal.isEmpty())
            m_popup.Translate(reading->text);
        else
            m_popup.ShowNote(refusal);
    });
}

void DesktopRouter::TranslateInWindow(ReadSource source) {
    ShowWindow();
    ReadWhenFocused(&m_window, source, [this](const std::optional<ClipboardReading>& reading) {
        QString refusal = Refusal(reading);
        // TranslateHandedText reports in the same form, empty for no objection, so one ShowNote
        // serves both kinds of refusal.
        if (refusal.isEmpty())
            refusal = m_window.TranslateHandedText(reading->text);
        if (!refusal.isEmpty())
            m_window.ShowNote(refusal);
    });
}

// An empty result is the callers' leave to dereference `reading`, so each refusal needs a message
// that is not empty. The order matters too: a secret reading carries no text, and with the text
// tested first it would be reported as nothing selected.
QString DesktopRouter::Refusal(const std::optional<ClipboardReading>& reading) const {
    if (!reading)
        return m_popup.Message(QStringLiteral("strCannotRead"));
    if (reading->secret)
        return m_popup.Message(QStringLiteral("strSecretNotRead"));
    if (TrimSourceText(reading->text).isEmpty())
        return m_popup.Message(QStringLiteral("strNothingSelected"));
    return QString();
}

void DesktopRouter::OpenInWindow(const QString& text, const QString& translation,
                                 TranslationDirection direction) {
    ShowWindow();
    Application::ShowErrorsOf([&] { m_window.OpenTranslation(text, translation, direction); });
}

void DesktopRouter::ShowWindow() {
    // show() alone would leave a minimized window minimized. The activation at the end also serves
    // TranslateInWindow, whose read waits for the focus.
    if (m_window.isMinimized())
        m_window.showNormal();
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

// Hidden, not closed: a close ends the program unless it keeps running in the tray.
void DesktopRouter::ToggleWindow() {
    // Qt counts a minimized window as visible, so without the second test a click on the tray
    // would hide it instead of bringing it back.
    if (m_window.isVisible() && !m_window.isMinimized())
        m_window.hide();
    else
        ShowWindow();
}

// Without a tray the window's close ends the program, and the autostart entry is left as it is.
void DesktopRouter::ApplyOptions() {
    const SettingsFile::DesktopOptions options = SettingsFile(IniFileName).LoadDesktop();
    m_toWindow = options.SelectionToWindow;
    // Both are needed to outlive the last window: with KeepInTray set but no tray, the expression
    // is true and closing still quits.
    qApp->setQuitOnLastWindowClosed(!(m_tray && options.KeepInTray));
    if (!m_tray)
        return;
    // A value from Apply is the cause of a failure; an empty optional means there is nothing to
    // report.
    if (const std::optional<QString> cause = Autostart::Apply(options.StartInTray, Program()))
        Application::ShowException(
            m_tray->Message(QStringLiteral("strAutostartFailed")).arg(Autostart::EntryPath(), *cause));
}

// Falls back to the running program's own path when no executable launcher lies in its folder.
QString DesktopRouter::Program() {
    const QString launcher = Application::ExeFolder() + QStringLiteral("zarnovel");
    return QFileInfo(launcher).isExecutable() ? launcher : QCoreApplication::applicationFilePath();
}

// The window's place and panes are stored as it closes, also when it stays in the tray.
void DesktopRouter::Quit() {
    m_popup.close();
    m_window.close();
    // Asked for explicitly, since with KeepInTray on, closing the last window does not end the
    // program.
    QCoreApplication::quit();
}
