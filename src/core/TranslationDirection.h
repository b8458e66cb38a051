#pragma once

#include <QString>
#include <QtGlobal>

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
