#pragma once

#include <QString>

// The interface language as the program starts, before its first window: the one stored in the
// settings file, or with none stored the desktop's (see LanguageFiles::PathFor), with the
// stored digits.
void ChooseStartLanguage(const QString& settingsFile);
