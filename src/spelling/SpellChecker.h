#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtPlugin>

#include <memory>
#include <optional>

enum class SpellLanguage { English, Arabic };

// Where the dictionaries and the personal word lists are, and which English spelling is wanted.
struct SpellSetup {
    QStringList dictionaryFolders; // searched in order for <name>.aff and <name>.dic
    bool british = false;          // en_GB instead of en_US
    QString personalFolder;        // holds the personal word list of each language
};

// A word the dictionary of its language does not know, in UTF-16 positions of the checked text.
struct SpellRange {
    int start = 0;
    int length = 0;
    friend bool operator==(const SpellRange&, const SpellRange&) = default;
};

// Why a word could not be added to a personal word list.
struct SpellListFailure {
    QString path;
    QString cause;     // the system's words; empty when `busy`
    bool busy = false; // another process held the list's lock for too long
};

// A checker over one English and one Arabic dictionary. Each word is checked against the
// dictionary of its letters; vowel marks and tatweel play no part. Made and used on one worker
// thread at a time; Suggestions and the word list calls may come from another thread, they wait
// for a check that runs.
class SpellChecker {
public:
    virtual ~SpellChecker() = default;
    // False when that language's dictionary is missing: its words are never flagged.
    virtual bool Checks(SpellLanguage language) const = 0;
    virtual QList<SpellRange> Misspelled(QStringView text) = 0;
    virtual QStringList Suggestions(const QString& word) = 0;
    // Into the personal word list of the word's language, kept across starts; what went wrong
    // when the list cannot be written.
    virtual std::optional<SpellListFailure> AddToDictionary(const QString& word) = 0;
    // For the rest of the session.
    virtual void Ignore(const QString& word) = 0;
};

// The spelling module's object: it loads the dictionaries, which takes a noticeable time for the
// Arabic one, so it is called off the GUI thread.
class SpellModule {
public:
    virtual ~SpellModule() = default;
    virtual std::unique_ptr<SpellChecker> Open(const SpellSetup& setup) = 0;
};

#define SpellModule_iid "example.zarnovel.SpellModule/1"
Q_DECLARE_INTERFACE(SpellModule, SpellModule_iid)
