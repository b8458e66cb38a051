/*
 * Walks a text once, sorts each character into a kind and reports runs of letters with their
 * position and language. Scan reports positions in the original text, marks included, while
 * ForDictionary makes the cleaned spelling for a lookup. Both rest on the same tests for vowel
 * marks, tatweel and the curly apostrophe, so a change to one has to suit the other.
 */
#include "spelling/WordScanner.h"

namespace {

constexpr char16_t Tatweel = 0x0640;
constexpr char16_t RightQuote = 0x2019;

enum class Kind { Other, Latin, Arabic, ArabicMark, Digit, Apostrophe };

Kind KindOf(QChar c) {
    if (c == QLatin1Char('\'') || c == QChar(RightQuote))
        return Kind::Apostrophe;
    // Has to come before the letter tests: Unicode counts tatweel as a letter, and the vowel marks
    // would otherwise pass isMark and end up as Latin.
    if (WordScanner::IsVowelMark(c) || c == QChar(Tatweel))
        return Kind::ArabicMark;
    if (c.isDigit())
        return Kind::Digit;
    if (WordScanner::IsArabicLetter(c))
        return Kind::Arabic;
    // Takes letters of any alphabet outside the Arabic blocks, and combining marks, so "e"
    // followed by U+0301 stays in one word.
    if (c.isLetter() || c.isMark())
        return Kind::Latin;
    return Kind::Other;
}

} // namespace

bool WordScanner::IsArabicLetter(QChar c) {
    const char16_t u = c.unicode();
    const bool arabicBlock = (u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) ||
                             (u >= 0x08A0 && u <= 0x08FF) || (u >= 0xFB50 && u <= 0xFDFF) ||
                             (u >= 0xFE70 && u <= 0xFEFF);
    return arabicBlock && c.isLetter();
}

bool WordScanner::IsVowelMark(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x064B && u <= 0x0652) || u == 0x0670 ||
           (u >= 0x06D6 && u <= 0x06ED && u != 0x06DE && u != 0x06E5 && u != 0x06E6 && u != 0x06E9);
}

// Scanned once from the start: each character is looked at a constant number of times.
void WordScanner::Scan(QStringView text, const std::function<void(const Word&)>& found) {
    const int size = int(text.size());
    int position = 0;
    while (position < size) {
        const Kind first = KindOf(text[position]);
        // Marks and apostrophes cannot start a word; they are stepped over here.
        if (first != Kind::Latin && first != Kind::Arabic && first != Kind::Digit) {
            ++position;
            continue;
        }
        const int start = position;
        bool hasDigit = false;
        // A leading digit leaves the script open until the first letter settles it. The inner loop
        // accepts the first character in each case, so the scan moves on.
        Kind script = first == Kind::Digit ? Kind::Other : first;
        while (position < size) {
            const Kind kind = KindOf(text[position]);
            if (kind == Kind::Digit) {
                hasDigit = true;
            } else if (kind == Kind::ArabicMark) {
                if (script != Kind::Arabic && script != Kind::Other)
                    break;
            } else if (kind == Kind::Apostrophe) {
                // Inside a Latin word only: "don't", not a quote around it.
                const bool inside =
                    script == Kind::Latin && position + 1 < size && KindOf(text[position + 1]) == Kind::Latin;
                if (!inside)
                    break;
            } else if (kind == Kind::Latin || kind == Kind::Arabic) {
                if (script == Kind::Other)
                    script = kind;
                else if (kind != script)
                    break;
            } else {
                // Each break leaves the position on the character that ended the run, and the
                // outer loop looks at it again. Three Latin letters followed directly by two
                // Arabic ones give a word at 0 of length 3 and one at 3 of length 2.
                break;
            }
            ++position;
        }
        // Drops "mp3" for its digit and "2024" as well, which never got a script.
        if (!hasDigit && script != Kind::Other)
            found({start, position - start,
                   script == Kind::Arabic ? SpellLanguage::Arabic : SpellLanguage::English});
    }
}

QString WordScanner::ForDictionary(QStringView word) {
    QString plain;
    plain.reserve(word.size());
    for (const QChar c : word) {
        if (IsVowelMark(c) || c == QChar(Tatweel))
            continue;
        plain += c == QChar(RightQuote) ? QLatin1Char('\'') : c;
    }
    return plain;
}
