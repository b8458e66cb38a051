#pragma once

#include <QByteArray>
#include <QString>

namespace ResultParser {
inline constexpr char ConnectionClosedAnswer[] = "Connection Closed Gracefully.";
inline constexpr char ConnectionClosedError[] = "Internet Connection Closed.";
inline constexpr char ParseError[] = "ERROR: Failed to parse translation results.";
} // namespace ResultParser

// The translated text (concatenated "trans" strings) or one of the two error texts.
void ParseTranslation(const QString& answer, QString& resultText, QString& errorText);

// The translation an answer body holds: the object with "sentences", or an array in one of the
// two shapes the service also sends (entries [translation, original, ...] as the first element,
// or the nested shape [[[[["translation"]], ...]]]). The body is UTF-8; bytes that only the
// answer decoder accepts are read through it. False when the body holds no translation. The body
// is let go once read, so pass it in by move; AnswerReader reads one as it arrives.
bool ParseAnswerBody(QByteArray body, QString& resultText);

// Each surrogate half without its partner becomes U+FFFD.
void MendLoneSurrogates(QString& text);
