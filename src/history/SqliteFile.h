#pragma once

#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

struct sqlite3;

// One connection to an SQLite file that more than one program may write at once (the window and
// the command line): write-ahead logging, a busy time-out instead of a lock error, and write
// transactions that take the write lock when they begin. Opening creates the folder and the
// file (readable by its owner only) and stamps it with this program's id and the version of its
// layout. It looks at a file before it writes to it: a file of a newer version or of another
// program is left untouched and not opened; a damaged index is rebuilt from the tables it is
// made from; a file whose tables cannot be read whole is moved aside as it is, with its journal
// files, and what could be read of it is copied into a new one. Every failure leaves a message
// in error(). A connection belongs to the thread that opened it.
class SqliteFile {
public:
    static constexpr int BusyTimeoutMs = 5000;
    // "ZRNV" in every file this program makes (SQLite's application_id).
    static constexpr qint32 ApplicationId = 0x5A524E56;

    // When a commit is on disk. Either way a crash or kill of the program loses no commit and a
    // power cut never damages the file; Normal may lose the last commits to a power cut, Full
    // waits for the disk at every commit.
    enum class Sync { Normal, Full };

    // What a file holds, and the words its messages use.
    struct Layout {
        // Names the file in messages: "history" gives "The history file …".
        QString label;
        // Creates what is missing (CREATE … IF NOT EXISTS), in one transaction.
        QStringList schema;
        // The layout's version, stored as the file's user_version. A file without one (0) was
        // made before files were stamped, with this layout.
        int version = 1;
        // The tables that hold what the user keeps, and what one of their rows is to the user
        // ("entry", "entries").
        QStringList tables;
        QString item;
        QString items;
        // What the user goes without while the file cannot be used ("the history is off").
        QString off;
        // A virtual table made from those tables (with its shadow tables), or empty; after it
        // is made again empty, refillIndex fills it, inside the same transaction.
        QString index;
        std::function<bool(SqliteFile&)> refillIndex;
    };

    SqliteFile(QString path, Layout layout, Sync sync);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool Open();
    bool isOpen() const { return m_db.isOpen(); }
    const QString& path() const { return m_path; }
    const QString& error() const { return m_error; }
    // Set by Open when it rebuilt a damaged index or moved a damaged file aside: to be told to
    // the user once.
    const QString& notice() const { return m_notice; }

    // Prepares and runs `sql` with `values` bound in order. `action` opens the message of a
    // failure ("Storing the translation in the history").
    std::optional<QSqlQuery> Run(const QString& action, const QString& sql, const QVariantList& values = {});
    // Runs `work` between BEGIN IMMEDIATE and COMMIT; rolls back when it returns false.
    bool InTransaction(const QString& action, const std::function<bool()>& work);

private:
    // Ready: sound and stamped. Incomplete: new, unstamped or missing a table, made by the schema.
    enum class Outcome { Ready, Incomplete, IndexDamaged, Damaged, Failed };
    struct Column {
        QString name;
        QString type;
        bool isRowid = false; // INTEGER PRIMARY KEY: the row's id itself
    };
    // What this program's schema makes: every object's definition by name, the tables' columns.
    struct Reference {
        QMap<QString, QString> objects;
        QHash<QString, QList<Column>> columns;
    };
    // What could be read of one table of a damaged file, oldest row first.
    struct Remains {
        QString table;
        QList<QVariantList> rows; // one value for each of the table's columns
    };

    bool PrepareFolder();
    Outcome Connect();
    Outcome Setup();
    Outcome Check(const QString& action, const QString& sql, const QString& expected = {});
    // Whether the last failure says the file is damaged.
    Outcome Classified() const;
    void Disconnect();
    bool Fail(const QString& message);
    QString Describe(const QString& action, const QSqlError& error) const;
    QString SystemReason(int code) const;
    sqlite3* Handle() const;
    QString Opening() const;

    // Looking at the file before writing to it.
    Outcome Inspect();
    Outcome Refuse(const QString& message);
    bool HeaderIsSound() const;
    const Reference& Expected();
    Outcome CompareSchema();
    bool BelongsToIndex(const QString& table) const;
    bool TablesAreSound();
    Outcome SwitchToWal();
    Outcome CreateMissing();
    bool Stamp(const QString& action);
    Outcome RebuildIndex();

    // Keeping what a damaged file still holds.
    Outcome Salvage();
    QList<Remains> ReadWhatRemains();
    void ReadRows(Remains& remains, const QString& select, bool newestFirst);
    std::optional<int> CopyIn(const QList<Remains>& remains, const QString& aside);
    void KeepAsItIs();
    std::optional<QString> MoveAside();

    QString m_path;
    Layout m_layout;
    std::optional<Reference> m_reference;
    Sync m_sync;
    QString m_connection;
    QSqlDatabase m_db;
    QString m_error;
    int m_lastCode = 0;    // SQLite's result code of the last failure
    int m_madeVersion = 0; // the user_version the file had when opened
    QString m_notice;
};
