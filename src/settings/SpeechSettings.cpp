/*
 * Turns the stored speech rate and English voice into Options and back. Load and Entries clamp the
 * rate to the same bounds, so one outside them is neither used nor stored.
 */
#include "settings/SpeechSettings.h"

#include "core/IntegerText.h"
#include "settings/IniAccess.h"

#include <algorithm>

namespace {
const QString Speech = QStringLiteral("Speech");
const QString Rate = QStringLiteral("Rate");
const QString EnglishVoice = QStringLiteral("English");
const QString British = QStringLiteral("en-gb");
const QString American = QStringLiteral("en-us");
} // namespace

SpeechSettings::SpeechSettings(QString fileName) : m_fileName(std::move(fileName)) {}

SpeechSettings::Options SpeechSettings::Load() const {
    Options options;
    // Without a number the default rate stays; 500 becomes 450 and 20 becomes 80.
    if (const std::optional<qint32> rate = ProfileTextToInt(IniGetString(m_fileName, Speech, Rate)))
        options.Rate = std::clamp(*rate, MinRate, MaxRate);
    // Letter case does not matter, so "EN-GB" is British too; other texts leave the American
    // default.
    if (IniGetString(m_fileName, Speech, EnglishVoice).compare(British, Qt::CaseInsensitive) == 0)
        options.Variant = English::British;
    return options;
}

QList<ProfileFile::Entry> SpeechSettings::Entries(const Options& options) {
    return {{Speech, Rate, QString::number(std::clamp(options.Rate, MinRate, MaxRate))},
            {Speech, EnglishVoice, VoiceName(options.Variant)}};
}

QString SpeechSettings::VoiceName(English variant) {
    return variant == English::British ? British : American;
}
