/*
 * Compares a second, digits-only reading with each word that holds a digit, in lines that hold an
 * Arabic letter, and puts an uncertain mark after the word when the two differ. `western` must
 * already have the picture that the words' boxes refer to. Words are changed in place, so when a
 * read is cancelled or fails, the marks made before it stay.
 */
#include "recognition/ArabicDigits.h"

#include "recognition/RecognisedText.h"
#include "recognition/TextRecognition.h"

namespace {

// Serves both as the whitelist of the second reading and as the filter in numberOf, so the two
// strings compared can hold the same signs.
const QString Allowed = QStringLiteral("0123456789:.,/-%");

bool lineHoldsArabic(const QList<ReadWord>& words, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i)
        if (RecognisedText::HasArabicLetter(words[i].text))
            return true;
    return false;
}

bool isWesternDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The word's digits and the signs between them, as the read-back would give them.
QString numberOf(const QString& word) {
    // isDigit is true for digits of any script, so an Arabic-Indic digit stays in and checkWord
    // can see it.
    QString number;
    for (const QChar c : RecognisedText::WithoutDirectionMarks(word))
        if (c.isDigit() || Allowed.contains(c))
            number += c;
    return number;
}

TesseractEngine::Status checkWord(TesseractEngine& western, ReadWord& word, const std::atomic<bool>* cancel) {
    const QString number = numberOf(word.text);
    // A digit outside 0 to 9 could not come back through the whitelist, so such a word is marked
    // without a second reading.
    const bool western_only =
        std::all_of(number.begin(), number.end(), [](QChar c) { return !c.isDigit() || isWesternDigit(c); });
    ReadWord again;
    const TesseractEngine::Status status =
        western_only ? western.ReadArea(word.box.adjusted(-4, -4, 4, 4), Allowed, again, cancel)
                     : TesseractEngine::Status::Read;
    if (status != TesseractEngine::Status::Read)
        return status;
    // "14:48" read back as "18:45" is marked, and so is an equal reading at 84; at exactly 85 it
    // stays plain.
    if (!western_only || again.text != number || again.confidence < ArabicDigits::SureConfidence)
        word.text = RecognisedText::WithoutDirectionMarks(word.text).trimmed() +
                    QChar(TextRecognition::UncertainMark);
    return status;
}

} // namespace

TesseractEngine::Status ArabicDigits::Check(TesseractEngine& western, QList<ReadWord>& words,
                                            const std::atomic<bool>* cancel) {
    for (const auto& [first, end] : RecognisedText::Lines(words)) {
        if (!lineHoldsArabic(words, first, end))
            continue;
        for (qsizetype w = first; w < end; ++w) {
            if (!RecognisedText::HasDigit(words[w].text))
                continue;
            if (const auto status = checkWord(western, words[w], cancel);
                status != TesseractEngine::Status::Read)
                return status;
        }
    }
    return TesseractEngine::Status::Read;
}
