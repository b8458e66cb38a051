#pragma once

#include <QString>

// One value of an INI ("profile") file per call, with the Windows profile rules that the
// settings and language files were written for:
// - section and key names match without regard to case;
// - blanks around a value and one enclosing pair of quotation marks (' or ") are dropped;
// - at most 2047 characters of a value are returned, never half a character;
// - a write replaces the key's value or adds the key (and its section) and leaves every other
//   line as it was; it creates a missing file; a read never creates one;
// - a value is one line: a line break in a written value (CR LF, CR or LF) becomes one blank;
// - files are UTF-8; LF and CR LF both read, and a write keeps the file's own line ends.
// The file is opened and closed on every call: nothing is cached.
class ProfileFile {
public:
    static constexpr int MaxValueLength = 2047;

    explicit ProfileFile(QString path);

    const QString& path() const { return m_path; }

    // The value, or `defaultValue` when the file, the section or the key is missing or cannot
    // be read.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Throws AppException("Unable to write to <path>") when the file cannot be written; the
    // file then stays as it was (written whole through a temporary file, or not at all).
    void WriteString(const QString& section, const QString& key, const QString& value) const;

private:
    QString m_path;
};
