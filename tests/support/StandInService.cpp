#include "support/StandInService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

bool sendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

qsizetype contentLength(const QByteArray& header) {
    for (const QByteArray& line : header.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

StandInService::StandInService() {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, 16) != 0 || ::pipe(m_wake) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the stand-in service could not listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&StandInService::run, this);
}

StandInService::~StandInService() {
    const char stop = 1;
    (void)::write(m_wake[1], &stop, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

quint16 StandInService::port() const {
    return m_port;
}

QUrl StandInService::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void StandInService::enqueue(Answer answer) {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(answer));
}

void StandInService::enqueueRaw(const QByteArray& rawAnswerBytes) {
    enqueue({Kind::Raw, rawAnswerBytes});
}

void StandInService::enqueueDrip(const QByteArray& rawAnswerBytes, int intervalMs) {
    enqueue({Kind::Drip, rawAnswerBytes, intervalMs});
}

void StandInService::enqueueReset() {
    enqueue({Kind::Reset, {}});
}

void StandInService::enqueueLargeBody(qint64 bodySize, bool announceLength) {
    const QByteArray length =
        announceLength ? "Content-Length: " + QByteArray::number(bodySize) + "\r\n" : "";
    enqueue({Kind::Large, "HTTP/1.1 200 OK\r\n" + length + "Connection: close\r\n\r\n", bodySize});
}

void StandInService::enqueueEndless(const QByteArray& start, const QByteArray& repeated, int intervalMs) {
    enqueue({Kind::Endless, start, intervalMs, repeated});
}

void StandInService::enqueueTranslation(const QString& transText) {
    enqueueRaw(translationAnswer(transText));
}

void StandInService::enqueueCloseAtOnce() {
    enqueue({Kind::CloseAtOnce, {}});
}

void StandInService::enqueueStall() {
    enqueue({Kind::Stall, {}});
}

QList<QByteArray> StandInService::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool StandInService::waitForRequests(int count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_received.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return m_requests.size() >= count; });
}

bool StandInService::waitForNoConnection(int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_received.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_connectionOpen; });
}

QByteArray StandInService::translationAnswer(const QString& transText) {
    const QJsonObject sentence{{QStringLiteral("trans"), transText}};
    const QJsonObject answer{{QStringLiteral("sentences"), QJsonArray{sentence}}};
    const QByteArray body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// True when fd can be read; false once the service is being destroyed.
bool StandInService::waitReadable(int fd) const {
    pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {fd, POLLIN, 0}};
    const int count = fd < 0 ? 1 : 2;
    while (::poll(fds, nfds_t(count), -1) < 0) {
    }
    return !(fds[0].revents & POLLIN) && count == 2;
}

void StandInService::run() {
    while (waitReadable(m_listener)) {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        {
            std::lock_guard lock(m_mutex);
            m_connectionOpen = true;
        }
        serve(connection);
        {
            std::lock_guard lock(m_mutex);
            m_connectionOpen = false;
        }
        m_received.notify_all();
    }
}

bool StandInService::readRequest(int connection, QByteArray& request) const {
    qsizetype wanted = -1;
    char chunk[65536];
    while (wanted < 0 || request.size() < wanted) {
        if (!waitReadable(connection))
            return false;
        const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
        if (n <= 0)
            return !request.isEmpty();
        request.append(chunk, n);
        const qsizetype headerEnd = request.indexOf("\r\n\r\n");
        if (wanted < 0 && headerEnd >= 0)
            wanted = headerEnd + 4 + contentLength(request.left(headerEnd));
    }
    return true;
}

StandInService::Answer StandInService::nextAnswer() {
    std::lock_guard lock(m_mutex);
    if (m_queue.empty())
        return {Kind::Raw, translationAnswer(QStringLiteral("OK"))};
    Answer answer = m_queue.front();
    m_queue.pop_front();
    return answer;
}

void StandInService::serve(int connection) {
    QByteArray request;
    if (readRequest(connection, request)) {
        {
            std::lock_guard lock(m_mutex);
            m_requests.append(request);
        }
        m_received.notify_all();
        const Answer next = nextAnswer();
        answer(connection, next);
        if (next.kind == Kind::Reset) {
            ::close(connection);
            return;
        }
    }
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
}

void StandInService::answer(int connection, const Answer& answer) const {
    switch (answer.kind) {
    case Kind::Raw:
        sendAll(connection, answer.bytes);
        break;
    case Kind::Stall: {
        // Until the client closes (readable with nothing to read) or the service ends.
        char byte;
        while (waitReadable(connection) && ::recv(connection, &byte, 1, 0) > 0) {
        }
        break;
    }
    case Kind::Drip:
        drip(connection, answer.bytes, answer.number);
        break;
    case Kind::Reset: {
        const linger abort{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        break;
    }
    case Kind::Large:
        sendLarge(connection, answer.bytes, answer.number);
        break;
    case Kind::Endless:
        sendEndless(connection, answer);
        break;
    case Kind::CloseAtOnce:
        break;
    }
}

void StandInService::drip(int connection, const QByteArray& bytes, qint64 intervalMs) const {
    const qsizetype bodyStart = bytes.indexOf("\r\n\r\n") + 4;
    sendAll(connection, bytes.left(bodyStart));
    pollfd wake{m_wake[0], POLLIN, 0};
    for (qsizetype i = bodyStart; i < bytes.size(); ++i) {
        if (::poll(&wake, 1, int(intervalMs)) != 0)
            return;
        if (::send(connection, bytes.constData() + i, 1, MSG_NOSIGNAL) != 1)
            return;
    }
}

void StandInService::sendLarge(int connection, const QByteArray& header, qint64 bodySize) const {
    sendAll(connection, header);
    const QByteArray chunk(1 << 16, 'x');
    for (qint64 left = bodySize; left > 0; left -= chunk.size()) {
        const QByteArray part = left < chunk.size() ? chunk.left(left) : chunk;
        if (!sendAll(connection, part))
            return;
    }
}

void StandInService::sendEndless(int connection, const Answer& answer) const {
    if (!sendAll(connection, answer.bytes))
        return;
    // Without an interval the piece is sent many at a time, so that the client is kept busy.
    const QByteArray piece = answer.number > 0
                                 ? answer.repeated
                                 : answer.repeated.repeated(qMax(1, 65536 / int(answer.repeated.size())));
    const auto stopAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pollfd wake{m_wake[0], POLLIN, 0};
    for (qint64 sent = 0; sent < (qint64(128) << 20) && std::chrono::steady_clock::now() < stopAt;
         sent += piece.size()) {
        if (::poll(&wake, 1, int(answer.number)) != 0 || !sendAll(connection, piece))
            return;
    }
}
