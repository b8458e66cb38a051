/*
 * Picks the interface language and its digits from the settings file, turning the stored names
 * into a language file path and a digit choice.
 */
#include "mainwindow/StartLanguage.h"

#include "langres/CurrentLangFile.h"
#include "langres/LanguageFiles.h"
#include "platform/InterfaceLanguage.h"
#include "settings/SettingsFile.h"

void ChooseStartLanguage(const QString& settingsFile) {
    const SettingsFile::LanguageChoice stored = SettingsFile(settingsFile).LoadLanguage();
    CurrentLangFile::Choose(LanguageFiles::PathFor(stored.DisplayLanguage),
                            InterfaceLanguage::DigitsFromName(stored.Digits));
}
