#pragma once

#include "support/AnswerQueue.h"
#include "support/LoopbackServer.h"

#include <QByteArray>
#include <QString>

#include <mutex>

// A scripted dictionary server on a LoopbackServer. A connection gets the greeting, then the next queued
// reply for each command line it sends; once the replies run out the server stays silent but
// keeps reading, until the client closes. QUIT is answered as dictd does, with 221 and a close.
// Every byte received is recorded as it came.
class StandInDictServer {
public:
    static constexpr char DefaultGreeting[] = "220 stand-in dictd <auth> <1.2@stand-in>\r\n";

    StandInDictServer();
    StandInDictServer(const StandInDictServer&) = delete;
    StandInDictServer& operator=(const StandInDictServer&) = delete;

    quint16 port() const { return m_server.port(); }
    QString url() const; // dict://127.0.0.1:port

    // Sent on connecting: at once, or one byte every intervalMs. Empty: nothing (a silent server).
    void setGreeting(const QByteArray& bytes, int intervalMs = 0);
    // Sends these bytes on connecting, then closes, as a server that turns clients away.
    void setGreetingAndClose(const QByteArray& bytes);
    void addReply(const QByteArray& bytes);
    // Sends the bytes, then closes the connection.
    void addReplyAndClose(const QByteArray& bytes);
    // "250 ok" to CLIENT, as every lookup begins.
    void addClientReply() { addReply("250 ok\r\n"); }

    QByteArray received() const;
    int connections() const;
    // True once `count` connections have ended.
    bool waitForEnded(int count, int timeoutMs) const;

private:
    struct Reply {
        QByteArray bytes;
        bool close = false;
    };

    void serve(int connection);
    bool greet(int connection) const;
    bool answerLines(int connection, QByteArray& pending);

    mutable std::mutex m_mutex; // guards the greeting
    QByteArray m_greeting = DefaultGreeting;
    int m_greetingInterval = 0;
    bool m_closeAfterGreeting = false;
    AnswerQueue<Reply> m_replies;
    LoopbackServer m_server{"the stand-in dictionary server", [this](int connection) { serve(connection); }};
};
