#pragma once

#include "langres/LangTexts.h"
#include "platform/DataModule.h"

// The texts of the window's writing aids (spelling, vowel marks, Latin letters), in the language
// file's section of this class.
class TdmWriting : public DataModule {
    Q_OBJECT
public:
    explicit TdmWriting(QObject* parent);

    const LangTexts& Texts() const { return m_texts; }
    QString Text(const QString& name) const { return m_texts.Text(name); }

private:
    LangTexts m_texts;
};
