/*
 * Brings text to one spelling and turns typed text into an FTS5 query. MatchExpression runs its
 * input through Normalized first, so a query finds indexed words when the indexed text went
 * through Normalized too. It then cuts the result into words by the character classes of
 * IsWordCharacter and quotes each one.
 */
#include "history/SearchText.h"

#include <QStringList>

namespace {

// The isMark test spares the letters and digits in these ranges and picks out just their combining
// signs.
bool IsArabicMark(QChar c) {
    const char16_t code = c.unicode();
    return c.isMark() && ((code >= 0x0600 && code <= 0x06FF) || (code >= 0x0750 && code <= 0x08FF));
}

constexpr char16_t Tatweel = 0x0640;
constexpr char16_t Alef = 0x0627;
constexpr char16_t Yeh = 0x064A;

QChar Folded(QChar c) {
    switch (c.unicode()) {
    case 0x0622: // alef with madda above
    case 0x0623: // alef with hamza above
    case 0x0625: // alef with hamza below
    case 0x0671: // alef wasla
        return QChar(Alef);
    case 0x0649: // alef maqsura
        return QChar(Yeh);
    default:
        return c;
    }
}

// What the index's tokenizer (unicode61) keeps together; a mark stays with its letter.
bool IsWordCharacter(char32_t code) {
    switch (QChar::category(code)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_PrivateUse:
        return true;
    default:
        return QChar::isLetterOrNumber(code);
    }
}

QString Quoted(QString word) {
    word.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + word + QLatin1Char('"');
}

} // namespace

// Composition has to come first: an alef followed by a combining hamza above (U+0627 U+0654)
// becomes U+0623, which Folded turns into a bare alef. Presentation forms likewise reach the loop
// as ordinary letters.
QString SearchText::Normalized(const QString& text) {
    const QString composed = text.normalized(QString::NormalizationForm_KC);
    QString result;
    result.reserve(composed.size());
    for (const QChar c : composed)
        if (c.unicode() != Tatweel && !IsArabicMark(c))
            result += Folded(c);
    return result;
}

// Typing foo "ba gives "foo" "ba"*: the space ends the first word, the quotation mark meets an
// empty word and adds nothing, and the word still open at the end gets the prefix star. With a
// space after ba the star is left out.
QString SearchText::MatchExpression(const QString& typed) {
    QStringList terms;
    QString word;
    // Whole code points are needed here, since a letter outside the basic plane is two QChars and
    // neither half counts as a letter.
    for (const uint code : Normalized(typed).toUcs4()) {
        if (IsWordCharacter(code)) {
            word += QChar::fromUcs4(code);
        } else if (!word.isEmpty()) {
            terms << Quoted(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        terms << Quoted(word) + QLatin1Char('*');
    return terms.join(QLatin1Char(' '));
}
