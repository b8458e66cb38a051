/*
 * Builds the tray icon and its menu once, in the constructor, and turns what the user picks into
 * signals; it runs no command itself. Each menu entry gets an object name that is also the key of
 * its text: AddItem creates it blank, and Caption, called when all entries exist, looks the texts
 * up with Message. The messages must therefore be active before Caption runs. The icon does not
 * appear until Show is called.
 */
#include "desktop/TrayIcon.h"

#include "langres/SMLMsgLangRes.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

namespace {

const QString LanguageFile = QStringLiteral("English.ini");

// Each item's name, which is its object's name and its text's key in the language file.
const QStringList ItemTexts{
    QStringLiteral("miTranslateSelection=Translate &selection"),
    QStringLiteral("miTranslateClipboard=Translate &clipboard"),
    QStringLiteral("miReadScreen=&Read text from screen"),
    QStringLiteral("miSpeakSelection=S&peak selection"),
    QStringLiteral("miShowWindow=Show &Zarnovel"),
    QStringLiteral("miHistory=&History"),
    QStringLiteral("miOptions=&Options"),
    QStringLiteral("miQuit=&Quit"),
    QStringLiteral("strToolTip=Zarnovel: translate from anywhere"),
    QStringLiteral("strAutostartFailed=Zarnovel cannot start with the desktop session: the entry %1 could "
                   "not be written (%2). Check that your configuration folder can be written."),
};

} // namespace

TrayIcon::TrayIcon(const QList<DesktopCommand>& extra, QObject* parent)
    : DataModule(parent), m_menu(std::make_unique<QMenu>()) {
    m_messages = new TsmlMsgLangRes(this);
    m_messages->setObjectName(QStringLiteral("smlTrayMessages"));
    m_messages->setLangFileName(LanguageFile);
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList(ItemTexts);
    m_messages->setActive(true);
    m_menu->setObjectName(QStringLiteral("pmTray"));
    AddCommand(DesktopCommand::TranslateSelection, QStringLiteral("miTranslateSelection"));
    AddCommand(DesktopCommand::TranslateClipboard, QStringLiteral("miTranslateClipboard"));
    // An optional item is added only when its command is in the list; other commands in the list
    // add nothing.
    if (extra.contains(DesktopCommand::ReadScreen))
        AddCommand(DesktopCommand::ReadScreen, QStringLiteral("miReadScreen"));
    if (extra.contains(DesktopCommand::SpeakSelection))
        AddCommand(DesktopCommand::SpeakSelection, QStringLiteral("miSpeakSelection"));
    m_menu->addSeparator();
    AddCommand(DesktopCommand::ShowWindow, QStringLiteral("miShowWindow"));
    connect(AddItem(QStringLiteral("miHistory")), &QAction::triggered, this, &TrayIcon::historyChosen);
    connect(AddItem(QStringLiteral("miOptions")), &QAction::triggered, this, &TrayIcon::optionsChosen);
    m_menu->addSeparator();
    connect(AddItem(QStringLiteral("miQuit")), &QAction::triggered, this, &TrayIcon::quitChosen);

    // An application without a window icon gets one from the style, as a null icon would leave
    // nothing to see or click in the tray.
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    m_icon = new QSystemTrayIcon(icon, this);
    // The tray icon does not take ownership of its menu; m_menu keeps it.
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click is passed on; the other reasons, such as a double or middle click, do
        // nothing here.
        if (reason == QSystemTrayIcon::Trigger)
            emit clicked();
    });
    Caption();
}

// Defined here, where QMenu is a complete type: the header only declares it, and unique_ptr needs
// the whole type to delete it.
TrayIcon::~TrayIcon() = default;

bool TrayIcon::Available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::Show() {
    m_icon->show();
}

bool TrayIcon::IsShown() const {
    return m_icon->isVisible();
}

QAction* TrayIcon::AddItem(const QString& name) {
    QAction* item = m_menu->addAction(QString());
    item->setObjectName(name);
    return item;
}

void TrayIcon::AddCommand(DesktopCommand command, const QString& name) {
    // The command is captured by value, as the parameter is gone by the time the item is chosen.
    connect(AddItem(name), &QAction::triggered, this, [this, command] { emit commandChosen(command); });
}

// The texts as the language file gives them now.
void TrayIcon::Caption() {
    for (QAction* item : m_menu->actions())
        if (!item->isSeparator())
            item->setText(Message(item->objectName()));
    m_icon->setToolTip(Message(QStringLiteral("strToolTip")));
}

QString TrayIcon::Message(const QString& name) const {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : m_messages->MsgList().lines())
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    // A name that is not in the list gives an empty text.
    return QString();
}
