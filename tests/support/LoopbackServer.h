#pragma once

#include <poll.h>

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// What the TCP stand-ins share: a socket listening on 127.0.0.1 (ephemeral port), served from a
// thread of its own because the client under test blocks the calling thread. It accepts one
// connection after another, hands each to the stand-in's own protocol, closes it after, and keeps
// what the protocol records. A stand-in holds it as its last member, so that it stops before the
// rest ends, and calls start() at the end of its constructor; a destructor that ends anything
// the protocol uses calls stop() first.
class LoopbackServer {
public:
    using Serve = std::function<void(int connection)>;

    // Throws, naming `who`, when it cannot listen.
    LoopbackServer(const char* who, Serve serve);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    quint16 port() const { return m_port; }
    void start();
    // Returns when the connection being served is given up and the thread has ended.
    void stop();

    // For the protocol, on the serving thread. True when fd can be read; false once the server
    // is stopping, or after timeoutMs.
    bool waitReadable(int fd, int timeoutMs = -1) const;
    // Waits timeoutMs; false when the server stops meanwhile or `fd` (when given) has one of
    // `events` (by default: turns readable).
    bool pause(int timeoutMs, int fd = -1, short events = POLLIN) const;
    void record(const QByteArray& bytes);
    static bool sendAll(int fd, const char* data, qsizetype size);

    // From any thread.
    QList<QByteArray> recorded() const;
    bool waitForRecorded(int count, int timeoutMs) const;
    int connections() const; // accepted so far
    // True once `count` connections have ended.
    bool waitForEnded(int count, int timeoutMs) const;
    // True once no connection is open.
    bool waitForNoConnection(int timeoutMs) const;

private:
    void run();

    Serve m_serve;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QList<QByteArray> m_recorded;
    int m_connections = 0;
    int m_ended = 0;
    std::thread m_thread;
};
