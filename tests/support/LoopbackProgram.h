#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What the runners of real servers (dictd, tinyproxy) share: the server program as a child of
// the test, on a port of 127.0.0.1 borrowed for it, that ends with the object and with the test
// program even when that aborts.
class LoopbackProgram {
public:
    LoopbackProgram() = default;
    ~LoopbackProgram() { stop(); }
    LoopbackProgram(const LoopbackProgram&) = delete;
    LoopbackProgram& operator=(const LoopbackProgram&) = delete;

    // Borrows a free port for the next start (it may be taken again before the server binds it).
    quint16 borrowPort();
    quint16 port() const { return m_port; }

    // Starts the program; false with the reason in `error` when it does not start. With a log
    // file, what it writes goes there: a server that logs each request would stop once a pipe
    // that nobody reads during a test is full.
    bool start(const QString& program, const QStringList& arguments, QString& error,
               const QString& logFile = {});
    // Tries to connect every 100 ms, at most `attempts` times while the program runs.
    bool waitUntilListening(int attempts);
    // What the program wrote so far, its errors with it.
    QString output();
    void stop();

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_logFile;
};
