#pragma once

#include "desktop/DesktopCommand.h"
#include "platform/DataModule.h"

#include <QList>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class TsmlMsgLangRes;

// The icon in the desktop's tray (StatusNotifierItem where the desktop speaks it, an XEmbed tray
// elsewhere; Qt chooses). Its menu starts the desktop's commands, shows the window, the history
// and the options, and quits; a click on the icon shows or hides the window. Its texts come from
// the language file's section of its own (the icon owns its components as a data module does).
class TrayIcon : public DataModule {
    Q_OBJECT
public:
    // `extra`: the commands present beyond Translate selection, Translate clipboard and Show
    // (reading the screen, speaking the selection).
    explicit TrayIcon(const QList<DesktopCommand>& extra = {}, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop shows tray icons now.
    static bool Available();

    void Show();
    bool IsShown() const;
    QMenu* Menu() const { return m_menu.get(); }
    // One of its texts in the language file's words (strAutostartFailed: the entry %1 could not
    // be written, %2 why).
    QString Message(const QString& name) const;

signals:
    void commandChosen(DesktopCommand command);
    void historyChosen();
    void optionsChosen();
    void quitChosen();
    void clicked();

private:
    QAction* AddItem(const QString& name);
    void AddCommand(DesktopCommand command, const QString& name);
    void Caption();

    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_icon = nullptr;
    TsmlMsgLangRes* m_messages = nullptr;
};
