/*
 * One thread polls the listening socket together with a wake pipe and serves a single connection
 * at a time, so a second client waits in the backlog. stop() writes a byte that is never read from
 * the pipe, so each later poll sees it and a stopped server cannot be started again. The recorded
 * bytes and the two counters are shared with the test's threads under m_mutex; m_changed wakes
 * those who wait on them.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>

LoopbackServer::LoopbackServer(const char* who, Serve serve) : m_serve(std::move(serve)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 here, so bind picks a free one and getsockname writes it back into
    // address.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, 16) != 0 || ::pipe(m_wake) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run when a constructor throws, so the descriptors opened so far
        // are closed here; those still -1 are skipped.
        for (int fd : {m_listener, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
        throw std::runtime_error(std::string(who) + " could not listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer() {
    stop();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void LoopbackServer::start() {
    m_thread = std::thread(&LoopbackServer::run, this);
}

void LoopbackServer::stop() {
    // Not joinable means never started or already stopped, so a second call, such as the
    // destructor's, does nothing.
    if (!m_thread.joinable())
        return;
    const char stop = 1;
    (void)::write(m_wake[1], &stop, 1);
    m_thread.join();
}

bool LoopbackServer::waitReadable(int fd, int timeoutMs) const {
    pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {fd, POLLIN, 0}};
    int ready;
    // A signal can interrupt poll; the wait then begins again with the full timeout.
    while ((ready = ::poll(fds, 2, timeoutMs)) < 0) {
    }
    // The wake pipe wins: with data waiting on fd as well, a stopping server still gets false.
    return ready > 0 && !(fds[0].revents & POLLIN);
}

// poll() passes over a negative fd.
bool LoopbackServer::pause(int timeoutMs, int fd, short events) const {
    pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {fd, events, 0}};
    return ::poll(fds, 2, timeoutMs) == 0;
}

void LoopbackServer::record(const QByteArray& bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_recorded.append(bytes);
    }
    m_changed.notify_all();
}

bool LoopbackServer::sendAll(int fd, const char* data, qsizetype size) {
    qsizetype sent = 0;
    while (sent < size) {
        // send may take only part of the data, so the loop goes on from what was sent.
        const ssize_t n = ::send(fd, data + sent, size_t(size - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

QList<QByteArray> LoopbackServer::recorded() const {
    std::lock_guard lock(m_mutex);
    return m_recorded;
}

bool LoopbackServer::waitForRecorded(int count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    // The condition is tested before waiting, so a count already reached returns at once; false
    // means the time ran out.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_recorded.size() >= count; });
}

int LoopbackServer::connections() const {
    std::lock_guard lock(m_mutex);
    return m_connections;
}

bool LoopbackServer::waitForEnded(int count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_ended >= count; });
}

bool LoopbackServer::waitForNoConnection(int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    // This also holds before the first client has connected, as 0 == 0.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_ended == m_connections; });
}

void LoopbackServer::run() {
    // A client that goes away makes writes fail rather than end the test program; TLS writes
    // through write(2), which has no MSG_NOSIGNAL.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (waitReadable(m_listener)) {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        {
            std::lock_guard lock(m_mutex);
            ++m_connections;
        }
        // Called without the lock, because the protocol calls record(), which takes it.
        m_serve(connection);
        ::close(connection);
        {
            // Counted after the close, so whoever waitForEnded() wakes finds the socket closed.
            std::lock_guard lock(m_mutex);
            ++m_ended;
        }
        m_changed.notify_all();
    }
}
