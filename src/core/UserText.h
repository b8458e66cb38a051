#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The texts that the Qt Core part words for a user: the lines of a failed translation and their
// causes. Each has a key of the language file and its English wording, which the command line
// shows. A window program hands in what its language file holds for the keys; any thread may ask.
namespace UserText {

struct Entry {
    const char* key;
    const char* english;
};

// Every such text, in the order in which the language file lists them.
const QList<Entry>& Entries();

// The text for `key` in the language handed in, else its English wording.
QString Get(const char* key);

// Key to text, as the window's language components read them; empty texts fall back to English.
void SetTexts(const QHash<QString, QString>& texts);

} // namespace UserText
