#pragma once

#include "core/TranslationDirection.h"
#include "desktop/DesktopCommand.h"
#include "mainwindow/FocusedRead.h"

#include <QList>
#include <QObject>

class PopupWindow;
class SelectionSpeech;
class TfrmMain;
class TrayIcon;

// Performs the desktop's commands, whoever starts them (the tray's menu, a global shortcut, a
// second start with --selection): the selection or the clipboard is read once the popup (or the
// window, when the options send it there) has the focus, and translated there; a second Translate
// while the popup shows closes it. It also shows and hides the window for the tray and applies
// the desktop's options: keeping the program in the tray, and the autostart entry. Read text from
// screen is the window's picture command (the window steps aside, the text goes into its source
// pane); Speak selection speaks the selection from the popup, the window staying as it is; the
// popup's Listen goes to the window's speech.
class DesktopRouter : public QObject {
    Q_OBJECT
public:
    // `tray` is null where the desktop shows none.
    DesktopRouter(TfrmMain& window, PopupWindow& popup, TrayIcon* tray, QObject* parent = nullptr);

    void Perform(DesktopCommand command);
    // Read text from screen and Speak selection where their engines are there: only these are
    // offered in the tray and on the Shortcuts page.
    static QList<DesktopCommand> EngineCommands(TfrmMain& window);
    void ShowWindow();
    void ToggleWindow();
    // Reads the [Desktop] options from the settings file and applies them.
    void ApplyOptions();
    // The program for the autostart entry: the launcher beside this program.
    static QString Program();

private:
    void ReadScreen();
    void TranslateInPopup(ReadSource source);
    void TranslateInWindow(ReadSource source);
    // Why `reading` cannot be translated, or nothing.
    QString Refusal(const std::optional<ClipboardReading>& reading) const;
    void OpenInWindow(const QString& text, const QString& translation, TranslationDirection direction);
    void ConnectTray();
    // The popup's Listen reads aloud through the window's speech, as its panes' Listen does.
    void ConnectListen();
    void Quit();

    TfrmMain& m_window;
    PopupWindow& m_popup;
    TrayIcon* m_tray;
    SelectionSpeech* m_speech;
    bool m_toWindow = false;
    bool m_popupReading = false; // the speech reads the popup's translation
};
