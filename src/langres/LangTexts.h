#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class QObject;
class TsmlMsgLangRes;

// Named texts of one owner's section of the language file, with their English defaults
// ("name=text" lines): a message component that the owner (a form or a data module) owns, read
// by name.
class LangTexts {
public:
    LangTexts(QObject* owner, const QString& componentName, const QStringList& defaults,
              const QString& langFile = QString());

    QString Text(const QString& name) const;
    // Another language file, for the texts asked from now on.
    void SetLangFile(const QString& langFile);

private:
    QPointer<TsmlMsgLangRes> m_messages;
    QStringList m_defaults;
};
