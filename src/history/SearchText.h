#pragma once

#include <QString>

// The words of the history as the full-text index holds them, and what a user types in the
// search box turned into a full-text query that can only ever mean "entries with these words".
namespace SearchText {

// Compatibility forms folded (NFKC: Arabic presentation forms, ligatures), Arabic vowel marks
// and the tatweel dropped, the alef with hamza or madda read as a bare alef and the alef maqsura
// as a yeh: Arabic is written with and without them, and a search should find both.
QString Normalized(const QString& text);

// An FTS5 query in which every word of `typed` must occur, each word a quoted string so that
// no operator, column filter or quotation mark of the user's text is read as query syntax. The
// last word counts as the beginning of a word while it is still being typed, that is unless
// `typed` ends after it. Empty when `typed` holds no word.
QString MatchExpression(const QString& typed);

} // namespace SearchText
