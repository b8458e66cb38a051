#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

// One connection to an SQLite file that more than one program may write at once (the window and
// the command line): write-ahead logging, a busy time-out instead of a lock error, and write
// transactions that take the write lock when they begin. Opening creates the folder and the
// file (readable by its owner only); a damaged file is moved aside under a name that says so,
// with its journal files, and a new one is started. Every failure leaves a message in error().
// A connection belongs to the thread that opened it.
class SqliteFile {
public:
    static constexpr int BusyTimeoutMs = 5000;

    // When a commit is on disk. Either way a crash or kill of the program loses no commit and a
    // power cut never damages the file; Normal may lose the last commits to a power cut, Full
    // waits for the disk at every commit.
    enum class Sync { Normal, Full };

    // `label` names the file in messages ("history" gives "The history file …"); `schema` holds
    // the statements that create what is missing, run in one transaction at every opening.
    SqliteFile(QString path, QString label, QStringList schema, Sync sync);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool Open();
    bool isOpen() const { return m_db.isOpen(); }
    const QString& path() const { return m_path; }
    const QString& error() const { return m_error; }
    // Set by Open when it moved a damaged file aside: to be told to the user once.
    const QString& notice() const { return m_notice; }

    // Prepares and runs `sql` with `values` bound in order. `action` opens the message of a
    // failure ("Storing the translation in the history").
    std::optional<QSqlQuery> Run(const QString& action, const QString& sql, const QVariantList& values = {});
    // Runs `work` between BEGIN IMMEDIATE and COMMIT; rolls back when it returns false.
    bool InTransaction(const QString& action, const std::function<bool()>& work);

private:
    enum class Outcome { Ready, Damaged, Failed };

    bool PrepareFolder();
    Outcome Connect();
    Outcome Setup();
    Outcome Check(const QString& action, const QString& sql, const QString& expected = {});
    // Whether the last failure says the file is damaged.
    Outcome Classified() const;
    void Disconnect();
    bool MoveAside();
    bool Fail(const QString& message);
    QString Describe(const QString& action, const QSqlError& error) const;
    QString SystemReason(int code) const;

    QString m_path;
    QString m_label;
    QStringList m_schema;
    Sync m_sync;
    QString m_connection;
    QSqlDatabase m_db;
    QString m_error;
    int m_lastCode = 0; // SQLite's result code of the last failure
    QString m_notice;
};
