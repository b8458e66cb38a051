/*
 * Holds a SQLite write lock from a separate sqlite3 process, whose open transaction lasts until
 * Release or the destructor ends it.
 */
#include "support/ForeignWriteLock.h"

#include <QDeadlineTimer>

ForeignWriteLock::ForeignWriteLock(const QString& path) {
    m_shell.setProcessChannelMode(QProcess::MergedChannels);
    m_shell.start(QStringLiteral("sqlite3"), {path});
    if (!m_shell.waitForStarted(5000))
        return;
    // IMMEDIATE takes the write lock at once instead of at the first write; the printed word shows
    // that the shell got past it.
    m_shell.write("BEGIN IMMEDIATE;\n.print held\n");
    QDeadlineTimer deadline(5000);
    QByteArray output;
    // Output is gathered because the word may arrive in pieces.
    while (!output.contains("held") && !deadline.hasExpired() && m_shell.state() == QProcess::Running) {
        m_shell.waitForReadyRead(100);
        output += m_shell.readAll();
    }
    // The shell says "Error: …" instead when the lock was not to be had.
    m_held = output.contains("held") && !output.contains("Error");
}

ForeignWriteLock::~ForeignWriteLock() {
    Release();
}

void ForeignWriteLock::Release() {
    // Makes a second call harmless, as when the destructor follows an explicit Release.
    if (m_shell.state() == QProcess::NotRunning)
        return;
    m_shell.write("COMMIT;\n.quit\n");
    m_shell.closeWriteChannel();
    if (!m_shell.waitForFinished(10000))
        m_shell.kill();
    m_shell.waitForFinished(1000);
    m_held = false;
}
