#include "support/StandInDictServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

bool sendAll(int fd, const char* data, qsizetype size) {
    qsizetype sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd, data + sent, size_t(size - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

StandInDictServer::StandInDictServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, 16) != 0 || ::pipe(m_wake) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the stand-in dictionary server could not listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&StandInDictServer::run, this);
}

StandInDictServer::~StandInDictServer() {
    const char stop = 1;
    (void)::write(m_wake[1], &stop, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

QString StandInDictServer::url() const {
    return QStringLiteral("dict://127.0.0.1:%1").arg(m_port);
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
    m_greetingInterval = 0;
    m_closeAfterGreeting = true;
}

void StandInDictServer::addReply(const QByteArray& bytes) {
    std::lock_guard lock(m_mutex);
    m_replies.push_back({bytes, false});
}

void StandInDictServer::addReplyAndClose(const QByteArray& bytes) {
    std::lock_guard lock(m_mutex);
    m_replies.push_back({bytes, true});
}

QByteArray StandInDictServer::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

int StandInDictServer::connections() const {
    std::lock_guard lock(m_mutex);
    return m_connections;
}

bool StandInDictServer::waitForEnded(int count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_ended >= count; });
}

// True when fd can be read; false once the server is being destroyed, or after timeoutMs.
bool StandInDictServer::waitReadable(int fd, int timeoutMs) const {
    pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {fd, POLLIN, 0}};
    int ready;
    while ((ready = ::poll(fds, 2, timeoutMs)) < 0) {
    }
    return ready > 0 && !(fds[0].revents & POLLIN);
}

void StandInDictServer::run() {
    while (waitReadable(m_listener)) {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        {
            std::lock_guard lock(m_mutex);
            ++m_connections;
        }
        serve(connection);
        ::close(connection);
        {
            std::lock_guard lock(m_mutex);
            ++m_ended;
        }
        m_changed.notify_all();
    }
}

// False when the connection is to end after it.
bool StandInDictServer::greet(int connection) const {
    QByteArray greeting;
    int interval;
    bool close;
    {
        std::lock_guard lock(m_mutex);
        greeting = m_greeting;
        interval = m_greetingInterval;
        close = m_closeAfterGreeting;
    }
    if (interval == 0)
        return sendAll(connection, greeting.constData(), greeting.size()) && !close;
    for (const char byte : greeting) {
        if (!sendAll(connection, &byte, 1))
            return false;
        // Sleeps, unless the client closes or the server goes; commands that the client sends
        // meanwhile wait to be read.
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {connection, POLLRDHUP, 0}};
        if (::poll(fds, 2, interval) != 0)
            return false;
    }
    return true;
}

// Answers each whole line in pending with the next reply; false once a reply closed.
bool StandInDictServer::answerLines(int connection, QByteArray& pending) {
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const bool quit = pending.left(end).trimmed() == "QUIT";
        pending.remove(0, end + 1);
        Reply reply{"221 bye\r\n", true};
        if (!quit) {
            std::lock_guard lock(m_mutex);
            if (m_replies.empty())
                continue;
            reply = m_replies.front();
            m_replies.pop_front();
        }
        sendAll(connection, reply.bytes.constData(), reply.bytes.size());
        if (reply.close)
            return false;
    }
    return true;
}

void StandInDictServer::serve(int connection) {
    if (!greet(connection))
        return;
    QByteArray pending;
    char chunk[4096];
    while (waitReadable(connection)) {
        const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
        if (n <= 0)
            return;
        {
            std::lock_guard lock(m_mutex);
            m_received.append(chunk, n);
        }
        pending.append(chunk, n);
        if (!answerLines(connection, pending))
            return;
    }
}
