/*
 * Holds the English wording of the writing aids and hands it to a LangTexts member, which gives
 * each text by its name. An entry is the name, an equals sign and the text; %1, %2 and %3 within a
 * text are places for values.
 */
#include "mainwindow/WritingTexts.h"

namespace {
// The English texts; the language file may give others.
const QStringList Defaults{
    QStringLiteral("strSpellAdd=Add to dictionary"),
    QStringLiteral("strSpellIgnore=Ignore"),
    QStringLiteral("strSpellNoSuggestions=(no suggestions)"),
    QStringLiteral(
        "strSpellListBusy=\"%1\" was not added: another Zarnovel window is writing the word list %2. "
        "Please try again."),
    QStringLiteral("strSpellListNotWritten=\"%1\" was not added: the word list %2 cannot be written (%3)."),
    QStringLiteral("strSpellingUnavailable=Spelling is not checked: the spelling module cannot start (Debian "
                   "package %1)."),
    QStringLiteral("strVowelMarks=Vowel marks"),
    QStringLiteral("strVowelMarksShown=Vowel marks are shown: click to hide them"),
    QStringLiteral("strVowelMarksHidden=Vowel marks are hidden: click to show them"),
    QStringLiteral("strLatinLetters=In Latin letters (approximate): %1"),
    QStringLiteral(
        "strLatinLettersNote=Approximate: Arabic written without vowel marks shows no short vowels, "
        "so they are missing here too."),
};
} // namespace

// The base is built first, so m_texts can be given this object as its owner. The object name is
// set only in the body, after m_texts exists, so the constructor of m_texts cannot count on it.
TdmWriting::TdmWriting(QObject* parent)
    : DataModule(parent), m_texts(this, QStringLiteral("smlWritingTexts"), Defaults) {
    setObjectName(QStringLiteral("dmWriting"));
}
