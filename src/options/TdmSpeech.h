#pragma once

#include "platform/DataModule.h"

#include <QString>
#include <QStringList>

class TsmlMsgLangRes;

// The texts of Listen, the Speech page and Save as sound, in the language file's section of this
// data module, through a message component of its own.
class TdmSpeech : public DataModule {
    Q_OBJECT
public:
    explicit TdmSpeech(QObject* parent = nullptr);

    void SetLangFileName(const QString& langFile);
    // The language file's text for `name`, or the English one.
    QString Text(const QString& name) const;

    static const QStringList EnglishTexts;

private:
    TsmlMsgLangRes* m_messages;
};
