/*
 * Draws known text into an image and measures how far a reading of such text is from the original.
 * The drawing and the two measures share no state: one measure counts edits over the whole text,
 * the other looks only at digits, where a single wrong character changes the meaning.
 */
#include "support/RenderedText.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Also drops blanks at both ends: " a \n b " becomes "a b".
QString collapsed(const QString& text) {
    return text.simplified();
}

QStringList digitRuns(const QString& text) {
    QStringList runs;
    QString run;
    // The added blank ends a run that reaches the end of the text, so "a12" yields "12" without
    // another check after the loop.
    for (const QChar c : text + QLatin1Char(' ')) {
        if (c.isDigit()) {
            run += c;
        } else if (!run.isEmpty()) {
            runs << run;
            run.clear();
        }
    }
    return runs;
}

} // namespace

QImage RenderText(const TextPicture& picture) {
    QFont font(picture.font);
    font.setPixelSize(picture.pixels);
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetrics metrics(font);
    const QStringList lines = picture.text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // The margin on each side is one font height: at 16 pixels the image is 32 wider than its
    // longest line.
    const int pad = picture.pixels;
    const int lineHeight = metrics.lineSpacing();
    QImage image(width + 2 * pad, lineHeight * int(lines.size()) + 2 * pad, QImage::Format_RGB32);
    image.fill(picture.lightOnDark ? QColor(30, 32, 40) : QColor(250, 250, 248));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(picture.lightOnDark ? QColor(235, 235, 230) : QColor(20, 20, 24));
    for (int i = 0; i < lines.size(); ++i) {
        const QRect area(pad, pad + i * lineHeight, width, lineHeight);
        // Direction is decided line by line, so one picture can hold lines aligned to either side.
        const bool rtl = lines[i].isRightToLeft();
        painter.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        painter.drawText(area, int(rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, lines[i]);
    }
    return image;
}

double CharacterErrorRate(const QString& expected, const QString& read) {
    const QString a = collapsed(expected);
    const QString b = collapsed(read);
    // row[j] is the distance from the part of a handled so far to the first j characters of b. One
    // row is enough, as the value about to be overwritten is kept for the next column's diagonal.
    std::vector<int> row(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    // An empty original has no length to divide by, so any text read counts as 1. Otherwise "cat"
    // read as "cut" gives 1/3, and "a" read as "abc" gives 2: the rate can exceed 1.
    return a.isEmpty() ? (b.isEmpty() ? 0.0 : 1.0) : double(row[b.size()]) / a.size();
}

QString WrongNumber(const QString& expected, const QString& read, QChar mark) {
    const QStringList known = digitRuns(expected);
    for (const QString& word : read.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (word.contains(mark))
            continue;
        // Runs are compared whole: with "345" expected, "34" is wrong. The word around the run is
        // returned, not the run alone.
        for (const QString& run : digitRuns(word))
            if (!known.contains(run))
                return word;
    }
    return {};
}
