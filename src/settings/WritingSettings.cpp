/*
 * Loads and saves the writing switches, stored as "1" or "0". Entries returns the three switches
 * of Options for the caller's own write, while the vowel marks switch is no part of Options and
 * has its own load and its own save.
 */
#include "settings/WritingSettings.h"

#include "core/IntegerText.h"
#include "settings/IniAccess.h"

namespace {

const QString Writing = QStringLiteral("Writing");
const QString Spelling = QStringLiteral("Spelling");
const QString British = QStringLiteral("BritishSpelling");
const QString Transliteration = QStringLiteral("LatinLetters");
const QString VowelMarks = QStringLiteral("VowelMarks");

QString Flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Missing, empty or unreadable: the default.
bool Switch(const QString& value, bool byDefault) {
    // Any number but 0 is on. A text without a number takes the default, so "abc" reads as on for
    // Spelling but as off for BritishSpelling.
    return ProfileTextToInt(value).value_or(byDefault ? 1 : 0) != 0;
}

} // namespace

WritingSettings::Options WritingSettings::Load() const {
    Options options;
    options.spelling = Switch(IniGetString(m_fileName, Writing, Spelling), true);
    options.british = Switch(IniGetString(m_fileName, Writing, British), false);
    options.transliteration = Switch(IniGetString(m_fileName, Writing, Transliteration), false);
    return options;
}

QList<ProfileFile::Entry> WritingSettings::Entries(const Options& options) {
    return {{Writing, Spelling, Flag(options.spelling)},
            {Writing, British, Flag(options.british)},
            {Writing, Transliteration, Flag(options.transliteration)}};
}

bool WritingSettings::LoadVowelMarksShown() const {
    return Switch(IniGetString(m_fileName, Writing, VowelMarks), true);
}

void WritingSettings::SaveVowelMarksShown(bool shown) const {
    // Written alone, so the other switches of the section stay as they are.
    IniPutString(m_fileName, Writing, VowelMarks, Flag(shown));
}
