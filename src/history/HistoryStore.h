#pragma once

#include "history/HistoryEntry.h"
#include "history/SqliteFile.h"

#include <QList>
#include <QString>

#include <optional>

// The translations made, newest first, in an SQLite file that the window and the command line
// may both write at once. The words of the source and the result are indexed for a full-text
// search (FTS5). An object belongs to the thread that opened it; HistoryWriter writes from a
// thread of its own. A failed call leaves its message in error().
class HistoryStore {
public:
    static constexpr int DefaultLimit = 10000;
    static constexpr int DefaultSearchLimit = 1000;

    // $XDG_DATA_HOME/Zarnovel/history.sqlite (by default in ~/.local/share).
    static QString DefaultPath();

    explicit HistoryStore(QString path = DefaultPath());

    // Opens the file, creating it and its folder. False when the history cannot be kept there
    // (a folder that cannot be made or written, a file that cannot be opened): error() then
    // holds the one message to show, also for a file of a newer version, which is left as it is.
    // A damaged search index is rebuilt from the entries; a file whose entries cannot all be read
    // is moved aside and what could be read is copied into a new one. notice() says either.
    bool Open();
    bool isOpen() const { return m_file.isOpen(); }
    const QString& path() const { return m_file.path(); }
    const QString& error() const { return m_file.error(); }
    const QString& notice() const { return m_file.notice(); }

    int limit() const { return m_limit; }
    // At least 1. Drops the oldest entries beyond the new limit at once.
    bool SetLimit(int limit);

    // Stores the entry unless it equals the newest one (source, result and direction); then
    // drops the oldest entries beyond the limit. True when the entry is in the history after.
    bool Add(const HistoryEntry& entry);
    // Newest first, at most `limit` entries: those with every word of `text` in the source or
    // the result, its last word as typed so far; the newest entries when `text` is blank.
    // Nothing (std::nullopt) on a failure.
    std::optional<QList<HistoryEntry>> Search(const QString& text, int limit = DefaultSearchLimit);
    bool Remove(qint64 id);
    bool Clear();
    std::optional<int> Count();

    // Every entry, newest first, as a CSV file for spreadsheet programs: UTF-8 with a byte-order
    // mark, CR LF line ends, RFC 4180 quoting. The file is written whole or not at all. Returns
    // an empty string when written, otherwise the message to show.
    QString ExportCsv(const QString& path);

private:
    static SqliteFile::Layout FileLayout();
    // Empties the words index and fills it again from the entries.
    static bool RefillWords(SqliteFile& file);

    std::optional<bool> IsSameAsNewest(const HistoryEntry& entry);
    bool Trim();
    std::optional<QList<HistoryEntry>> Select(const QString& sql, const QVariantList& values);

    SqliteFile m_file;
    int m_limit = DefaultLimit;
};
