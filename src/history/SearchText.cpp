/*
 * Turns stored text into words for a full-text index, and typed text into a query over them. Both
 * go through Normalized and then Words, so a change in either puts an index made earlier out of
 * step with new queries. Only Indexed adds the shortened Arabic forms: a query for كتاب finds
 * الكتاب, but not the other way round.
 */
#include "history/SearchText.h"

namespace {

bool IsArabicMark(char32_t code) {
    return QChar::isMark(code) && ((code >= 0x0600 && code <= 0x06FF) || (code >= 0x0750 && code <= 0x08FF));
}

bool IsVariationSelector(char32_t code) {
    return (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0xE0100 && code <= 0xE01EF);
}

constexpr char32_t Tatweel = 0x0640;
constexpr char32_t Alef = 0x0627;
constexpr char32_t Yeh = 0x064A;

bool IsDropped(char32_t code) {
    // The tatweel is a modifier letter, not a mark, so it needs a test of its own.
    return code == Tatweel || IsArabicMark(code) || IsVariationSelector(code) ||
           QChar::category(code) == QChar::Other_Format;
}

char32_t Folded(char32_t code) {
    switch (code) {
    case 0x0622: // alef with madda above
    case 0x0623: // alef with hamza above
    case 0x0625: // alef with hamza below
    case 0x0671: // alef wasla
        return Alef;
    case 0x0649: // alef maqsura
        return Yeh;
    default:
        return code;
    }
}

enum class Kind { Blank, Letter, Mark, Symbol };

Kind KindOf(char32_t code) {
    switch (QChar::category(code)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return Kind::Mark;
    case QChar::Other_PrivateUse:
        return Kind::Letter;
    case QChar::Symbol_Other:
        return Kind::Symbol;
    default:
        return QChar::isLetterOrNumber(code) ? Kind::Letter : Kind::Blank;
    }
}

bool IsArabicWord(const QString& word) {
    for (const char32_t code : word.toUcs4())
        if (QChar::script(code) != QChar::Script_Arabic || !QChar::isLetter(code))
            return false;
    return true;
}

// A one-letter word written onto another leaves at least three letters (Arabic words grow from
// roots of three); the article leaves at least two (اليد).
constexpr int ShortestAfterLetter = 3;
constexpr int ShortestAfterArticle = 2;

const QString Article = QStringLiteral("ال");

bool TakesLetter(const QString& rest, const QString& letters) {
    return rest.size() - 1 >= ShortestAfterLetter && letters.contains(rest.front());
}

// وبالكتاب gives بالكتاب, الكتاب and كتاب; للكتاب (ل + الكتاب) gives لكتاب, الكتاب and كتاب.
QStringList WithoutProclitics(const QString& word) {
    if (!IsArabicWord(word))
        return {};
    QStringList forms;
    QString rest = word;
    if (TakesLetter(rest, QStringLiteral("وف")))
        forms << (rest = rest.mid(1));
    // The article loses its alef after ل, so it is put back by hand for the second form. وللكتاب
    // arrives here as للكتاب, its و already taken off.
    if (rest.startsWith(QStringLiteral("لل")) && rest.size() - 2 >= ShortestAfterArticle) {
        forms << rest.mid(1) << Article + rest.mid(2) << rest.mid(2);
        return forms;
    }
    // The test sees letters, not roots: كتاب has three letters after its ك and so also gives تاب,
    // which is indexed beside the written word.
    if (TakesLetter(rest, QStringLiteral("بكل")))
        forms << (rest = rest.mid(1));
    if (rest.startsWith(Article) && rest.size() - 2 >= ShortestAfterArticle)
        forms << rest.mid(2);
    return forms;
}

QString Quoted(QString word) {
    word.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + word + QLatin1Char('"');
}

} // namespace

QString SearchText::Normalized(const QString& text) {
    // This has to come before the folding: the ligature U+FEF7 becomes lam and U+0623 here, and
    // Folded then makes that a bare alef.
    const QString composed = text.normalized(QString::NormalizationForm_KC);
    QString result;
    result.reserve(composed.size());
    for (const char32_t code : composed.toUcs4())
        if (!IsDropped(code))
            result += QChar::fromUcs4(Folded(code));
    return result;
}

QStringList SearchText::Words(const QString& normalized) {
    QStringList words;
    QString word;
    bool symbol = false;
    const auto end = [&] {
        if (!word.isEmpty())
            words << word;
        word.clear();
        symbol = false;
    };
    for (const char32_t code : normalized.toUcs4()) {
        const Kind kind = KindOf(code);
        // A mark does not end a word, so it stays with the letter or symbol before it. "ab☀c"
        // gives ab, ☀ and c.
        if (kind == Kind::Blank || kind == Kind::Symbol || (kind == Kind::Letter && symbol))
            end();
        if (kind != Kind::Blank)
            word += QChar::fromUcs4(code);
        symbol = symbol || kind == Kind::Symbol;
    }
    end();
    return words;
}

QString SearchText::Indexed(const QString& text) {
    QStringList words = Words(Normalized(text));
    // The list grows in the loop; the count taken before keeps the added forms from being
    // shortened again.
    const qsizetype written = words.size();
    for (qsizetype n = 0; n < written; ++n)
        words << WithoutProclitics(words.at(n));
    return words.join(QLatin1Char(' '));
}

QString SearchText::MatchExpression(const QString& typed) {
    const QString normalized = Normalized(typed);
    const QStringList words = Words(normalized);
    if (words.isEmpty())
        return {};
    QStringList terms;
    for (const QString& word : words)
        terms << Quoted(word);
    // The normalized text is asked, as a dropped character at the end would hide the letter before
    // it. "foo ba" gives "foo" "ba"*, and with a space after it "foo" "ba". The star stands
    // outside the quotes, where FTS5 reads it as a prefix search.
    const QList<uint> codes = normalized.toUcs4();
    if (KindOf(codes.last()) != Kind::Blank)
        terms.last() += QLatin1Char('*');
    return terms.join(QLatin1Char(' '));
}
