#pragma once

#include "core/StringList.h"
#include "langres/SMLLangRes.h"

#include <QStringList>

// The message list: one message per line, name=text. The name is everything before the first
// "=" (empty when there is none) and is the message's key in the language file.
class TsmlMsgList : public StringList {};

// The text of the line named `name` among message lines; empty without such a line.
QString MessageOf(const QStringList& lines, const QString& name);

// The language component of named messages: a pass replaces each message's text with the
// language file's text for its name. Any owner kind will do, a data module included.
// While active, every change of the list made from outside starts a pass over all lines; the
// pass's own replacements start none.
class TsmlMsgLangRes : public TsmlLangRes {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
public:
    explicit TsmlMsgLangRes(QObject* owner);

    TsmlMsgList& MsgList() { return FMsgList; }
    void setMsgList(const QStringList& lines) { FMsgList.assign(lines); }

    void Translate() override;

    // The text of the line named `name` as the last pass left it; empty without such a line.
    QString Message(const QString& name) const;

private:
    void TranslateLine(int index);

    TsmlMsgList FMsgList;
    bool FTranslating = false;
};
