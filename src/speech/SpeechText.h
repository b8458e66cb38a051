#pragma once

#include "speech/SpeechEngine.h"

#include <QList>
#include <QString>

// How a text is cut for speaking: a part per paragraph, in the voice of its letters.
namespace SpeechText {
inline const QString ArabicVoice = QStringLiteral("ar");
inline const QString AmericanVoice = QStringLiteral("en-us");
inline const QString BritishVoice = QStringLiteral("en-gb");

// The paragraphs of `text` that have something to say, each with its place in `text`: Arabic where
// most of its letters are Arabic, otherwise `englishVoice`.
QList<SpeechPart> Paragraphs(const QString& text, const QString& englishVoice);
// True when an Arabic part has no vowel mark at all, which the engine reads worse.
bool HasUnvowelledArabic(const QList<SpeechPart>& parts);
} // namespace SpeechText
