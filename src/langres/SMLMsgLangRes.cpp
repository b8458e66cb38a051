/*
 * Translates a list of name=text lines in place. A change of the list starts a pass through the
 * base class, which calls Translate, and FTranslating keeps the pass's own replacements from
 * starting further ones.
 */
#include "langres/SMLMsgLangRes.h"

#include <QScopeGuard>

TsmlMsgLangRes::TsmlMsgLangRes(QObject* owner) : TsmlLangRes(owner) {
    FMsgList.setOnChange([this] {
        if (!FTranslating)
            TranslateIfActive();
    });
}

void TsmlMsgLangRes::Translate() {
    // A failing write ends the pass with an error; the list must still report later changes.
    FTranslating = true;
    const auto done = qScopeGuard([this] { FTranslating = false; });
    const int count = FMsgList.count();
    for (int i = 0; i < count; ++i)
        TranslateLine(i);
}

void TsmlMsgLangRes::TranslateLine(int index) {
    const QString line = FMsgList.at(index);
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? QString() : line.left(equals);
    // Without "=" the index is -1, so the cut starts at 0: the whole line is the text and its name
    // is empty.
    const QString text = line.mid(equals + 1);
    const QString translated = TranslateValue(name, text);
    // An empty result leaves the line as it was, so a message missing from the file keeps its
    // present text.
    if (!translated.isEmpty())
        FMsgList.replace(index, name + QLatin1Char('=') + translated);
}

QString MessageOf(const QStringList& lines, const QString& name) {
    const QString prefix = name + QLatin1Char('=');
    // With duplicate names the first line wins.
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

QString TsmlMsgLangRes::Message(const QString& name) const {
    return MessageOf(FMsgList.lines(), name);
}
