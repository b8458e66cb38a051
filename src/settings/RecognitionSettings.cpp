/*
 * Turns the recognition options into settings entries and back. Load reads the file itself, while
 * Entries only builds the list, so that the caller can write it together with other values.
 */
#include "settings/RecognitionSettings.h"

#include "core/IntegerText.h"
#include "settings/IniAccess.h"

namespace {

const QString Recognition = QStringLiteral("Recognition");
const QString LanguagesKey = QStringLiteral("Languages");
const QString TranslateAtOnce = QStringLiteral("TranslateAtOnce");

const QString Arabic = QStringLiteral("ar");
const QString English = QStringLiteral("en");
const QString Both = QStringLiteral("both");

} // namespace

RecognitionOptions RecognitionSettings::Load() const {
    RecognitionOptions options;
    // Lower-cased first, so "AR" matches too; "both", an empty or an unknown text leaves the
    // default set in RecognitionOptions.
    const QString languages = IniGetString(m_fileName, Recognition, LanguagesKey).toLower();
    if (languages == Arabic)
        options.ReadLanguages = RecognitionOptions::Languages::Arabic;
    else if (languages == English)
        options.ReadLanguages = RecognitionOptions::Languages::English;
    const QString atOnce = IniGetString(m_fileName, Recognition, TranslateAtOnce);
    // IniGetBool would read a missing key as false, but this option is on by default: empty or
    // non-numeric text gives true, and only a number equal to 0 turns it off.
    options.TranslateAtOnce = atOnce.isEmpty() || ProfileTextToInt(atOnce).value_or(1) != 0;
    return options;
}

QList<ProfileFile::Entry> RecognitionSettings::Entries(const RecognitionOptions& options) {
    const QString languages = options.ReadLanguages == RecognitionOptions::Languages::Arabic    ? Arabic
                              : options.ReadLanguages == RecognitionOptions::Languages::English ? English
                                                                                                : Both;
    return {
        {Recognition, LanguagesKey, languages},
        {Recognition, TranslateAtOnce, options.TranslateAtOnce ? QStringLiteral("1") : QStringLiteral("0")}};
}
