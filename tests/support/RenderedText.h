#pragma once

#include <QImage>
#include <QString>

// A picture of text drawn by the test itself, as a screenshot would hold it: each line of
// `text` (lines apart by "\n") in the family `font` at `pixels` high, right-aligned when the
// line reads right to left, dark on light or light on dark.
struct TextPicture {
    QString text;
    QString font;
    int pixels = 16;
    bool lightOnDark = false;
};
QImage RenderText(const TextPicture& picture);

// The character error rate of `read` against `expected`: edits (Levenshtein) over the length of
// `expected`, with runs of white space taken as one blank.
double CharacterErrorRate(const QString& expected, const QString& read);
// A run of digits in `read` that is not marked as uncertain (by `mark` right after it) and that
// `expected` does not hold: a number shown as another. Empty when there is none.
QString WrongNumber(const QString& expected, const QString& read, QChar mark);
