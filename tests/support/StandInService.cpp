/*
 * Plays a scripted HTTP or HTTPS server that gives each connection one queued answer. The enqueue
 * methods fill m_answers; serve() takes the next entry, does the TLS handshake if there is a
 * context, reads and records one request and hands over to answer(). A Peer carries the socket
 * and, over TLS, its session, so the sending and reading helpers work alike for both. m_mutex
 * guards the server names, which are noted on each handshake.
 */
#include "support/StandInService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <stdexcept>

namespace {

// The first matching line counts, in any letter case. Without one the result is 0, so the request
// ends with its header.
qsizetype contentLength(const QByteArray& header) {
    for (const QByteArray& line : header.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    return 0;
}

// A socket and its TLS session, when it has one, behind one pair of calls.

template <class Peer> ssize_t sendSome(const Peer& peer, const char* data, std::size_t size) {
    // MSG_NOSIGNAL turns a send to a closed connection into an error instead of a SIGPIPE that
    // would end the program.
    if (!peer.ssl)
        return ::send(peer.fd, data, size, MSG_NOSIGNAL);
    std::size_t written = 0;
    return SSL_write_ex(peer.ssl, data, size, &written) == 1 ? ssize_t(written) : -1;
}

template <class Peer> ssize_t receive(const Peer& peer, char* data, std::size_t size) {
    if (!peer.ssl)
        return ::recv(peer.fd, data, size, 0);
    std::size_t read = 0;
    // A TLS session that was closed and one that failed both give 0; callers stop on anything not
    // above 0.
    return SSL_read_ex(peer.ssl, data, size, &read) == 1 ? ssize_t(read) : 0;
}

// Repeats after partial sends. Empty bytes count as sent.
template <class Peer> bool sendAll(const Peer& peer, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = sendSome(peer, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

StandInService::StandInService() {
    m_server.start();
}

StandInService::StandInService(const QString& certificateFile, const QString& keyFile) {
    m_tls = SSL_CTX_new(TLS_server_method());
    if (!m_tls || SSL_CTX_use_certificate_file(m_tls, qPrintable(certificateFile), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(m_tls, qPrintable(keyFile), SSL_FILETYPE_PEM) != 1) {
        // The destructor does not run when a constructor throws, so the context is freed here; a
        // null one is accepted.
        SSL_CTX_free(m_tls);
        throw std::runtime_error("the stand-in service could not load its certificate");
    }
    // Started only now, since connections make their sessions from m_tls.
    m_server.start();
}

StandInService::~StandInService() {
    // The server is stopped before the context goes, because serve() uses it for its connections.
    m_server.stop();
    SSL_CTX_free(m_tls);
}

quint16 StandInService::port() const {
    return m_server.port();
}

QUrl StandInService::url() const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(port()));
}

void StandInService::enqueueRaw(const QByteArray& rawAnswerBytes) {
    m_answers.add({Kind::Raw, rawAnswerBytes});
}

void StandInService::enqueueDrip(const QByteArray& rawAnswerBytes, int intervalMs) {
    m_answers.add({Kind::Drip, rawAnswerBytes, intervalMs});
}

void StandInService::enqueueReset() {
    m_answers.add({Kind::Reset, {}});
}

void StandInService::enqueueLargeBody(qint64 bodySize, bool announceLength) {
    // Without an announced length the client can tell the end of the body only by the close of the
    // connection.
    const QByteArray length =
        announceLength ? "Content-Length: " + QByteArray::number(bodySize) + "\r\n" : "";
    m_answers.add({Kind::Large, "HTTP/1.1 200 OK\r\n" + length + "Connection: close\r\n\r\n", bodySize});
}

void StandInService::enqueueEndless(const QByteArray& start, const QByteArray& repeated, int intervalMs) {
    m_answers.add({Kind::Endless, start, intervalMs, repeated});
}

void StandInService::enqueueHandshakeCut() {
    m_answers.add({Kind::HandshakeCut, {}});
}

void StandInService::enqueueTranslation(const QString& transText) {
    enqueueRaw(translationAnswer(transText));
}

void StandInService::enqueueCloseAtOnce() {
    m_answers.add({Kind::CloseAtOnce, {}});
}

void StandInService::enqueueStall(const QByteArray& first) {
    m_answers.add({Kind::Stall, first});
}

QList<QByteArray> StandInService::requests() const {
    return m_server.recorded();
}

QList<QString> StandInService::serverNames() const {
    std::lock_guard lock(m_mutex);
    return m_serverNames;
}

bool StandInService::waitForRequests(int count, int timeoutMs) const {
    return m_server.waitForRecorded(count, timeoutMs);
}

bool StandInService::waitForNoConnection(int timeoutMs) const {
    return m_server.waitForNoConnection(timeoutMs);
}

QByteArray StandInService::translationAnswer(const QString& transText) {
    const QJsonObject sentence{{QStringLiteral("trans"), transText}};
    const QJsonObject answer{{QStringLiteral("sentences"), QJsonArray{sentence}}};
    // The length below counts UTF-8 bytes, not characters: for "é" the body has 29 characters and
    // 30 bytes.
    const QByteArray body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// TLS may hold decrypted bytes that the socket no longer shows.
bool StandInService::waitReadable(const Peer& peer) const {
    return (peer.ssl && SSL_pending(peer.ssl) > 0) || m_server.waitReadable(peer.fd);
}

bool StandInService::readRequest(const Peer& peer, QByteArray& request) const {
    // Stays -1 until the blank line after the header is found. A header of 100 bytes before that
    // line and a Content-Length of 20 then make it 124.
    qsizetype wanted = -1;
    char chunk[65536];
    while (wanted < 0 || request.size() < wanted) {
        if (!waitReadable(peer))
            return false;
        const ssize_t n = receive(peer, chunk, sizeof chunk);
        // A client that closes early still counts as having made a request if it sent anything at
        // all.
        if (n <= 0)
            return !request.isEmpty();
        request.append(chunk, n);
        // Searched in all the bytes so far, as the blank line may be split between two reads.
        const qsizetype headerEnd = request.indexOf("\r\n\r\n");
        if (wanted < 0 && headerEnd >= 0)
            wanted = headerEnd + 4 + contentLength(request.left(headerEnd));
    }
    return true;
}

// A client that never finishes its part of the handshake is given up after 30 s.
bool StandInService::handshake(Peer& peer) {
    const timeval patience{30, 0};
    ::setsockopt(peer.fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    peer.ssl = SSL_new(m_tls);
    SSL_set_fd(peer.ssl, peer.fd);
    const bool done = SSL_accept(peer.ssl) == 1;
    const char* name = SSL_get_servername(peer.ssl, TLSEXT_NAMETYPE_host_name);
    // The name is noted even when the handshake failed, and as an empty string when the client
    // sent none, so the list has one entry per handshake.
    std::lock_guard lock(m_mutex);
    m_serverNames.append(QString::fromLatin1(name ? name : ""));
    // OpenSSL keeps errors per thread; a leftover one could be taken for the failure of a later
    // call. On failure the session stays in peer, where serve() frees it.
    ERR_clear_error();
    return done;
}

void StandInService::serve(int connection) {
    Peer peer{connection};
    // Taken before anything is read, so a connection that sends no request still uses up an
    // answer. With an empty queue the client gets the translation "OK".
    const Answer next = m_answers.next().value_or(Answer{Kind::Raw, translationAnswer(QStringLiteral("OK"))});
    QByteArray request;
    // Over plain HTTP there is no handshake to cut: such an entry takes the other branch, which
    // reads and records the request and sends nothing.
    if (m_tls && next.kind == Kind::HandshakeCut) {
        cutHandshake(peer);
    } else if ((!m_tls || handshake(peer)) && readRequest(peer, request)) {
        // Recorded before the answer, so a client that has its response finds the request already
        // in requests().
        m_server.record(request);
        answer(peer, next);
        // Returns without the orderly shutdown below, so that the linger option set in answer()
        // makes the close of the socket a reset.
        if (next.kind == Kind::Reset) {
            SSL_free(peer.ssl);
            return;
        }
    }
    // Tells the client that the TLS stream ends here and was not cut off; this is allowed only
    // after a finished handshake.
    if (peer.ssl && SSL_is_init_finished(peer.ssl))
        SSL_shutdown(peer.ssl);
    // Accepts null, as on plain HTTP and after a cut handshake, which uses a session of its own.
    SSL_free(peer.ssl);
    ::shutdown(connection, SHUT_WR);
}

// Runs the server's side of the handshake in memory and sends half of what it would send.
void StandInService::cutHandshake(const Peer& peer) const {
    SSL* ssl = SSL_new(m_tls);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    // The session now owns both buffers and frees them with itself, so the output has to be read
    // before SSL_free().
    SSL_set_bio(ssl, in, out);
    char chunk[16384];
    // The client's first message may arrive in pieces. SSL_accept() is tried after each one and is
    // expected not to finish; the loop ends once it has produced output.
    while (BIO_ctrl_pending(out) == 0 && m_server.waitReadable(peer.fd)) {
        const ssize_t n = ::recv(peer.fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        BIO_write(in, chunk, int(n));
        SSL_accept(ssl);
    }
    QByteArray flight(int(BIO_ctrl_pending(out)), Qt::Uninitialized);
    BIO_read(out, flight.data(), int(flight.size()));
    SSL_free(ssl);
    ERR_clear_error();
    // Of 4000 bytes 2000 go out, raw, as this Peer has no session. The connection then stays open,
    // so that the client is left waiting in mid-handshake.
    if (sendAll(Peer{peer.fd}, flight.left(flight.size() / 2)))
        waitUntilClosed(Peer{peer.fd});
}

// Throws away what the client still sends and returns when it closes or waitReadable() gives up.
void StandInService::waitUntilClosed(const Peer& peer) const {
    char byte;
    while (waitReadable(peer) && receive(peer, &byte, 1) > 0) {
    }
}

void StandInService::answer(const Peer& peer, const Answer& answer) const {
    switch (answer.kind) {
    case Kind::Raw:
        sendAll(peer, answer.bytes);
        break;
    case Kind::Stall:
        // Until the client closes (readable with nothing to read) or the service ends.
        if (sendAll(peer, answer.bytes))
            waitUntilClosed(peer);
        break;
    case Kind::Drip:
        drip(peer, answer.bytes, answer.number);
        break;
    case Kind::Reset: {
        // Lingering for zero seconds makes the close drop unsent data and send a reset instead of
        // a normal end.
        const linger abort{1, 0};
        ::setsockopt(peer.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        break;
    }
    case Kind::Large:
        sendLarge(peer, answer.bytes, answer.number);
        break;
    case Kind::Endless:
        sendEndless(peer, answer);
        break;
    // The request has been read by now; nothing is sent, and serve() ends the connection.
    case Kind::CloseAtOnce:
    case Kind::HandshakeCut:
        break;
    }
}

void StandInService::drip(const Peer& peer, const QByteArray& bytes, qint64 intervalMs) const {
    // The header goes out at once and only the body drips, so the bytes need the blank line
    // between them. A body of 10 bytes at 200 ms takes 2 s.
    const qsizetype bodyStart = bytes.indexOf("\r\n\r\n") + 4;
    sendAll(peer, bytes.left(bodyStart));
    for (qsizetype i = bodyStart; i < bytes.size(); ++i) {
        if (!m_server.pause(int(intervalMs)))
            return;
        if (sendSome(peer, bytes.constData() + i, 1) != 1)
            return;
    }
}

void StandInService::sendLarge(const Peer& peer, const QByteArray& header, qint64 bodySize) const {
    sendAll(peer, header);
    // One block is sent again and again, so a huge body is never held in memory. For 150000 bytes
    // the parts are 65536, 65536 and 18928; left then drops below 0 and the loop ends.
    const QByteArray chunk(1 << 16, 'x');
    for (qint64 left = bodySize; left > 0; left -= chunk.size()) {
        const QByteArray part = left < chunk.size() ? chunk.left(left) : chunk;
        if (!sendAll(peer, part))
            return;
    }
}

// Sends the start once and then repeats a piece. With no interval, 100 repeated bytes become 655
// copies, or 65500 bytes, per send; the repeated bytes must not be empty then, as their size is a
// divisor.
void StandInService::sendEndless(const Peer& peer, const Answer& answer) const {
    if (!sendAll(peer, answer.bytes))
        return;
    // Without an interval the piece is sent many at a time, so that the client is kept busy.
    const QByteArray piece = answer.number > 0
                                 ? answer.repeated
                                 : answer.repeated.repeated(qMax(1, 65536 / int(answer.repeated.size())));
    // Ends after 20 s or 128 MiB, whichever comes first, so that a client that never gives up
    // cannot hold the connection for good. Both limits are checked between pieces.
    const auto stopAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (qint64 sent = 0; sent < (qint64(128) << 20) && std::chrono::steady_clock::now() < stopAt;
         sent += piece.size()) {
        if (!m_server.pause(int(answer.number)) || !sendAll(peer, piece))
            return;
    }
}
