#pragma once

#include "support/AnswerQueue.h"
#include "support/LoopbackServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <mutex>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

// A stand-in for the translation service on a LoopbackServer. Each connection carries one request: it
// is recorded as raw bytes (header and the body by Content-Length), then answered with the
// next queued answer, or with the translation "OK" when the queue is empty. It answers whatever
// the request target is, so it serves as an HTTP proxy target as well. Given a certificate, it
// speaks TLS, and the request recorded is the one inside.
class StandInService {
public:
    StandInService();
    // Over TLS with this certificate and its key (PEM files).
    StandInService(const QString& certificateFile, const QString& keyFile);
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    quint16 port() const;
    QUrl url() const; // http://127.0.0.1:port, or https:// over TLS

    // Answers the next request with these bytes, then closes the connection.
    void enqueueRaw(const QByteArray& rawAnswerBytes);
    // 200 OK, application/json; charset=utf-8, body {"sentences":[{"trans":...}]}.
    void enqueueTranslation(const QString& transText);
    // Reads the request, then closes without answering.
    void enqueueCloseAtOnce();
    // Reads the request, sends `first` and then nothing, until the client closes or the service
    // is destroyed.
    void enqueueStall(const QByteArray& first = QByteArray());
    // Sends the answer's header at once, then its body one byte every intervalMs.
    void enqueueDrip(const QByteArray& rawAnswerBytes, int intervalMs);
    // Reads the request, then resets the connection (RST) without answering.
    void enqueueReset();
    // 200 OK with a body of bodySize bytes "x", streamed; with or without Content-Length.
    void enqueueLargeBody(qint64 bodySize, bool announceLength);
    // Sends `start`, then `repeated` again and again, one every intervalMs (0: as fast as the
    // client reads), until the client closes. It stops after 20 s or 128 MiB all the same, so
    // that a client that never gives up fails its test instead of hanging it.
    void enqueueEndless(const QByteArray& start, const QByteArray& repeated, int intervalMs = 0);
    // Over TLS: sends the first half of its part of the handshake, then nothing, until the
    // client closes.
    void enqueueHandshakeCut();

    QList<QByteArray> requests() const;
    // Over TLS: the server name each client sent (empty when it sent none).
    QList<QString> serverNames() const;
    bool waitForRequests(int count, int timeoutMs) const;
    // True once no connection is open (the last one answered or closed by the client).
    bool waitForNoConnection(int timeoutMs) const;

    // The whole 200 answer that enqueueTranslation sends.
    static QByteArray translationAnswer(const QString& transText);

private:
    enum class Kind { Raw, CloseAtOnce, Stall, Drip, Reset, Large, Endless, HandshakeCut };
    struct Answer {
        Kind kind;
        QByteArray bytes;
        qint64 number = 0;        // Drip, Endless: the interval in ms; Large: the body size
        QByteArray repeated = {}; // Endless
    };
    // One connection: its socket, and its TLS session over it.
    struct Peer {
        int fd;
        SSL* ssl = nullptr;
    };

    void serve(int connection);
    bool handshake(Peer& peer);
    void cutHandshake(const Peer& peer) const;
    void answer(const Peer& peer, const Answer& answer) const;
    void drip(const Peer& peer, const QByteArray& bytes, qint64 intervalMs) const;
    void sendLarge(const Peer& peer, const QByteArray& header, qint64 bodySize) const;
    void sendEndless(const Peer& peer, const Answer& answer) const;
    void waitUntilClosed(const Peer& peer) const;
    bool readRequest(const Peer& peer, QByteArray& request) const;
    bool waitReadable(const Peer& peer) const;

    SSL_CTX* m_tls = nullptr;
    mutable std::mutex m_mutex;
    AnswerQueue<Answer> m_answers;
    QList<QString> m_serverNames; // guarded by m_mutex
    LoopbackServer m_server{"the stand-in service", [this](int connection) { serve(connection); }};
};
