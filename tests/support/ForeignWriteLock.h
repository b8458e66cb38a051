#pragma once

#include <QProcess>
#include <QString>

// Another program holding the write lock of an SQLite file, as a backup tool or a second
// program would: the sqlite3 shell inside a transaction begun with BEGIN IMMEDIATE.
class ForeignWriteLock {
public:
    // Returns once the shell holds the lock, or has failed to take it within a few seconds.
    explicit ForeignWriteLock(const QString& path);
    ~ForeignWriteLock();
    ForeignWriteLock(const ForeignWriteLock&) = delete;
    ForeignWriteLock& operator=(const ForeignWriteLock&) = delete;

    bool isHeld() const { return m_held; }
    // Ends the transaction and the shell; returns when the shell has ended.
    void Release();

private:
    QProcess m_shell;
    bool m_held = false;
};
