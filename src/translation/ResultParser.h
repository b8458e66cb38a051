#pragma once

#include <QString>

namespace ResultParser {
inline constexpr char ConnectionClosedAnswer[] = "Connection Closed Gracefully.";
inline constexpr char ConnectionClosedError[] = "Internet Connection Closed.";
inline constexpr char ParseError[] = "ERROR: Failed to parse translation results.";
} // namespace ResultParser

// The translated text (concatenated "trans" strings) or one of the two error texts.
void ParseTranslation(const QString& answer, QString& resultText, QString& errorText);
