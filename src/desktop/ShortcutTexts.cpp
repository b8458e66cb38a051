/*
 * Keeps the shortcut messages as name=text lines in a TsmlMsgLangRes and hands them out by name.
 * The constructor sets the English list and the current language file; SetLangFileName sets both
 * again for another language. The texts go out through Message, which reads the lines as they
 * stand at that moment, so a text fetched earlier does not follow a change of language.
 * CommandName and StatusText choose the message's name, and StatusText fills in %1 where a detail
 * belongs.
 */
#include "desktop/ShortcutTexts.h"

#include "langres/CurrentLangFile.h"
#include "langres/SMLMsgLangRes.h"

namespace {

// The messages and their English texts; the language file may give others.
const QStringList MessageTexts{
    QStringLiteral("strCommandTranslateSelection=Translate selection"),
    QStringLiteral("strCommandTranslateClipboard=Translate clipboard"),
    QStringLiteral("strCommandShowWindow=Show Zarnovel"),
    QStringLiteral("strCommandReadScreen=Read text from screen"),
    QStringLiteral("strCommandSpeakSelection=Speak selection"),
    QStringLiteral("strShortcutWaiting=Waiting for the desktop to confirm the key ..."),
    QStringLiteral("strShortcutBound=Works everywhere, also while Zarnovel is hidden."),
    QStringLiteral("strShortcutBoundAs=The desktop set it to %1."),
    QStringLiteral("strShortcutHeld=Another program holds this key: choose another one."),
    QStringLiteral("strShortcutRefused=The desktop did not set this key. %1"),
    QStringLiteral("strShortcutInvalid=This key cannot be used as a shortcut here: choose another one."),
    QStringLiteral(
        "strShortcutUnsupported=This desktop takes no shortcuts from programs: use the button below."),
    QStringLiteral("strShortcutNote=The shortcut %1 (%2) does not work: %3"),
    QStringLiteral("strGnomeAdded=Added a GNOME custom shortcut %1 that runs \"%2\"; your %3 other custom "
                   "shortcuts are kept. See Settings, Keyboard, Custom Shortcuts."),
    QStringLiteral("strGnomeUpdated=The GNOME custom shortcut that runs \"%2\" is now on %1; your %3 other "
                   "custom shortcuts are kept."),
    QStringLiteral("strGnomeMissing=GNOME's settings cannot be changed here (gsettings or GNOME's schema is "
                   "missing: Debian package gnome-settings-daemon-common). %1"),
    QStringLiteral("strGnomeFailed=The GNOME custom shortcut was not added: %1"),
    QStringLiteral("strGnomeNoKey=Set a key for Translate selection first."),
    QStringLiteral("strShortcutsTab=Shortcuts"),
    QStringLiteral("strGnomeResult=What adding the GNOME shortcut did"),
    QStringLiteral("strShortcutTwice=%1 is set for two commands: give each its own key."),
};

} // namespace

ShortcutTexts::ShortcutTexts(QObject* parent) : DataModule(parent), m_messages(new TsmlMsgLangRes(this)) {
    setObjectName(QStringLiteral("dmShortcutTexts"));
    m_messages->setObjectName(QStringLiteral("smlShortcutMessages"));
    m_messages->setLangFileName(CurrentLangFile::Name());
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList(MessageTexts);
    // Activated last, when the file name, the options and the list are in place.
    m_messages->setActive(true);
}

void ShortcutTexts::SetLangFileName(const QString& langFile) {
    // The English list is put back first, so that the component holds the built-in texts, not the
    // earlier language's, when the new file is named.
    m_messages->setMsgList(MessageTexts);
    m_messages->setLangFileName(langFile);
}

QString ShortcutTexts::Message(const QString& name) const {
    // The = belongs to the prefix: without it strShortcutBound would also match the line of
    // strShortcutBoundAs. An unknown name gives an empty string.
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : m_messages->MsgList().lines())
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

QString ShortcutTexts::CommandName(DesktopCommand command) const {
    // The command's number is the index, so the names must stand in the order of the enum. A new
    // command needs an entry here and a strCommand line in MessageTexts.
    static const char* const names[] = {"TranslateSelection", "TranslateClipboard", "ShowWindow",
                                        "ReadScreen", "SpeakSelection"};
    return Message(QStringLiteral("strCommand") + QLatin1String(names[int(command)]));
}

QString ShortcutTexts::StatusText(const ShortcutStatus& status) const {
    switch (status.state) {
    case ShortcutState::Off:
        return QString();
    case ShortcutState::Waiting:
        return Message(QStringLiteral("strShortcutWaiting"));
    case ShortcutState::Bound:
        // X11KeyGrab reports Bound without a detail. A portal's detail of Ctrl+Alt+E gives "The
        // desktop set it to Ctrl+Alt+E."
        return status.detail.isEmpty() ? Message(QStringLiteral("strShortcutBound"))
                                       : Message(QStringLiteral("strShortcutBoundAs")).arg(status.detail);
    case ShortcutState::HeldByOther:
        return Message(QStringLiteral("strShortcutHeld"));
    case ShortcutState::Refused:
        // An empty detail leaves the space before %1 at the end of the text, which trimmed
        // removes.
        return Message(QStringLiteral("strShortcutRefused")).arg(status.detail).trimmed();
    case ShortcutState::Invalid:
        return Message(QStringLiteral("strShortcutInvalid"));
    case ShortcutState::Unsupported:
        return Message(QStringLiteral("strShortcutUnsupported"));
    }
    return QString();
}
