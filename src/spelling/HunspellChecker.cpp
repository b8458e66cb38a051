/*
 * Checks words against an English and an Arabic hunspell dictionary and keeps the user's own
 * words. Misspelled splits a text with WordScanner and asks Known, which looks at the ignored
 * words, then at remembered answers, and only then at hunspell. Words are brought to the form
 * given by ForDictionary before they are looked up, ignored or added, so the three agree. The
 * public methods that touch hunspell or the word sets take m_mutex; the private helpers do not.
 */
#include "spelling/HunspellChecker.h"

#include "spelling/SpellDictionaries.h"
#include "spelling/WordScanner.h"

#include <QDir>

#include <hunspell.hxx>

HunspellChecker::HunspellChecker(const SpellSetup& setup)
    : m_english(Open(setup, SpellDictionaries::EnglishName(setup.british), QStringLiteral("words-en.txt"))),
      m_arabic(Open(setup, SpellDictionaries::ArabicName(), QStringLiteral("words-ar.txt"))) {}

// Defined here because the header only declares Hunspell, and unique_ptr needs the complete type
// to delete it.
HunspellChecker::~HunspellChecker() = default;

HunspellChecker::Language HunspellChecker::Open(const SpellSetup& setup, const QString& name,
                                                const QString& listName) {
    Language language;
    const QString base = SpellDictionaries::Find(setup.dictionaryFolders, name);
    // Without a dictionary the language stays empty: Known then accepts each of its words,
    // Suggestions finds none and AddToDictionary does nothing.
    if (base.isEmpty())
        return language;
    language.dictionary =
        std::make_unique<Hunspell>(QFile::encodeName(base + QStringLiteral(".aff")).constData(),
                                   QFile::encodeName(base + QStringLiteral(".dic")).constData());
    language.personal = std::make_unique<PersonalWordList>(QDir(setup.personalFolder).filePath(listName));
    for (const QString& word : language.personal->Read())
        language.dictionary->add(WordScanner::ForDictionary(word).toStdString());
    return language;
}

bool HunspellChecker::Checks(SpellLanguage language) const {
    // Needs no lock, as the pointer is set during construction and not changed afterwards.
    return Of(language).dictionary != nullptr;
}

bool HunspellChecker::Known(SpellLanguage language, const QString& word) {
    Language& checked = Of(language);
    // Expects m_mutex to be held and the word in its dictionary form. Ignored words are tested
    // before the remembered answers, so Ignore need not clear those.
    if (!checked.dictionary || m_ignored.contains(word))
        return true;
    const auto found = checked.known.constFind(word);
    if (found != checked.known.cend())
        return *found;
    constexpr qsizetype MaxRemembered = 200000;
    if (checked.known.size() >= MaxRemembered)
        checked.known.clear();
    const bool known = checked.dictionary->spell(word.toStdString());
    checked.known.insert(word, known);
    return known;
}

QList<SpellRange> HunspellChecker::Misspelled(QStringView text) {
    std::lock_guard lock(m_mutex);
    QList<SpellRange> found;
    WordScanner::Scan(text, [&](const WordScanner::Word& word) {
        if (!Known(word.language, WordScanner::ForDictionary(text.mid(word.start, word.length))))
            found.append({word.start, word.length});
    });
    return found;
}

SpellLanguage HunspellChecker::LanguageOf(const QString& word) {
    // One Arabic letter is enough, even in a mixed word; an empty word counts as English.
    for (const QChar c : word)
        if (WordScanner::IsArabicLetter(c))
            return SpellLanguage::Arabic;
    return SpellLanguage::English;
}

QStringList HunspellChecker::Suggestions(const QString& word) {
    std::lock_guard lock(m_mutex);
    Hunspell* dictionary = Of(LanguageOf(word)).dictionary.get();
    QStringList suggestions;
    if (!dictionary)
        return suggestions;
    for (const std::string& suggestion : dictionary->suggest(WordScanner::ForDictionary(word).toStdString()))
        suggestions << QString::fromStdString(suggestion);
    return suggestions;
}

std::optional<SpellListFailure> HunspellChecker::AddToDictionary(const QString& word) {
    std::lock_guard lock(m_mutex);
    Language& language = Of(LanguageOf(word));
    if (!language.dictionary)
        return std::nullopt;
    const QString plain = WordScanner::ForDictionary(word);
    // The list is written first, and the running dictionary learns the word only if that worked,
    // so that a word which could not be stored is not accepted either.
    std::optional<SpellListFailure> failure = language.personal->Add(plain);
    if (!failure) {
        language.dictionary->add(plain.toStdString());
        language.known.clear(); // the word may be known in other cases too (Zarnovel, ZARNOVEL)
    }
    return failure;
}

void HunspellChecker::Ignore(const QString& word) {
    std::lock_guard lock(m_mutex);
    m_ignored.insert(WordScanner::ForDictionary(word));
}
