#pragma once

#include <QList>
#include <QString>

#include <memory>

// One value of an INI ("profile") file per call, with the Windows profile rules that the
// settings and language files were written for:
// - section and key names match without regard to case;
// - blanks around a value and one enclosing pair of quotation marks (' or ") are dropped;
// - at most 2047 characters of a value are returned, never half a character;
// - CR LF, a lone LF and a lone CR each end a line; a section head that lacks its closing `]`
//   names the section up to the line end;
// - a write replaces the key's value or adds the key (and its section) and leaves every other
//   byte as it was; it creates a missing file (not a missing folder); a read never creates one;
// - a symbolic link is written through: the link stays, the file it points to gets the values;
// - a value is one line: a line break in a written value (CR LF, CR or LF) becomes one blank;
// - files are UTF-8, or UTF-16 when they start with a UTF-16 byte-order mark (they are written
//   back in the same form); a write keeps the file's own kind of line end.
// The file is opened and closed on every call: nothing is cached, but in a Snapshot.
class ProfileFile {
public:
    // The file as read once, for many reads in a row that nothing writes between (one pass of a
    // language component over a form): the same answers as ReadString, without reading again.
    class Snapshot {
    public:
        explicit Snapshot(const ProfileFile& file);
        QString ReadString(const QString& section, const QString& key,
                           const QString& defaultValue = {}) const;

    private:
        struct Text;
        std::shared_ptr<const Text> m_text; // nothing when the file cannot be read
    };

    static constexpr int MaxValueLength = 2047;

    struct Entry {
        QString section;
        QString key;
        QString value;
    };

    explicit ProfileFile(QString path);

    const QString& path() const { return m_path; }

    // The value, or `defaultValue` when the file, the section or the key is missing or cannot
    // be read.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Throws AppException("Unable to write to <path>", reason) when the file cannot be written,
    // also when a write stops part-way (a full disk); the file then stays as it was, byte for byte,
    // and the reason gives the system's words.
    void WriteString(const QString& section, const QString& key, const QString& value) const;
    // All entries in one write, in their order: the file gets all of them or none. The new file
    // goes to a temporary file beside it that then replaces it in one step; a writable file in a
    // folder that may not be written is rewritten in place instead, and put back as it was when
    // that fails.
    void WriteStrings(const QList<Entry>& entries) const;

    // Whether this user may write the file or folder at `path`: one without any write bit counts
    // as read-only even for root, as the read-only attribute does for a Windows administrator.
    static bool MayWrite(const QString& path);

private:
    QString m_path;
};
