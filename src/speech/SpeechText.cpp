/*
 * Cuts a text into paragraphs and picks a voice for each by counting its letters. Paragraphs drops
 * those without a letter or number, and HasUnvowelledArabic then works on the resulting parts,
 * relying on the voice chosen there.
 */
#include "speech/SpeechText.h"

namespace {
bool EndsParagraph(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c == QChar::LineSeparator;
}

bool IsArabicText(QStringView paragraph) {
    int arabic = 0;
    int other = 0;
    for (const QChar c : paragraph) {
        if (!c.isLetter())
            continue;
        if (c.script() == QChar::Script_Arabic)
            ++arabic;
        else
            ++other;
    }
    // A tie goes to the English voice, as does a paragraph of digits alone (0 against 0).
    return arabic > other;
}

// The short vowels, tanwin, shadda and sukun, and the dagger alif.
bool IsVowelMark(QChar c) {
    return (c.unicode() >= 0x064B && c.unicode() <= 0x0652) || c.unicode() == 0x0670;
}

bool HasLetter(QStringView paragraph) {
    for (const QChar c : paragraph)
        if (c.isLetterOrNumber())
            return true;
    return false;
}
} // namespace

QList<SpeechPart> SpeechText::Paragraphs(const QString& text, const QString& englishVoice) {
    QList<SpeechPart> parts;
    qsizetype start = 0;
    // The extra step at text.size() closes the last paragraph. "One\r\nTwo" gives parts at 0 and
    // 5; the empty piece between the two marks is dropped.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !EndsParagraph(text[i]))
            continue;
        const QStringView paragraph = QStringView(text).mid(start, i - start);
        if (HasLetter(paragraph))
            parts.append(
                {paragraph.toString(), IsArabicText(paragraph) ? ArabicVoice : englishVoice, int(start)});
        start = i + 1;
    }
    return parts;
}

bool SpeechText::HasUnvowelledArabic(const QList<SpeechPart>& parts) {
    // Each part is judged alone, and a single mark anywhere in it is enough.
    for (const SpeechPart& part : parts)
        if (part.voice == ArabicVoice && std::none_of(part.text.begin(), part.text.end(), IsVowelMark))
            return true;
    return false;
}
