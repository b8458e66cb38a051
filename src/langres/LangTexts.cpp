/*
 * Wraps a message component so that its texts can be read by name. The constructor configures the
 * component and runs its first pass, Text searches the resulting lines, and SetLangFile starts
 * another pass.
 */
#include "langres/LangTexts.h"

#include "langres/CurrentLangFile.h"
#include "langres/SMLMsgLangRes.h"

LangTexts::LangTexts(QObject* owner, const QString& componentName, const QStringList& defaults,
                     const QString& langFile)
    : m_messages(new TsmlMsgLangRes(owner)), m_defaults(defaults) {
    m_messages->setObjectName(componentName);
    m_messages->setLangFileName(langFile.isEmpty() ? CurrentLangFile::Name() : langFile);
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList(defaults);
    // Comes last: the setters above start no pass while the component is inactive, so the file is
    // read once, with the list already filled.
    m_messages->setActive(true);
}

QString LangTexts::Text(const QString& name) const {
    const QString prefix = name + QLatin1Char('=');
    // The owner may delete the component before this object goes; the QPointer is then null and
    // the untranslated defaults answer.
    const QStringList lines = m_messages ? m_messages->MsgList().lines() : m_defaults;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

void LangTexts::SetLangFile(const QString& langFile) {
    if (m_messages)
        m_messages->setLangFileName(langFile);
}
