#pragma once

#include "core/TranslationDirection.h"
#include "dictionary/DictClient.h"

#include <QList>
#include <QString>
#include <QStringList>

class CancelFlag;

// Whether the window looks short texts up, where the dictionary is (servers tried in order), and
// the database for each direction.
struct DictionaryConfig {
    bool enabled = true;
    QStringList servers{QStringLiteral("dict://localhost:2628")};
    QString englishToArabic = QStringLiteral("fd-eng-ara");
    QString arabicToEnglish = QStringLiteral("fd-ara-eng");
    DictLimits limits;

    // Direction as the settings hold it: 0 English to Arabic, any other value Arabic to English.
    const QString& Database(TranslationDirection direction) const {
        return direction == TranslationDirection::EnglishToArabic ? englishToArabic : arabicToEnglish;
    }
};

// True when the address has the form dict://host or dict://host:port.
bool IsDictionaryServer(const QString& address);

struct DictionaryEntry {
    QString headword;         // as the database lists it
    QString database;         // "fd-eng-ara"
    QString description;      // the database's own name for itself
    QString text;             // the definition: the headword line, then the senses, one per line
    bool rightToLeft = false; // the senses read right to left
};

// What a lookup came to. NoDictionary: no server answers, or none has the database; the cause
// then ends with the packages to install.
struct DictionaryOutcome {
    enum class Result { Found, NoEntry, NoDictionary, Failed, Cancelled };
    // The English wording of the language file's strDictInstall, which the command line shows.
    static constexpr char InstallHint[] =
        "Install dictd, dict-freedict-eng-ara and dict-freedict-ara-eng "
        "(sudo apt install dictd dict-freedict-eng-ara dict-freedict-ara-eng).";

    Result result = Result::Failed;
    QString word;     // what was looked up
    QString database; // where
    QString server;   // the server that answered, "localhost:2628"
    QList<DictionaryEntry> entries;
    QStringList suggestions; // NoEntry: headwords close to the word
    QString cause;           // NoDictionary, Failed, Cancelled: what happened, one line per server

    // For the command line: the entries, each under its database's name with its text indented;
    // for no entry a sentence and the close headwords; otherwise the cause.
    QString PlainText() const;
};

// The longest text, in UTF-8 bytes after its blanks are collapsed, that is looked up.
constexpr qsizetype MaxDictionaryTextBytes = 256;

// One to three words once trimmed, within MaxDictionaryTextBytes.
bool IsDictionaryText(const QString& text);

// The dictionary's entries for the text (its blanks collapsed to single spaces), from the first
// server that answers and has the direction's database. Runs on the calling thread; the cancel
// flag stops it from another.
DictionaryOutcome Define(const DictionaryConfig& config, const QString& text, TranslationDirection direction,
                         CancelFlag* cancel = nullptr);
