#include "history/HistoryStore.h"

#include "history/SearchText.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QStandardPaths>
#include <QStringConverter>

namespace {

// The words table holds the normalized text under the entry's id; the entries table is what is
// shown. AUTOINCREMENT: an id is never given twice, so a stale list never removes a newer entry.
const QStringList Schema = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS entries (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "source TEXT NOT NULL, result TEXT NOT NULL, direction INTEGER NOT NULL, "
                   "service TEXT NOT NULL, time INTEGER NOT NULL)"),
    QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS words USING fts5(source, result, "
                   "tokenize = 'unicode61 remove_diacritics 2')"),
};

const QString Columns = QStringLiteral("id, source, result, direction, service, time");

// A spreadsheet program reads a cell that begins with one of these as a formula, which a
// translated text must never become; the quote makes it text and is not shown.
bool StartsAsFormula(const QString& field) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !field.isEmpty() && formulaStarts.contains(field.front());
}

QString CsvField(QString field) {
    static const QRegularExpression special(QStringLiteral("[\",\r\n]"));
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

SqliteFile::Layout HistoryStore::FileLayout() {
    return {.label = QStringLiteral("history"),
            .schema = Schema,
            .version = 1,
            .tables = {QStringLiteral("entries")},
            .item = QStringLiteral("entry"),
            .items = QStringLiteral("entries"),
            .off = QStringLiteral("the history is off"),
            .index = QStringLiteral("words"),
            .refillIndex = &HistoryStore::RefillWords};
}

// The words index holds nothing the entries do not: it can always be made again from them.
bool HistoryStore::RefillWords(SqliteFile& file) {
    const QString action = QStringLiteral("Rebuilding the search index of the history");
    if (!file.Run(action, QStringLiteral("DELETE FROM words")))
        return false;
    std::optional<QSqlQuery> entries =
        file.Run(action, QStringLiteral("SELECT id, source, result FROM entries"));
    if (!entries)
        return false;
    while (entries->next())
        if (!file.Run(action, QStringLiteral("INSERT INTO words (rowid, source, result) VALUES (?, ?, ?)"),
                      {entries->value(0), SearchText::Normalized(entries->value(1).toString()),
                       SearchText::Normalized(entries->value(2).toString())}))
            return false;
    return !entries->lastError().isValid();
}

bool HistoryStore::SetLimit(int limit) {
    m_limit = std::max(limit, 1);
    return !isOpen() ||
           m_file.InTransaction(QStringLiteral("Shortening the history"), [this] { return Trim(); });
}

bool HistoryStore::Add(const HistoryEntry& entry) {
    const QString action = QStringLiteral("Storing the translation in the history");
    return m_file.InTransaction(action, [&] {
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
        return inserted &&
               m_file.Run(action,
                          QStringLiteral("INSERT INTO words (rowid, source, result) VALUES (?, ?, ?)"),
                          {inserted->lastInsertId(), SearchText::Normalized(entry.source),
                           SearchText::Normalized(entry.result)}) &&
               Trim();
    });
}

std::optional<bool> HistoryStore::IsSameAsNewest(const HistoryEntry& entry) {
    std::optional<QSqlQuery> newest =
        m_file.Run(QStringLiteral("Reading the history"),
                   QStringLiteral("SELECT source, result, direction FROM entries ORDER BY id DESC LIMIT 1"));
    if (!newest)
        return std::nullopt;
    return newest->next() && newest->value(0).toString() == entry.source &&
           newest->value(1).toString() == entry.result && newest->value(2).toInt() == StoredDirection(entry);
}

bool HistoryStore::Trim() {
    const std::optional<int> count = Count();
    if (!count)
        return false;
    if (*count <= m_limit)
        return true;
    const QString action = QStringLiteral("Dropping the oldest entries of the history");
    std::optional<QSqlQuery> cut =
        m_file.Run(action, QStringLiteral("SELECT id FROM entries ORDER BY id LIMIT 1 OFFSET ?"),
                   {*count - m_limit - 1});
    if (!cut || !cut->next())
        return false;
    const qint64 newestDropped = cut->value(0).toLongLong();
    cut->finish();
    return m_file.Run(action, QStringLiteral("DELETE FROM words WHERE rowid <= ?"), {newestDropped}) &&
           m_file.Run(action, QStringLiteral("DELETE FROM entries WHERE id <= ?"), {newestDropped});
}

std::optional<QList<HistoryEntry>> HistoryStore::Search(const QString& text, int limit) {
    if (text.trimmed().isEmpty())
        return Select(QStringLiteral("SELECT %1 FROM entries ORDER BY id DESC LIMIT ?").arg(Columns),
                      {limit});
    const QString match = SearchText::MatchExpression(text);
    if (match.isEmpty())
        return QList<HistoryEntry>();
    return Select(
        QStringLiteral("SELECT %1 FROM entries WHERE id IN (SELECT rowid FROM words WHERE words MATCH ? "
                       "ORDER BY rowid DESC LIMIT ?) ORDER BY id DESC")
            .arg(Columns),
        {match, limit});
}

std::optional<QList<HistoryEntry>> HistoryStore::Select(const QString& sql, const QVariantList& values) {
    std::optional<QSqlQuery> query = m_file.Run(QStringLiteral("Searching the history"), sql, values);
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
    const QString action = QStringLiteral("Deleting the entry from the history");
    return m_file.InTransaction(action, [&] {
        return m_file.Run(action, QStringLiteral("DELETE FROM words WHERE rowid = ?"), {id}) &&
               m_file.Run(action, QStringLiteral("DELETE FROM entries WHERE id = ?"), {id});
    });
}

bool HistoryStore::Clear() {
    const QString action = QStringLiteral("Deleting the history");
    return m_file.InTransaction(action, [&] {
        return m_file.Run(action, QStringLiteral("DELETE FROM words")) &&
               m_file.Run(action, QStringLiteral("DELETE FROM entries"));
    });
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
    return QStringLiteral("The history could not be exported to %1: %2.").arg(path, file.errorString());
}
