/*
 * Opens an SQLite file, sets it up and runs statements on it, replacing the file once if it proves
 * damaged. Open goes through PrepareFolder, Connect and Setup; the Outcome they hand back decides
 * between success, MoveAside with a second try, and giving up. Statements pass through Run, which
 * records the message in m_error and SQLite's code in m_lastCode when they fail, and Classified
 * reads that code to tell damage from other failures. A later success clears neither, so callers
 * go by the return value and read the error only after a failure.
 */
#include "history/SqliteFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// SQLite's primary result codes for a file that is not, or no longer, a database.
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADatabase = 26;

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

} // namespace

SqliteFile::SqliteFile(QString path, QString label, QStringList schema, Sync sync)
    : m_path(std::move(path)), m_label(std::move(label)), m_schema(std::move(schema)), m_sync(sync),
      m_connection(NextConnectionName()) {}

SqliteFile::~SqliteFile() {
    Disconnect();
}

// May be called again on an open object: it starts from a closed connection and empty messages.
// Damage is dealt with once; if the fresh file also reports damage, the outcome is not Ready and
// Open fails.
bool SqliteFile::Open() {
    Disconnect();
    m_error.clear();
    m_notice.clear();
    if (!PrepareFolder())
        return false;
    Outcome outcome = Connect();
    if (outcome == Outcome::Damaged) {
        Disconnect();
        if (!MoveAside())
            return false;
        outcome = Connect();
    }
    if (outcome == Outcome::Ready)
        return true;
    Disconnect();
    return false;
}

bool SqliteFile::PrepareFolder() {
    const QString folder = QFileInfo(m_path).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    std::error_code code;
    // An existing folder is no error here, so the error code is tested and not the return value,
    // which is false in that case.
    std::filesystem::create_directories(std::filesystem::path(folderName.toStdString()), code);
    if (code)
        return Fail(QStringLiteral("The folder %1 for the %2 file cannot be created: %3.")
                        .arg(folder, m_label, QString::fromLocal8Bit(code.message())));
    // Write access to the folder matters as well as to the file, because SQLite creates its
    // journals there.
    if (::access(folderName.constData(), W_OK | X_OK) != 0)
        return Fail(QStringLiteral("The folder %1 for the %2 file may not be written: %3.")
                        .arg(folder, m_label, qt_error_string(errno)));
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
        Fail(QStringLiteral("The %1 file cannot be opened: Qt's SQLite driver is missing (Debian package "
                            "libqt6sql6-sqlite).")
                 .arg(m_label));
        return Outcome::Failed;
    }
    m_db.setDatabaseName(m_path);
    // Connect options take effect when the connection opens, so they have to be set before open().
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!m_db.open()) {
        Fail(Describe(QStringLiteral("Opening the %1 file").arg(m_label), m_db.lastError()));
        return Outcome::Failed;
    }
    return Setup();
}

SqliteFile::Outcome SqliteFile::Setup() {
    const QString opening = QStringLiteral("Opening the %1 file").arg(m_label);
    for (const QString& pragma : {QStringLiteral("PRAGMA journal_mode = WAL"),
                                  m_sync == Sync::Full ? QStringLiteral("PRAGMA synchronous = FULL")
                                                       : QStringLiteral("PRAGMA synchronous = NORMAL"),
                                  QStringLiteral("PRAGMA secure_delete = ON")}) {
        if (const Outcome outcome = Check(opening, pragma); outcome != Outcome::Ready)
            return outcome;
    }
    if (const Outcome outcome = Check(opening, QStringLiteral("PRAGMA quick_check"), QStringLiteral("ok"));
        outcome != Outcome::Ready)
        return outcome;
    const bool created = InTransaction(opening, [this, &opening] {
        for (const QString& statement : m_schema)
            if (!Run(opening, statement))
                return false;
        return true;
    });
    return created ? Outcome::Ready : Classified();
}

// With no expected text it is enough that the statement runs. quick_check succeeds as a statement
// even when it finds faults and lists them as rows, so its first row has to be compared with "ok",
// and the damage is returned directly because no error code tells of it.
SqliteFile::Outcome SqliteFile::Check(const QString& action, const QString& sql, const QString& expected) {
    std::optional<QSqlQuery> query = Run(action, sql);
    if (!query)
        return Classified();
    if (expected.isEmpty() || (query->next() && query->value(0).toString() == expected))
        return Outcome::Ready;
    Fail(QStringLiteral("The %1 file %2 is damaged.").arg(m_label, m_path));
    return Outcome::Damaged;
}

SqliteFile::Outcome SqliteFile::Classified() const {
    return m_lastCode == SqliteCorrupt || m_lastCode == SqliteNotADatabase ? Outcome::Damaged
                                                                           : Outcome::Failed;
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

bool SqliteFile::MoveAside() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = m_path + QStringLiteral(".damaged-") + stamp;
    QString aside = base;
    // A second file moved within the same second gets "-2" after the time stamp, the next one
    // "-3".
    for (int n = 2; AnyExists(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    // The journals first: a write-ahead log left beside a new file would be replayed into it.
    QStringList suffixes;
    for (const char* suffix : JournalSuffixes)
        suffixes << QLatin1String(suffix);
    // The empty suffix stands for the database itself, which therefore moves last.
    suffixes << QString();
    for (const QString& suffix : suffixes) {
        const QByteArray from = QFile::encodeName(m_path + suffix);
        if (!QFileInfo::exists(m_path + suffix))
            continue;
        if (std::rename(from.constData(), QFile::encodeName(aside + suffix).constData()) != 0)
            return Fail(QStringLiteral("The %1 file %2 is damaged and cannot be moved aside: %3.")
                            .arg(m_label, m_path, qt_error_string(errno)));
    }
    m_notice = QStringLiteral("The %1 file was damaged; it has been moved to %2 and a new one was started.")
                   .arg(m_label, aside);
    // Creates the new file with owner-only permissions before SQLite would create it with its
    // default ones.
    return PrepareFolder();
}

std::optional<QSqlQuery> SqliteFile::Run(const QString& action, const QString& sql,
                                         const QVariantList& values) {
    if (!m_db.isOpen()) {
        // Clears the code of an earlier failure, so that a closed connection is not classified as
        // a damaged file.
        m_lastCode = 0;
        Fail(QStringLiteral("%1 failed: the %2 file %3 is not open.").arg(action, m_label, m_path));
        return std::nullopt;
    }
    QSqlQuery query(m_db);
    // Rows can be read once, from first to last; in return Qt need not cache them.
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
    return QStringLiteral("%1 failed: %2 (%3).").arg(action, reason, m_path);
}

// SQLite calls a full disk or a file size limit reached only "disk I/O error"; the system's own
// words say what to do about it.
QString SqliteFile::SystemReason(int code) const {
    // The low byte of an extended code is its primary code: 266 gives 10, which is SQLITE_IOERR.
    const int primary = code & 0xff;
    if (primary != SQLITE_IOERR && primary != SQLITE_FULL && primary != SQLITE_CANTOPEN)
        return {};
    const QVariant handle = m_db.driver() ? m_db.driver()->handle() : QVariant();
    // The driver hands out its handle as an untyped variant, so the type name is checked before
    // the cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return {};
    sqlite3* const connection = *static_cast<sqlite3* const*>(handle.constData());
    const int systemCode = connection ? sqlite3_system_errno(connection) : 0;
    return systemCode != 0 ? qt_error_string(systemCode) : QString();
}
