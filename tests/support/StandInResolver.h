#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A name server on a loopback address of its own (port 53), served from its own thread, that
// reads every query and answers none, until told to answer: then each name is 127.0.0.1 (an A
// record; no other record). The program reaches it through a resolv.conf that names it, put over
// /etc/resolv.conf in a private mount namespace (UseInPrivateMounts), as a network whose name
// server has gone away is for a program in life.
class StandInResolver {
public:
    StandInResolver();
    ~StandInResolver();
    StandInResolver(const StandInResolver&) = delete;
    StandInResolver& operator=(const StandInResolver&) = delete;

    // Empty when the server listens; otherwise why not.
    const QString& startError() const { return m_error; }
    void setAnswering(bool answering) { m_answering = answering; }
    int queries() const { return m_queries; }

    // From here on the calling thread, and the threads it starts after, resolve names through this
    // server, which they give up on after `timeoutSeconds` and try `attempts` times; the rest of
    // the machine is left alone. Call it before the program starts its threads. Empty on success,
    // otherwise why not.
    QString UseInPrivateMounts(int timeoutSeconds, int attempts) const;
    // The same with the name server at `address`, which need not be one of these (a loopback
    // address where none listens makes every name not found at once).
    static QString UseNameServerInPrivateMounts(const QString& address, int timeoutSeconds, int attempts);

private:
    void run();

    QString m_error;
    QString m_address;
    int m_socket = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_answering{false};
    std::atomic<int> m_queries{0};
    std::thread m_thread;
};
