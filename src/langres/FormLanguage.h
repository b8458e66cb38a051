#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class TsmlFormLangRes;
class TsmlMsgLangRes;

// A window's two language components, set as the options dialog sets its own: a form pass over
// the captions, hints and placeholder texts of the window and its controls, and the window's
// named messages; both only read the file, and a text the file lacks keeps what is shown.
// Apply runs both passes again on another file, so that an open window takes a new language.
class FormLanguage {
public:
    // `messages` are the window's message lines, name=English text. `ignored` names controls whose
    // texts the window sets itself from messages.
    FormLanguage(QWidget* form, const QStringList& messages, const QStringList& ignored = {},
                 bool ignoreFormCaption = false);
    ~FormLanguage();
    FormLanguage(const FormLanguage&) = delete;
    FormLanguage& operator=(const FormLanguage&) = delete;

    void Apply(const QString& langFile);
    // The message's text as the last pass left it.
    QString Text(const QString& name) const;

private:
    // Components of the window, which may be freed with it first.
    QPointer<TsmlFormLangRes> m_form;
    QPointer<TsmlMsgLangRes> m_messages;
};
