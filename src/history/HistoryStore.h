#pragma once

#include "history/HistoryEntry.h"
#include "history/HistorySummary.h"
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
    // The layout of the file, its user_version: 2 splits the indexed words as SearchText does and
    // keeps a tally of the entries.
    static constexpr int FileVersion = 2;

    // $XDG_DATA_HOME/Zarnovel/history.sqlite (by default in ~/.local/share).
    static QString DefaultPath();

    explicit HistoryStore(QString path = DefaultPath());

    // Opens the file, creating it and its folder. False when the history cannot be kept there
    // (a folder that cannot be made or written, a file that cannot be opened): error() then
    // holds the one message to show, also for a file of a newer version, which is left as it is.
    // A damaged search index is rebuilt from the entries; a file whose entries cannot all be read
    // is moved aside and what could be read is copied into a new one. notice() says either.
    // An index made by an earlier version is made again from the entries, silently.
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
    // A deleted entry leaves no byte of its text or its words in the file or its log.
    bool Remove(qint64 id);
    bool Clear();
    std::optional<int> Count();

    // Every entry, newest first, as a CSV file for spreadsheet programs: UTF-8 with a byte-order
    // mark, CR LF line ends, RFC 4180 quoting. The file is written whole or not at all. Returns
    // an empty string when written, otherwise the message to show.
    QString ExportCsv(const QString& path);

    // Makes the search index again and indexes every entry, in one transaction (Open does it for
    // a file whose index was made with other rules for the words).
    bool RebuildIndex();

    // What a list of the history reads: the beginnings of the texts, and one whole entry when the
    // user takes it back. Characters of each text that a summary holds:
    static constexpr int SummaryLength = 200;
    // As Search, but only the beginning of each text: SQLite hands over no more than
    // SummaryLength characters of an entry however long it is.
    std::optional<QList<HistorySummary>> SearchSummaries(const QString& text, int limit = DefaultSearchLimit);
    // The whole of one entry; an entry whose id is 0 when it is no longer in the history.
    // Nothing on a failure.
    std::optional<HistoryEntry> Entry(qint64 id);

private:
    static SqliteFile::Layout FileLayout();
    // Empties the words index and fills it again from the entries.
    static bool RefillWords(SqliteFile& file);
    static bool IndexEntry(SqliteFile& file, const QString& action, const QVariant& id, const QString& source,
                           const QString& result);
    bool MakeIndex(const QString& action);
    bool MergeIndex(const QString& action);
    void EmptyLog();
    std::optional<bool> IsSameAsNewest(const HistoryEntry& entry);
    // The number of oldest entries dropped to keep the limit.
    std::optional<qint64> Trim();
    std::optional<QList<HistoryEntry>> Select(const QString& sql, const QVariantList& values);
    std::optional<QList<HistorySummary>> SelectSummaries(const QString& where, const QVariantList& values);

    SqliteFile m_file;
    int m_limit = DefaultLimit;
    bool m_logHoldsDeleted = false; // a checkpoint after a deletion could not finish
};
