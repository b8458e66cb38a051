/*
 * Sorts the engine's words into lines and joins them into plain text, going by their startsLine
 * and startsParagraph flags and, where the flags show no paragraph, by the gaps between their
 * boxes. The functions keep no state and rely on the words being in reading order.
 */
#include "recognition/RecognisedText.h"

#include <algorithm>

namespace {

bool isDirectionMark(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString RecognisedText::WithoutDirectionMarks(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text)
        if (!isDirectionMark(c))
            plain.append(c);
    return plain;
}

bool RecognisedText::HasArabicLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.isLetter() && c.script() == QChar::Script_Arabic; });
}

bool RecognisedText::HasLatinLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.isLetter() && c.script() == QChar::Script_Latin; });
}

bool RecognisedText::HasDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// A line closes where the next one starts or at the end of the list, which is why i runs up to
// size(). Five words with startsLine on 0 and 3 give {0, 3} and {3, 5}. The first word opens a
// line whatever its flag says.
QList<std::pair<qsizetype, qsizetype>> RecognisedText::Lines(const QList<ReadWord>& words) {
    QList<std::pair<qsizetype, qsizetype>> lines;
    qsizetype first = 0;
    for (qsizetype i = 1; i <= words.size(); ++i) {
        if (i < words.size() && !words[i].startsLine)
            continue;
        lines.append({first, i});
        first = i;
    }
    if (words.isEmpty())
        lines.clear();
    return lines;
}

// A line that starts lower under the one before than that one is high begins a paragraph: one block
// of text read as a whole gives no paragraphs of its own.
QString RecognisedText::Join(const QList<ReadWord>& words) {
    QString text;
    // The box of the current line so far. With rows 10 to 29 it is 20 high: a next line with its
    // top at 50 is 21 below and begins a paragraph, one at 49 does not.
    QRect line;
    for (const ReadWord& word : words) {
        const QString plain = WithoutDirectionMarks(word.text).trimmed();
        if (plain.isEmpty())
            continue;
        if (!text.isEmpty()) {
            const bool apart = word.startsLine && word.box.top() - line.bottom() > line.height();
            text += word.startsParagraph || apart ? QStringLiteral("\n\n")
                    : word.startsLine             ? QStringLiteral("\n")
                                                  : QStringLiteral(" ");
        }
        // United over the line's words, so that a tall word counts towards the height even when
        // the first is short.
        line = word.startsLine || line.isNull() ? word.box : line.united(word.box);
        text += plain;
    }
    return text;
}
