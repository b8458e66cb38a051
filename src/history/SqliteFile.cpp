#include "history/SqliteFile.h"

#include "core/UserText.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The files SQLite may keep beside a database: the write-ahead log, its shared-memory index and
// the rollback journal. They belong to the database by name, so they have to move with it.
const char* const JournalSuffixes[] = {"-wal", "-shm", "-journal"};

// Qt keeps connections in one table for the whole process, and adding a name a second time
// replaces the first connection. The atomic counter gives objects made on different threads
// different names: zn-sqlite-1, zn-sqlite-2 and so on.
QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("zn-sqlite-%1").arg(++counter);
}

// Looks for journals as well as the database, so that a file moved aside never lands beside a
// journal left from an earlier one.
bool AnyExists(const QString& path) {
    if (QFileInfo::exists(path))
        return true;
    for (const char* suffix : JournalSuffixes)
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            return true;
    return false;
}

QString Quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// What a salvage puts where the damaged file had nothing (a lost column, NULL in a damaged row).
QVariant Blank(const QString& type) {
    return type == QLatin1String("INTEGER") ? QVariant(0) : QVariant(QStringLiteral(""));
}

} // namespace

SqliteFile::SqliteFile(QString path, Layout layout, Sync sync)
    : m_path(std::move(path)), m_layout(std::move(layout)), m_sync(sync), m_connection(NextConnectionName()) {
}

SqliteFile::~SqliteFile() {
    Disconnect();
}

bool SqliteFile::Open() {
    Disconnect();
    m_error.clear();
    m_notice.clear();
    if (!PrepareFolder())
        return false;
    Outcome outcome = Connect();
    if (outcome == Outcome::Damaged)
        outcome = Salvage();
    if (outcome == Outcome::Ready) {
        m_error.clear();
        return true;
    }
    Disconnect();
    return false;
}

bool SqliteFile::PrepareFolder() {
    const QString folder = QFileInfo(m_path).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    std::error_code code;
    std::filesystem::create_directories(std::filesystem::path(folderName.toStdString()), code);
    if (code)
        return Fail(UserText::Get("strFileFolderNotMade")
                        .arg(folder, m_layout.label, QString::fromLocal8Bit(code.message())));
    if (::access(folderName.constData(), W_OK | X_OK) != 0)
        return Fail(
            UserText::Get("strFileFolderNotWritable").arg(folder, m_layout.label, qt_error_string(errno)));
    // What the user translated is nobody else's business; SQLite gives its journal files the
    // permissions of the database file.
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return true;
}

SqliteFile::Outcome SqliteFile::Connect() {
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!m_db.isValid()) {
        Fail(UserText::Get("strFileNoDriver").arg(m_layout.label));
        return Outcome::Failed;
    }
    m_db.setDatabaseName(m_path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!m_db.open()) {
        Fail(Describe(Opening(), m_db.lastError()));
        return Outcome::Failed;
    }
    return Setup();
}

// Nothing is written before the file is known to be this program's, of its version and sound:
// a file to be left alone or moved aside keeps every byte.
SqliteFile::Outcome SqliteFile::Setup() {
    const Outcome found = Inspect();
    if (found == Outcome::Damaged || found == Outcome::Failed)
        return found;
    if (const Outcome outcome = SwitchToWal(); outcome != Outcome::Ready)
        return outcome;
    for (const QString& pragma : {m_sync == Sync::Full ? QStringLiteral("PRAGMA synchronous = FULL")
                                                       : QStringLiteral("PRAGMA synchronous = NORMAL"),
                                  QStringLiteral("PRAGMA secure_delete = ON")}) {
        if (const Outcome outcome = Check(Opening(), pragma); outcome != Outcome::Ready)
            return outcome;
    }
    if (found == Outcome::IndexDamaged)
        return RebuildIndex();
    return found == Outcome::Incomplete ? CreateMissing() : Outcome::Ready;
}

SqliteFile::Outcome SqliteFile::Check(const QString& action, const QString& sql, const QString& expected) {
    std::optional<QSqlQuery> query = Run(action, sql);
    if (!query)
        return Classified();
    if (expected.isEmpty() || (query->next() && query->value(0).toString() == expected))
        return Outcome::Ready;
    Fail(UserText::Get("strFileDamaged").arg(m_layout.label, m_path));
    return Outcome::Damaged;
}

SqliteFile::Outcome SqliteFile::Classified() const {
    const int primary = m_lastCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Outcome::Damaged : Outcome::Failed;
}

// The member handle has to be let go before removeDatabase, which otherwise finds the connection
// still in use. Queries handed out by Run should be gone by then for the same reason.
void SqliteFile::Disconnect() {
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

std::optional<QSqlQuery> SqliteFile::Run(const QString& action, const QString& sql,
                                         const QVariantList& values) {
    if (!m_db.isOpen()) {
        m_lastCode = 0;
        Fail(UserText::Get("strFileNotOpen").arg(action, m_layout.label, m_path));
        return std::nullopt;
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    bool done = query.prepare(sql);
    if (done) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        done = query.exec();
    }
    if (done)
        return query;
    m_lastCode = query.lastError().nativeErrorCode().toInt();
    Fail(Describe(action, query.lastError()));
    return std::nullopt;
}

// Taking the write lock at the start puts the wait for another writer here, before any work is
// done, and not at the first write in the middle. Calls must not be nested, since SQLite refuses a
// BEGIN inside a transaction.
bool SqliteFile::InTransaction(const QString& action, const std::function<bool()>& work) {
    if (!Run(action, QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    if (work() && Run(action, QStringLiteral("COMMIT")))
        return true;
    // ROLLBACK can fail in turn, for instance when SQLite has already rolled back by itself, and
    // would then overwrite the message and code that explain the real failure. Setup classifies by
    // that code afterwards.
    const QString error = m_error;
    const int code = m_lastCode;
    Run(action, QStringLiteral("ROLLBACK"));
    m_error = error;
    m_lastCode = code;
    return false;
}

bool SqliteFile::Fail(const QString& message) {
    m_error = message;
    return false;
}

QString SqliteFile::Describe(const QString& action, const QSqlError& error) const {
    QString reason = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (const QString system = SystemReason(error.nativeErrorCode().toInt()); !system.isEmpty())
        reason += QStringLiteral(": ") + system;
    return UserText::Get("strFileActionFailed").arg(action, reason, m_path);
}

// SQLite calls a full disk or a file size limit reached only "disk I/O error"; the system's own
// words say what to do about it.
QString SqliteFile::SystemReason(int code) const {
    const int primary = code & 0xff;
    if (primary != SQLITE_IOERR && primary != SQLITE_FULL && primary != SQLITE_CANTOPEN)
        return {};
    sqlite3* const connection = Handle();
    const int systemCode = connection ? sqlite3_system_errno(connection) : 0;
    return systemCode != 0 ? qt_error_string(systemCode) : QString();
}

sqlite3* SqliteFile::Handle() const {
    const QVariant handle = m_db.driver() ? m_db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QString SqliteFile::Opening() const {
    return UserText::Get("strFileOpening").arg(m_layout.label);
}

SqliteFile::Outcome SqliteFile::Inspect() {
    std::optional<QSqlQuery> application = Run(Opening(), QStringLiteral("PRAGMA application_id"));
    if (!application || !application->next())
        return Classified();
    const qint32 id = application->value(0).toInt();
    std::optional<QSqlQuery> version = Run(Opening(), QStringLiteral("PRAGMA user_version"));
    if (!version || !version->next())
        return Classified();
    const int made = version->value(0).toInt();
    m_madeVersion = made;
    if (id != ApplicationId && (id != 0 || made != 0))
        return Refuse(UserText::Get("strFileOtherProgram").arg(m_layout.label, m_path, m_layout.off));
    if (made > m_layout.version)
        return Refuse(UserText::Get("strFileNewer").arg(m_layout.label, m_path, m_layout.off));
    if (!HeaderIsSound()) {
        Fail(UserText::Get("strFileDamaged").arg(m_layout.label, m_path));
        return Outcome::Damaged;
    }
    const Outcome schema = CompareSchema();
    if (schema == Outcome::Damaged || schema == Outcome::Failed)
        return schema;
    const Outcome checked = Check(Opening(), QStringLiteral("PRAGMA quick_check"), QStringLiteral("ok"));
    if (checked == Outcome::Damaged)
        return !m_layout.index.isEmpty() && TablesAreSound() ? Outcome::IndexDamaged : Outcome::Damaged;
    if (checked == Outcome::Failed)
        return checked;
    if (schema == Outcome::Ready && (id != ApplicationId || made != m_layout.version))
        return Outcome::Incomplete;
    return schema;
}

// Closing the connection would copy its write-ahead log into the file first.
SqliteFile::Outcome SqliteFile::Refuse(const QString& message) {
    KeepAsItIs();
    Fail(message);
    return Outcome::Failed;
}

// Byte 18 of the header is the version of the file format that may write the file (1: rollback
// journal, 2: write-ahead log); SQLite opens a file with a higher one read-only, and every write
// would fail. The header is read through SQLite only: closing a descriptor of the file of our own
// would drop every lock that this program holds on it.
bool SqliteFile::HeaderIsSound() const {
    sqlite3* const connection = Handle();
    return !connection || sqlite3_db_readonly(connection, "main") != 1 ||
           ::access(QFile::encodeName(m_path).constData(), W_OK) != 0;
}

const SqliteFile::Reference& SqliteFile::Expected() {
    if (m_reference)
        return *m_reference;
    Reference reference;
    const QString name = m_connection + QStringLiteral("-reference");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        QSqlQuery query(db);
        for (const QString& statement : m_layout.schema)
            query.exec(statement);
        query.exec(QStringLiteral(
            "SELECT name, type || ' ' || tbl_name || ' ' || coalesce(sql, '') FROM sqlite_schema"));
        while (query.next())
            reference.objects.insert(query.value(0).toString(), query.value(1).toString());
        for (const QString& table : m_layout.tables) {
            query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(Quoted(table)));
            while (query.next()) {
                const QString type = query.value(2).toString().toUpper();
                reference.columns[table].append(
                    {query.value(1).toString(), type,
                     query.value(5).toInt() == 1 && type == QLatin1String("INTEGER")});
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    m_reference = std::move(reference);
    return *m_reference;
}

// An object of the schema that differs or is not this program's damages the file, unless it is
// part of the index, which is made again; one that is missing is made.
SqliteFile::Outcome SqliteFile::CompareSchema() {
    std::optional<QSqlQuery> query = Run(
        Opening(),
        QStringLiteral(
            "SELECT name, type || ' ' || tbl_name || ' ' || coalesce(sql, ''), tbl_name FROM sqlite_schema"));
    if (!query)
        return Classified();
    const QMap<QString, QString>& expected = Expected().objects;
    QSet<QString> found;
    Outcome outcome = Outcome::Ready;
    while (query->next()) {
        found.insert(query->value(0).toString());
        if (expected.value(query->value(0).toString()) == query->value(1).toString())
            continue;
        if (!BelongsToIndex(query->value(2).toString())) {
            Fail(UserText::Get("strFileDamaged").arg(m_layout.label, m_path));
            return Outcome::Damaged;
        }
        outcome = Outcome::IndexDamaged;
    }
    if (query->lastError().isValid()) {
        m_lastCode = query->lastError().nativeErrorCode().toInt();
        Fail(Describe(Opening(), query->lastError()));
        return Classified();
    }
    if (found.isEmpty())
        return Outcome::Incomplete;
    for (auto object = expected.begin(); object != expected.end(); ++object) {
        if (found.contains(object.key()))
            continue;
        if (BelongsToIndex(object.key()))
            outcome = Outcome::IndexDamaged;
        else if (outcome == Outcome::Ready)
            outcome = Outcome::Incomplete;
    }
    return outcome;
}

bool SqliteFile::BelongsToIndex(const QString& table) const {
    return !m_layout.index.isEmpty() &&
           (table == m_layout.index || table.startsWith(m_layout.index + QLatin1Char('_')));
}

bool SqliteFile::TablesAreSound() {
    for (const QString& table : m_layout.tables)
        if (Check(Opening(), QStringLiteral("PRAGMA quick_check(%1)").arg(Quoted(table)),
                  QStringLiteral("ok")) != Outcome::Ready)
            return false;
    return true;
}

// A new file is in rollback mode until one program switches it, which takes its exclusive lock;
// SQLite answers a program that meets another one's lock there at once instead of waiting (two
// readers that both want to write would wait for each other). So the wait is done here, as long
// as the busy time-out, a few milliseconds at a time as SQLite's own wait does.
SqliteFile::Outcome SqliteFile::SwitchToWal() {
    QElapsedTimer waited;
    waited.start();
    std::minstd_rand random(std::random_device{}());
    for (;;) {
        if (Run(Opening(), QStringLiteral("PRAGMA journal_mode = WAL")))
            return Outcome::Ready;
        if ((m_lastCode & 0xff) != SQLITE_BUSY || waited.elapsed() >= BusyTimeoutMs)
            return Classified();
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 10));
    }
}

SqliteFile::Outcome SqliteFile::CreateMissing() {
    const bool made = InTransaction(Opening(), [this] {
        for (const QString& statement : m_layout.schema)
            if (!Run(Opening(), statement))
                return false;
        return Stamp(Opening());
    });
    return made ? Outcome::Ready : Classified();
}

bool SqliteFile::Stamp(const QString& action) {
    return Run(action, QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId)) &&
           Run(action, QStringLiteral("PRAGMA user_version = %1").arg(m_layout.version));
}

// SQLite reads a table to drop it, which a damaged one does not allow: the index leaves the
// schema instead, is made again and filled, and VACUUM writes the file anew without the pages
// that nothing refers to any more.
SqliteFile::Outcome SqliteFile::RebuildIndex() {
    const QString action = UserText::Get("strFileRebuildIndex").arg(m_layout.label);
    const bool rebuilt =
        Run(action, QStringLiteral("PRAGMA writable_schema = ON")) && InTransaction(action, [&] {
            if (!Run(action,
                     QStringLiteral(
                         "DELETE FROM sqlite_schema WHERE tbl_name = ? OR tbl_name LIKE ? ESCAPE '\\'"),
                     {m_layout.index, m_layout.index + QStringLiteral("\\_%")}) ||
                !Run(action, QStringLiteral("PRAGMA writable_schema = RESET")))
                return false;
            for (const QString& statement : m_layout.schema)
                if (!Run(action, statement))
                    return false;
            return Stamp(action) && m_layout.refillIndex(*this);
        });
    if (!rebuilt) {
        const QString error = m_error;
        const int code = m_lastCode;
        Run(action, QStringLiteral("PRAGMA writable_schema = OFF"));
        m_error = error;
        m_lastCode = code;
        return Classified();
    }
    if (!Run(action, QStringLiteral("VACUUM")))
        return Classified();
    // An earlier version's index differs by design: made again, it is no news to the user.
    if (m_madeVersion < m_layout.version)
        return Outcome::Ready;
    m_notice = UserText::Get("strFileIndexRebuilt").arg(m_layout.label, m_path, m_layout.items);
    return Outcome::Ready;
}

SqliteFile::Outcome SqliteFile::Salvage() {
    const QList<Remains> remains = ReadWhatRemains();
    KeepAsItIs();
    Disconnect();
    const std::optional<QString> aside = MoveAside();
    if (!aside || Connect() != Outcome::Ready)
        return Outcome::Failed;
    const std::optional<int> copied = CopyIn(remains, *aside);
    if (!copied)
        return Outcome::Failed;
    if (*copied == 0)
        m_notice = UserText::Get("strFileStartedAnew").arg(m_layout.label, *aside);
    else
        m_notice = UserText::Get(*copied == 1 ? "strFileCopiedOne" : "strFileCopied")
                       .arg(m_layout.label, *aside, QString::number(*copied),
                            *copied == 1 ? m_layout.item : m_layout.items);
    return Outcome::Ready;
}

// Each table is read from its first row on and from its last row back, each time up to the
// first damaged page: what lies between two damaged pages is lost. A column the file lost is
// read as NULL; the row id stands in for an id that lost its type.
QList<SqliteFile::Remains> SqliteFile::ReadWhatRemains() {
    // A schema that this SQLite cannot parse hides every table; with this it reads past it.
    Run(Opening(), QStringLiteral("PRAGMA writable_schema = ON"));
    QList<Remains> found;
    for (const QString& table : m_layout.tables) {
        QStringList present;
        if (std::optional<QSqlQuery> info =
                Run(Opening(), QStringLiteral("PRAGMA table_info(%1)").arg(Quoted(table))))
            while (info->next())
                present << info->value(1).toString();
        if (present.isEmpty())
            continue;
        QStringList select{QStringLiteral("rowid")};
        for (const Column& column : Expected().columns.value(table)) {
            const QString name = Quoted(column.name);
            if (!present.contains(column.name))
                select << (column.isRowid ? QStringLiteral("rowid") : QStringLiteral("NULL"));
            else
                select << (column.isRowid ? QStringLiteral("coalesce(%1, rowid)").arg(name) : name);
        }
        Remains remains{table, {}};
        const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                .arg(select.join(QStringLiteral(", ")), Quoted(table));
        ReadRows(remains, sql, false);
        ReadRows(remains, sql + QStringLiteral(" DESC"), true);
        found << remains;
    }
    return found;
}

void SqliteFile::ReadRows(Remains& remains, const QString& select, bool newestFirst) {
    std::optional<QSqlQuery> query = Run(Opening(), select);
    if (!query)
        return;
    const qint64 lastRead = remains.rows.isEmpty() ? std::numeric_limits<qint64>::min()
                                                   : remains.rows.last().first().toLongLong();
    QList<QVariantList> newest;
    const int columns = query->record().count();
    while (query->next()) {
        if (newestFirst && query->value(0).toLongLong() <= lastRead)
            break;
        QVariantList row;
        for (int n = 0; n < columns; ++n)
            row << query->value(n);
        if (newestFirst)
            newest.prepend(row);
        else
            remains.rows.append(row);
    }
    remains.rows += newest;
}

// Rows in their old order, so that of two with the same key the newer is kept; a row that breaks
// a rule of the table is left out. Gives how many rows the new file holds.
std::optional<int> SqliteFile::CopyIn(const QList<Remains>& remains, const QString& aside) {
    const QString action = UserText::Get("strFileCopying").arg(aside, m_layout.label);
    int held = 0;
    const bool copied = InTransaction(action, [&] {
        for (const Remains& table : remains) {
            const QList<Column>& columns = Expected().columns.value(table.table);
            QStringList names;
            for (const Column& column : columns)
                names << Quoted(column.name);
            const QString insert =
                QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                    .arg(Quoted(table.table), names.join(QStringLiteral(", ")),
                         QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
            for (const QVariantList& row : table.rows) {
                QVariantList values;
                for (int n = 0; n < columns.size(); ++n)
                    values << (row.at(n + 1).isNull() ? Blank(columns.at(n).type) : row.at(n + 1));
                if (!Run(action, insert, values) && (m_lastCode & 0xff) != SQLITE_CONSTRAINT)
                    return false;
            }
            std::optional<QSqlQuery> count =
                Run(action, QStringLiteral("SELECT COUNT(*) FROM %1").arg(Quoted(table.table)));
            if (!count || !count->next())
                return false;
            held += count->value(0).toInt();
        }
        return !m_layout.refillIndex || m_layout.refillIndex(*this);
    });
    return copied ? std::optional<int>(held) : std::nullopt;
}

void SqliteFile::KeepAsItIs() {
    if (sqlite3* const connection = Handle())
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

std::optional<QString> SqliteFile::MoveAside() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = m_path + QStringLiteral(".damaged-") + stamp;
    QString aside = base;
    for (int n = 2; AnyExists(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    // The journals first: a write-ahead log left beside a new file would be replayed into it.
    QStringList suffixes;
    for (const char* suffix : JournalSuffixes)
        suffixes << QLatin1String(suffix);
    suffixes << QString();
    for (const QString& suffix : suffixes) {
        const QByteArray from = QFile::encodeName(m_path + suffix);
        if (!QFileInfo::exists(m_path + suffix))
            continue;
        if (std::rename(from.constData(), QFile::encodeName(aside + suffix).constData()) != 0) {
            Fail(UserText::Get("strFileNotMovedAside").arg(m_layout.label, m_path, qt_error_string(errno)));
            return std::nullopt;
        }
    }
    if (!PrepareFolder())
        return std::nullopt;
    return aside;
}
