#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// Which language is the source. The settings file stores it as 0 and 1.
enum class TranslationDirection : qint32 { EnglishToArabic = 0, ArabicToEnglish = 1 };

// The two sides of a direction: service codes ("en", "ar") and names ("English", "Arabic").
struct LanguagePair {
    QString sourceCode;
    QString targetCode;
    QString sourceName;
    QString targetName;
};

LanguagePair LanguagesOf(TranslationDirection direction);
// A stored value: 0 is English to Arabic, any other value Arabic to English.
TranslationDirection DirectionFromStored(qint32 value);
qint32 StoredDirection(TranslationDirection direction);
// The direction whose source language is written in the script of the text's first strong letter:
// Latin for English, Arabic for Arabic. Nothing when that letter is of another script or when the
// text has no strong letter (digits, signs and blanks only).
std::optional<TranslationDirection> DirectionOfText(QStringView text);
// A text from another program (the selection, the clipboard, the bus) is translated in its letters'
// direction when they say and the user lets them (`fromText`), else in `stored`.
TranslationDirection DirectionOfHandedText(QStringView text, TranslationDirection stored, bool fromText);
