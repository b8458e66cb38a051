/*
 * Turns a direction into source and target codes and names taken from the product profile, and
 * maps it to and from its stored number.
 */
#include "core/TranslationDirection.h"

#include "core/ProductProfile.h"

LanguagePair LanguagesOf(TranslationDirection direction) {
    const QString englishCode = QString::fromLatin1(ProductProfile::SourceLanguageCode);
    const QString arabicCode = QString::fromLatin1(ProductProfile::TargetLanguageCode);
    const QString english = QString::fromLatin1(ProductProfile::SourceLanguageName);
    const QString arabic = QString::fromLatin1(ProductProfile::TargetLanguageName);
    if (direction == TranslationDirection::EnglishToArabic)
        return {englishCode, arabicCode, english, arabic};
    return {arabicCode, englishCode, arabic, english};
}

TranslationDirection DirectionFromStored(qint32 value) {
    return value == 0 ? TranslationDirection::EnglishToArabic : TranslationDirection::ArabicToEnglish;
}

// The enumerator's own number is stored, so renumbering the enum would change how
// DirectionFromStored() reads existing settings.
qint32 StoredDirection(TranslationDirection direction) {
    return static_cast<qint32>(direction);
}
