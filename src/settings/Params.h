#pragma once

#include "core/TranslationDirection.h"
#include "translation/ServiceChain.h"

#include <QString>
#include <QtGlobal>

// The settings record. The settings file is its master copy: SettingsFile::Load fills it whole,
// and the options dialog and the direction click write to the file through SettingsFile.
struct TParams {
    qint32 Translator = 0;
    TranslationDirection Direction = TranslationDirection::EnglishToArabic;
    bool AutoPaste = false;
    bool AutoCopy = false;
    QString DisplayLanguage;
    QString Digits; // how the windows show numbers: empty for the language's usual form
    // Translate turns the direction round when the text is plainly of the other language.
    bool DirectionFromText = true;
    bool NoProxy = false;
    QString Address;
    QString Port;
    QString UserName;
    QString Password;      // plain only in memory; stored protected
    QString WebAddress;    // the web service, https:// unless the user chose otherwise
    ServiceChain Services; // section [Service], the web service at WebAddress
};

// Process-wide, alive from start to exit.
extern TParams Params;
extern QString IniFileName; // the settings file's full path, set when the translation session is made
