#pragma once

#include "history/HistoryEntry.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

Q_DECLARE_METATYPE(HistoryEntry)

// Helpers of the history tests: entries, files, and a second program at work on the same file.
namespace HistoryFixture {

inline HistoryEntry Entry(const QString& source, const QString& result, int direction = 0,
                          const QString& service = {}) {
    return {0, source, result, direction, service, {}};
}

inline QStringList Sources(const QList<HistoryEntry>& entries) {
    QStringList sources;
    for (const HistoryEntry& entry : entries)
        sources << entry.source;
    return sources;
}

inline QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline bool Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// SQLite's own verdict on the whole file, through a connection of its own.
inline QString IntegrityCheck(const QString& path) {
    const QString name = QStringLiteral("integrity check");
    QString verdict;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            return QStringLiteral("cannot open: ") + path;
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA integrity_check")))
            verdict = QStringLiteral("cannot check");
        while (query.next())
            verdict += query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(name);
    return verdict;
}

// This test program again, doing the work that `arguments` name (see the test's main); with a
// `prefix` (setpriv …) it runs under that command.
inline void StartChild(QProcess& child, const QStringList& arguments, QStringList prefix = {}) {
    QStringList command = prefix << QCoreApplication::applicationFilePath() << QStringLiteral("--child")
                                 << arguments;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(command.takeFirst(), command);
}

} // namespace HistoryFixture
