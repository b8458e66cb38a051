#pragma once

#include "spelling/PersonalWordList.h"
#include "spelling/SpellChecker.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <mutex>

class Hunspell;

// The checker over hunspell: one dictionary per language, each with its personal word list.
class HunspellChecker : public SpellChecker {
public:
    explicit HunspellChecker(const SpellSetup& setup);
    ~HunspellChecker() override;

    bool Checks(SpellLanguage language) const override;
    QList<SpellRange> Misspelled(QStringView text) override;
    QStringList Suggestions(const QString& word) override;
    std::optional<SpellListFailure> AddToDictionary(const QString& word) override;
    void Ignore(const QString& word) override;

private:
    struct Language {
        std::unique_ptr<Hunspell> dictionary;
        std::unique_ptr<PersonalWordList> personal;
        // A text repeats its common words: each is asked once. Bounded; emptied when full.
        QHash<QString, bool> known;
    };
    Language& Of(SpellLanguage language) { return language == SpellLanguage::Arabic ? m_arabic : m_english; }
    const Language& Of(SpellLanguage language) const {
        return language == SpellLanguage::Arabic ? m_arabic : m_english;
    }
    static Language Open(const SpellSetup& setup, const QString& name, const QString& listName);
    bool Known(SpellLanguage language, const QString& word);
    static SpellLanguage LanguageOf(const QString& word);

    Language m_english;
    Language m_arabic;
    QSet<QString> m_ignored; // as the dictionary is asked
    std::mutex m_mutex;      // hunspell's objects are not safe for two threads at once
};
