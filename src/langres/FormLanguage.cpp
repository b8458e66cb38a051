/*
 * Points a form pass and a message list at one language file, the current one at first, and moves
 * both to another together.
 */
#include "langres/FormLanguage.h"

#include "langres/CurrentLangFile.h"
#include "langres/SMLFormLangRes.h"
#include "langres/SMLMsgLangRes.h"

#include <QWidget>

FormLanguage::FormLanguage(QWidget* form, const QStringList& messages, const QStringList& ignored,
                           bool ignoreFormCaption)
    : m_form(new TsmlFormLangRes(form)), m_messages(new TsmlMsgLangRes(form)) {
    // Read once, so both components start on the same file; a later change of the current name
    // reaches them only through Apply.
    const QString langFile = CurrentLangFile::Name();
    m_form->setObjectName(QStringLiteral("smlFormLangRes1"));
    m_form->setLangFileName(langFile);
    m_form->setIgnoreEmptyString(true);
    m_form->setAutoCreateMode(false);
    m_form->setAddBracket(false);
    m_form->setStringProperties(
        {QStringLiteral("Caption"), QStringLiteral("Hint"), QStringLiteral("TextHint")});
    m_form->setStringsProperties({QStringLiteral("Tabs")});
    m_form->setIgnoreControls(ignored);
    m_form->setIgnoreFormCaption(ignoreFormCaption);
    m_form->setActive(true);

    m_messages->setObjectName(QStringLiteral("smlMsgLangRes1"));
    m_messages->setLangFileName(langFile);
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList(messages);
    m_messages->setActive(true);
}

FormLanguage::~FormLanguage() {
    // Either pointer is null if the window freed its component first, and deleting null does
    // nothing.
    delete m_form.data();
    delete m_messages.data();
}

void FormLanguage::Apply(const QString& langFile) {
    m_form->setLangFileName(langFile);
    m_messages->setLangFileName(langFile);
}

QString FormLanguage::Text(const QString& name) const {
    // Once the window has freed the component, the result is an empty string.
    return m_messages ? m_messages->Message(name) : QString();
}
