#pragma once

#include <QString>
#include <QStringList>

// The words of the history as the full-text index holds them, and what a user types in the
// search box turned into a full-text query that can only ever mean "entries with these words".
namespace SearchText {

// Compatibility forms folded (NFKC: Arabic presentation forms, ligatures), Arabic vowel marks
// and the tatweel dropped, the alef with hamza or madda read as a bare alef and the alef maqsura
// as a yeh: Arabic is written with and without them, and a search should find both. Format
// characters (directional isolates and marks, the Arabic letter mark, joiners, soft hyphens) and
// emoji variation selectors are dropped too: text pasted from other programs often carries them
// inside or around its words.
QString Normalized(const QString& text);

// The words of normalized text: runs of letters, digits and marks; each symbol (an emoji) is a
// word of its own.
QStringList Words(const QString& normalized);

// The text given to the index: its words, then each Arabic word once more without the article
// and the one-letter words written onto it (و ف ب ك ل), which most nouns in a text carry, so
// that كتاب finds الكتاب, والكتاب, بالكتاب, للكتاب, فكتاب and ككتاب.
QString Indexed(const QString& text);

// An FTS5 query in which every word of `typed` must occur, each word a quoted string so that
// no operator, column filter or quotation mark of the user's text is read as query syntax. The
// last word counts as the beginning of a word while it is still being typed, that is unless
// `typed` ends after it. Empty when `typed` holds no word.
QString MatchExpression(const QString& typed);

} // namespace SearchText
