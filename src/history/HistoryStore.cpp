#include "history/HistoryStore.h"

#include "core/UserText.h"
#include "history/SearchText.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QStandardPaths>
#include <QStringConverter>

namespace {

// What splits the indexed text into words: SearchText has already put a blank between every two
// words, so the tokenizer keeps together what is not blank, characters its tables do not know (Cn)
// included. An index made with another tokenizer is made again from the entries (see Open).
const QString Tokenizer = QStringLiteral("unicode61 remove_diacritics 2 categories 'L* N* M* Co So Cn'");

const QString WordsTable =
    QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS words USING fts5(source, result, tokenize = \"%1\")")
        .arg(Tokenizer);

// The words table holds the indexed text under the entry's id; the entries table is what is shown.
// AUTOINCREMENT: an id is never given twice, so a stale list never removes a newer entry. The
// tally keeps the number of entries, so that a store need not count them to keep the limit; the
// triggers keep it right whoever writes, and a history made before it is counted once.
const QStringList Schema = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS entries (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "source TEXT NOT NULL, result TEXT NOT NULL, direction INTEGER NOT NULL, "
                   "service TEXT NOT NULL, time INTEGER NOT NULL)"),
    WordsTable,
    QStringLiteral("CREATE TABLE IF NOT EXISTS tally (id INTEGER PRIMARY KEY CHECK (id = 1), "
                   "entries INTEGER NOT NULL)"),
    QStringLiteral("INSERT INTO tally (id, entries) SELECT 1, (SELECT COUNT(*) FROM entries) "
                   "WHERE NOT EXISTS (SELECT 1 FROM tally)"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS entry_counted AFTER INSERT ON entries "
                   "BEGIN UPDATE tally SET entries = entries + 1; END"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS entry_uncounted AFTER DELETE ON entries "
                   "BEGIN UPDATE tally SET entries = entries - 1; END"),
};

// Select reads the values by position, so this order and the indexes there must change together.
const QString Columns = QStringLiteral("id, source, result, direction, service, time");

// A spreadsheet program reads a cell that begins with one of these as a formula, which a
// translated text must never become; the quote makes it text and is not shown.
bool StartsAsFormula(const QString& field) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !field.isEmpty() && formulaStarts.contains(field.front());
}

QString CsvField(QString field) {
    static const QRegularExpression special(QStringLiteral("[\",\r\n]"));
    // The apostrophe goes in before the quoting, so that it ends up inside the quotes: =A1,B1
    // becomes "'=A1,B1".
    if (StartsAsFormula(field))
        field.prepend(QLatin1Char('\''));
    if (!field.contains(special))
        return field;
    field.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

QByteArray CsvRecord(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields)
        quoted << CsvField(field);
    return (quoted.join(QLatin1Char(',')) + QLatin1String("\r\n")).toUtf8();
}

// A null QString would be bound as NULL.
QString Text(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Any direction other than 0 is stored as 1, and IsSameAsNewest compares with the same value;
// otherwise an entry with direction 2 would never equal its stored copy.
int StoredDirection(const HistoryEntry& entry) {
    return entry.direction == 0 ? 0 : 1;
}

QString DirectionName(int direction) {
    return direction == 0 ? QStringLiteral("English to Arabic") : QStringLiteral("Arabic to English");
}

} // namespace

QString HistoryStore::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Zarnovel/history.sqlite");
}

// A power cut may take back the last translations stored, which is no loss worth waiting for the
// disk at every translation.
HistoryStore::HistoryStore(QString path) : m_file(std::move(path), FileLayout(), SqliteFile::Sync::Normal) {}

bool HistoryStore::Open() {
    return m_file.Open();
}

bool HistoryStore::RebuildIndex() {
    const QString action = UserText::Get("strHistRenewIndex");
    return m_file.InTransaction(action, [&] { return MakeIndex(action) && RefillWords(m_file); });
}

bool HistoryStore::MakeIndex(const QString& action) {
    return m_file.Run(action, QStringLiteral("DROP TABLE IF EXISTS words")) && m_file.Run(action, WordsTable);
}

bool HistoryStore::IndexEntry(SqliteFile& file, const QString& action, const QVariant& id,
                              const QString& source, const QString& result) {
    return file
        .Run(action, QStringLiteral("INSERT INTO words (rowid, source, result) VALUES (?, ?, ?)"),
             {id, SearchText::Indexed(source), SearchText::Indexed(result)})
        .has_value();
}

// The index keeps the words of a deleted row in its older segments until they are merged; merged
// into one in the deletion's own transaction, no word of it is left (secure_delete zeroes the
// freed pages). Too slow for each store, so the oldest entries that a store drops leave their
// words to the index's routine merging.
bool HistoryStore::MergeIndex(const QString& action) {
    return m_file.Run(action, QStringLiteral("INSERT INTO words (words) VALUES ('optimize')")).has_value();
}

// The log still holds the pages as they were before a deletion, and the file gets the zeroed ones
// only at a checkpoint. A program in the middle of a read still sees the deleted entries, so the
// checkpoint waits for it (the busy time-out) and is tried again after the next write.
void HistoryStore::EmptyLog() {
    std::optional<QSqlQuery> checkpoint =
        m_file.Run(UserText::Get("strHistEmptyLog"), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    m_logHoldsDeleted = !checkpoint || !checkpoint->next() || checkpoint->value(0).toInt() != 0;
}

SqliteFile::Layout HistoryStore::FileLayout() {
    return {.label = UserText::Get("strHistLabel"),
            .schema = Schema,
            .version = FileVersion,
            .tables = {QStringLiteral("entries")},
            .item = UserText::Get("strHistItem"),
            .items = UserText::Get("strHistItems"),
            .off = UserText::Get("strHistOff"),
            .index = QStringLiteral("words"),
            .refillIndex = &HistoryStore::RefillWords};
}

// The words index holds nothing the entries do not: it can always be made again from them.
bool HistoryStore::RefillWords(SqliteFile& file) {
    const QString action = UserText::Get("strHistRebuildIndex");
    if (!file.Run(action, QStringLiteral("DELETE FROM words")))
        return false;
    std::optional<QSqlQuery> entries =
        file.Run(action, QStringLiteral("SELECT id, source, result FROM entries"));
    if (!entries)
        return false;
    while (entries->next())
        if (!IndexEntry(file, action, entries->value(0), entries->value(1).toString(),
                        entries->value(2).toString()))
            return false;
    return !entries->lastError().isValid();
}

bool HistoryStore::SetLimit(int limit) {
    m_limit = std::max(limit, 1);
    if (!isOpen())
        return true;
    const QString action = UserText::Get("strHistShorten");
    std::optional<qint64> dropped;
    const bool done = m_file.InTransaction(action, [&] {
        dropped = Trim();
        return dropped && (*dropped == 0 || MergeIndex(action));
    });
    if (done && *dropped > 0)
        EmptyLog();
    return done;
}

bool HistoryStore::Add(const HistoryEntry& entry) {
    const QString action = UserText::Get("strHistStore");
    const bool stored = m_file.InTransaction(action, [&] {
        const std::optional<bool> same = IsSameAsNewest(entry);
        if (!same || *same)
            return same.has_value();
        const QDateTime time = entry.time.isValid() ? entry.time : QDateTime::currentDateTimeUtc();
        const std::optional<QSqlQuery> inserted =
            m_file.Run(action,
                       QStringLiteral("INSERT INTO entries (source, result, direction, service, time) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {Text(entry.source), Text(entry.result), StoredDirection(entry), Text(entry.service),
                        time.toMSecsSinceEpoch()});
        return inserted && IndexEntry(m_file, action, inserted->lastInsertId(), entry.source, entry.result) &&
               Trim().has_value();
    });
    if (stored && m_logHoldsDeleted)
        EmptyLog();
    return stored;
}

std::optional<bool> HistoryStore::IsSameAsNewest(const HistoryEntry& entry) {
    std::optional<QSqlQuery> newest =
        m_file.Run(UserText::Get("strHistRead"),
                   QStringLiteral("SELECT source, result, direction FROM entries ORDER BY id DESC LIMIT 1"));
    if (!newest)
        return std::nullopt;
    return newest->next() && newest->value(0).toString() == entry.source &&
           newest->value(1).toString() == entry.result && newest->value(2).toInt() == StoredDirection(entry);
}

std::optional<qint64> HistoryStore::Trim() {
    const QString action = UserText::Get("strHistDropOldest");
    std::optional<QSqlQuery> tally = m_file.Run(action, QStringLiteral("SELECT entries FROM tally"));
    if (!tally || !tally->next())
        return std::nullopt;
    const qint64 beyond = tally->value(0).toLongLong() - m_limit;
    if (beyond <= 0)
        return 0;
    std::optional<QSqlQuery> cut = m_file.Run(
        action, QStringLiteral("SELECT id FROM entries ORDER BY id LIMIT 1 OFFSET ?"), {beyond - 1});
    if (!cut || !cut->next())
        return std::nullopt;
    const qint64 newestDropped = cut->value(0).toLongLong();
    cut->finish();
    if (m_file.Run(action, QStringLiteral("DELETE FROM words WHERE rowid <= ?"), {newestDropped}) &&
        m_file.Run(action, QStringLiteral("DELETE FROM entries WHERE id <= ?"), {newestDropped}))
        return beyond;
    return std::nullopt;
}

std::optional<QList<HistoryEntry>> HistoryStore::Search(const QString& text, int limit) {
    if (text.trimmed().isEmpty())
        return Select(QStringLiteral("SELECT %1 FROM entries ORDER BY id DESC LIMIT ?").arg(Columns),
                      {limit});
    const QString match = SearchText::MatchExpression(text);
    // A text that is not blank but yields no expression finds nothing, which is an empty list and
    // not a failure.
    if (match.isEmpty())
        return QList<HistoryEntry>();
    // The inner query limits the matches to the newest ones. The outer one needs its own ORDER BY,
    // since IN passes on no order.
    return Select(
        QStringLiteral("SELECT %1 FROM entries WHERE id IN (SELECT rowid FROM words WHERE words MATCH ? "
                       "ORDER BY rowid DESC LIMIT ?) ORDER BY id DESC")
            .arg(Columns),
        {match, limit});
}

std::optional<QList<HistoryEntry>> HistoryStore::Select(const QString& sql, const QVariantList& values) {
    std::optional<QSqlQuery> query = m_file.Run(UserText::Get("strHistSearch"), sql, values);
    if (!query)
        return std::nullopt;
    QList<HistoryEntry> entries;
    while (query->next())
        entries.append({query->value(0).toLongLong(), query->value(1).toString(), query->value(2).toString(),
                        query->value(3).toInt(), query->value(4).toString(),
                        QDateTime::fromMSecsSinceEpoch(query->value(5).toLongLong(), Qt::UTC)});
    return entries;
}

bool HistoryStore::Remove(qint64 id) {
    const QString action = UserText::Get("strHistDeleteEntry");
    bool removed = false;
    const bool done = m_file.InTransaction(action, [&] {
        if (!m_file.Run(action, QStringLiteral("DELETE FROM words WHERE rowid = ?"), {id}))
            return false;
        const std::optional<QSqlQuery> deleted =
            m_file.Run(action, QStringLiteral("DELETE FROM entries WHERE id = ?"), {id});
        removed = deleted && deleted->numRowsAffected() > 0;
        return deleted && (!removed || MergeIndex(action));
    });
    if (done && removed)
        EmptyLog();
    return done;
}

// A new index in place of the old: dropping its tables frees every page of it at once.
bool HistoryStore::Clear() {
    const QString action = UserText::Get("strHistDelete");
    const bool done = m_file.InTransaction(action, [&] {
        return m_file.Run(action, QStringLiteral("DELETE FROM entries")) && MakeIndex(action);
    });
    if (done)
        EmptyLog();
    return done;
}

std::optional<int> HistoryStore::Count() {
    std::optional<QSqlQuery> query =
        m_file.Run(QStringLiteral("Counting the history"), QStringLiteral("SELECT COUNT(*) FROM entries"));
    if (!query || !query->next())
        return std::nullopt;
    return query->value(0).toInt();
}

QString HistoryStore::ExportCsv(const QString& path) {
    const std::optional<QList<HistoryEntry>> entries =
        Select(QStringLiteral("SELECT %1 FROM entries ORDER BY id DESC").arg(Columns), {});
    if (!entries)
        return error();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("\xEF\xBB\xBF");
        file.write(
            CsvRecord({QStringLiteral("Time (UTC)"), QStringLiteral("Direction"), QStringLiteral("Source"),
                       QStringLiteral("Result"), QStringLiteral("Service")}));
        for (const HistoryEntry& entry : *entries)
            file.write(
                CsvRecord({entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           DirectionName(entry.direction), entry.source, entry.result, entry.service}));
        if (file.commit())
            return {};
    }
    return UserText::Get("strHistNotExported").arg(path, file.errorString());
}

namespace {

// The first `length` characters of `text` and whether it goes on after them. SQLite counts
// characters, QString UTF-16 units: a character beyond the first plane takes two.
std::pair<QString, bool> Beginning(QString text, int length) {
    qsizetype units = 0;
    for (int characters = 0; characters < length && units < text.size(); ++characters)
        units += text[units].isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    const bool cut = units < text.size();
    text.truncate(units);
    return {text, cut};
}

} // namespace

std::optional<QList<HistorySummary>> HistoryStore::SearchSummaries(const QString& text, int limit) {
    if (text.trimmed().isEmpty())
        return SelectSummaries(QString(), {limit});
    const QString match = SearchText::MatchExpression(text);
    if (match.isEmpty())
        return QList<HistorySummary>();
    return SelectSummaries(
        QStringLiteral(
            "WHERE id IN (SELECT rowid FROM words WHERE words MATCH ? ORDER BY rowid DESC LIMIT ?)"),
        {match, limit});
}

// One character more than a summary holds tells whether the text goes on.
std::optional<QList<HistorySummary>> HistoryStore::SelectSummaries(const QString& where,
                                                                   const QVariantList& values) {
    const QString sql = QStringLiteral("SELECT id, substr(source, 1, ?), substr(result, 1, ?), direction, "
                                       "service, time FROM entries %1 ORDER BY id DESC%2")
                            .arg(where, where.isEmpty() ? QStringLiteral(" LIMIT ?") : QString());
    std::optional<QSqlQuery> query = m_file.Run(UserText::Get("strHistSearch"), sql,
                                                QVariantList{SummaryLength + 1, SummaryLength + 1} + values);
    if (!query)
        return std::nullopt;
    QList<HistorySummary> summaries;
    while (query->next()) {
        const auto [source, sourceCut] = Beginning(query->value(1).toString(), SummaryLength);
        const auto [result, resultCut] = Beginning(query->value(2).toString(), SummaryLength);
        summaries.append({query->value(0).toLongLong(), source, result, sourceCut, resultCut,
                          query->value(3).toInt(), query->value(4).toString(),
                          QDateTime::fromMSecsSinceEpoch(query->value(5).toLongLong(), Qt::UTC)});
    }
    return summaries;
}

std::optional<HistoryEntry> HistoryStore::Entry(qint64 id) {
    const std::optional<QList<HistoryEntry>> found =
        Select(QStringLiteral("SELECT %1 FROM entries WHERE id = ?").arg(Columns), {id});
    if (!found)
        return std::nullopt;
    return found->isEmpty() ? HistoryEntry() : found->constFirst();
}
