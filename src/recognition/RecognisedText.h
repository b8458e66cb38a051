#pragma once

#include "recognition/TesseractEngine.h"

#include <QList>
#include <QString>

#include <utility>

// Turning the engine's words into the text the user gets.
namespace RecognisedText {
// Without the direction marks and embeddings that the engine puts around runs of the other
// direction: the pane gives each paragraph its direction from its letters.
QString WithoutDirectionMarks(const QString& text);
bool HasArabicLetter(const QString& text);
bool HasLatinLetter(const QString& text);
bool HasDigit(const QString& text);
// Where each line begins and ends among `words`: [first, end) pairs.
QList<std::pair<qsizetype, qsizetype>> Lines(const QList<ReadWord>& words);
// The words as lines, paragraphs apart by an empty line.
QString Join(const QList<ReadWord>& words);
} // namespace RecognisedText
