#pragma once

#include "spelling/SpellChecker.h"

#include <QString>
#include <QStringView>

#include <functional>

// Splits a text into the words a dictionary is asked about. A word is a run of letters of one
// script (an apostrophe between Latin letters belongs to it); Arabic vowel marks and tatweel go
// with the letters they sit on. A run that holds a digit is no word to check. A change of
// script ends a word, so that each part is checked in the language of its letters.
class WordScanner {
public:
    struct Word {
        int start = 0;
        int length = 0;
        SpellLanguage language = SpellLanguage::English;
    };

    static void Scan(QStringView text, const std::function<void(const Word&)>& found);
    // The word as the dictionary is asked: without vowel marks and tatweel, with a typographic
    // apostrophe as a plain one.
    static QString ForDictionary(QStringView word);
    static bool IsArabicLetter(QChar c);
    // Harakat, tanwin, shadda, sukun, the dagger alif and the small marks of the Quranic text.
    static bool IsVowelMark(QChar c);
};
