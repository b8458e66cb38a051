/*
 * Plays a scripted dictionary dialogue on the connections of m_server. serve() sends the greeting,
 * then collects the bytes read and lets answerLines() cut them into commands and answer them. The
 * queue of replies is shared by all connections, so a reply goes to whichever connection asks
 * next. The greeting and its timing are guarded by m_mutex.
 */
#include "support/StandInDictServer.h"

#include <sys/socket.h>

StandInDictServer::StandInDictServer() {
    m_server.start();
}

QString StandInDictServer::url() const {
    return QStringLiteral("dict://127.0.0.1:%1").arg(port());
}

void StandInDictServer::setGreeting(const QByteArray& bytes, int intervalMs) {
    std::lock_guard lock(m_mutex);
    m_greeting = bytes;
    m_greetingInterval = intervalMs;
    m_closeAfterGreeting = false;
}

void StandInDictServer::setGreetingAndClose(const QByteArray& bytes) {
    std::lock_guard lock(m_mutex);
    m_greeting = bytes;
    // The interval has to be 0 here, because greet() looks at the close flag only on the path that
    // sends everything at once.
    m_greetingInterval = 0;
    m_closeAfterGreeting = true;
}

void StandInDictServer::addReply(const QByteArray& bytes) {
    m_replies.add({bytes, false});
}

void StandInDictServer::addReplyAndClose(const QByteArray& bytes) {
    m_replies.add({bytes, true});
}

QByteArray StandInDictServer::received() const {
    return m_server.recorded().join();
}

int StandInDictServer::connections() const {
    return m_server.connections();
}

bool StandInDictServer::waitForEnded(int count, int timeoutMs) const {
    return m_server.waitForEnded(count, timeoutMs);
}

// False when the connection is to end after it.
bool StandInDictServer::greet(int connection) const {
    QByteArray greeting;
    int interval;
    bool close;
    {
        // Copies the settings so that the lock is not held while sending: 20 bytes at 100 ms take
        // 2 s, and a setter would wait that long.
        std::lock_guard lock(m_mutex);
        greeting = m_greeting;
        interval = m_greetingInterval;
        close = m_closeAfterGreeting;
    }
    if (interval == 0)
        return LoopbackServer::sendAll(connection, greeting.constData(), greeting.size()) && !close;
    for (const char byte : greeting) {
        // Sleeps after each byte, unless the client closes or the server goes; commands that the
        // client sends meanwhile wait to be read.
        if (!LoopbackServer::sendAll(connection, &byte, 1) ||
            !m_server.pause(interval, connection, POLLRDHUP))
            return false;
    }
    return true;
}

// Answers each whole line in pending with the next reply; false once a reply closed.
bool StandInDictServer::answerLines(int connection, QByteArray& pending) {
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        // QUIT takes nothing from the queue. trimmed() removes the "\r", but the case must match:
        // "quit" uses up a queued reply.
        const bool quit = pending.left(end).trimmed() == "QUIT";
        pending.remove(0, end + 1);
        const std::optional<Reply> reply = quit ? Reply{"221 bye\r\n", true} : m_replies.next();
        // With no reply left the line is dropped unanswered, and the loop goes on, so that a later
        // QUIT still gets its answer.
        if (!reply)
            continue;
        LoopbackServer::sendAll(connection, reply->bytes.constData(), reply->bytes.size());
        if (reply->close)
            return false;
    }
    return true;
}

void StandInDictServer::serve(int connection) {
    if (!greet(connection))
        return;
    // Keeps a partial line between reads: "DEF" and then "INE\r\n" make one command. Several lines
    // in one read are answered in turn.
    QByteArray pending;
    char chunk[4096];
    while (m_server.waitReadable(connection)) {
        const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
        if (n <= 0)
            return;
        // Recorded before any answer goes out, so a client that has its reply can count on its
        // command being in received().
        m_server.record(QByteArray(chunk, n));
        pending.append(chunk, n);
        if (!answerLines(connection, pending))
            return;
    }
}
