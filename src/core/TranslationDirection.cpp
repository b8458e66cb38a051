/*
 * Maps the two directions to language codes, names and stored numbers, and picks a direction from
 * a text's letters. DirectionOfHandedText asks DirectionOfText only when the caller allows it, and
 * falls back to the stored direction when the letters give no answer.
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

qint32 StoredDirection(TranslationDirection direction) {
    return static_cast<qint32>(direction);
}

std::optional<TranslationDirection> DirectionOfText(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t letter = text[i].unicode();
        // A letter beyond U+FFFF takes two units, so both are read as one; an unpaired half is no
        // letter and is passed over.
        if (QChar::isHighSurrogate(letter) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            letter = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QChar::Direction direction = QChar::direction(letter);
        const bool strong = direction == QChar::DirL || direction == QChar::DirR || direction == QChar::DirAL;
        // The letter test also drops strongly directed signs such as the Roman numeral U+2160.
        if (!strong || !QChar::isLetter(letter))
            continue;
        switch (QChar::script(letter)) {
        case QChar::Script_Latin:
            return TranslationDirection::EnglishToArabic;
        case QChar::Script_Arabic:
            return TranslationDirection::ArabicToEnglish;
        // The first letter decides: Hebrew followed by English gives nothing, not EnglishToArabic.
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

TranslationDirection DirectionOfHandedText(QStringView text, TranslationDirection stored, bool fromText) {
    // "12:30" has no letter, so `stored` is returned.
    const std::optional<TranslationDirection> ofText = fromText ? DirectionOfText(text) : std::nullopt;
    return ofText.value_or(stored);
}
