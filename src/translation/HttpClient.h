#pragma once

#include "core/AppException.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <utility>

class AnswerSink;
class CancelFlag;

// A failed exchange. The message is the answer text of the described request interface; the
// kind, the status and the place it went to let the translation say what happened.
class HttpError : public AppException {
public:
    enum class Kind {
        Closed, // closed before any byte of the answer
        Refused,
        HostNotFound,
        Reset,
        ConnectTimedOut,
        ReadTimedOut,
        ExchangeTimedOut, // the whole exchange took longer than ExchangeTimeout
        TooLarge,
        Status,        // a complete answer whose status is not a success; the message is its status line
        TunnelRefused, // the proxy's answer to CONNECT was not a success; the message is its status line
        Certificate,   // the server's certificate cannot be trusted; nothing was sent
        Cancelled,
        Other
    };

    explicit HttpError(const QString& message, Kind kind = Kind::Other, const QString& where = QString(),
                       int status = 0)
        : AppException(message), m_kind(kind), m_where(where), m_status(status) {}
    Kind kind() const { return m_kind; }
    // HttpClient::Destination of the exchange.
    const QString& where() const { return m_where; }
    int status() const { return m_status; }
    // For Status, with HttpClient::ReadErrorBody: the body of the refusal (empty when it could
    // not be read whole).
    const QByteArray& body() const { return m_body; }
    void setBody(QByteArray body) { m_body = std::move(body); }
    // For Status: the answer's Retry-After value as sent (empty without one).
    const QByteArray& retryAfter() const { return m_retryAfter; }
    void setRetryAfter(QByteArray value) { m_retryAfter = std::move(value); }

private:
    Kind m_kind;
    QString m_where;
    int m_status;
    QByteArray m_body;
    QByteArray m_retryAfter;
};

// The HTTP/1.1 client of the service exchange. It writes exactly the header lines it holds,
// in a fixed order, and nothing else; follows no redirect; skips interim 1xx answers; keeps the
// cookies that answers set for the life of the object. Finding the host and connecting give up
// together after ConnectTimeout, reading or writing after ReadTimeout without a byte moving, and
// the whole exchange after ExchangeTimeout. An answer body over MaxAnswerBytes is refused, and so
// are header bytes over MaxHeaderBytes: every head (interim 1xx answers included), chunk
// extension and trailer of an answer together. An exchange runs on the calling thread; a
// CancelFlag stops it from another one.
//
// Header order: Connection, Content-Type, Content-Length (POST only), Cache-control, Pragma,
// Host, Accept, Accept-Language, Referer, User-Agent, then Proxy-Authorization (plain HTTP
// through a proxy with a user name), then Cookie. "Host" is always written (HTTP/1.1 needs it)
// and always comes from the request address, without the port when that is the scheme's own.
// Every exchange opens its own connection and closes it when the answer is read, so a POST
// always starts on a fresh connection.
//
// An https:// address is spoken to over TLS as TlsPolicy says, never over plain HTTP instead.
// Through a proxy it first asks for a tunnel ("CONNECT host:port", with Host and the proxy's
// credentials and nothing else); inside, the request is the same as without a proxy. A plain
// http:// address through a proxy names the whole address in the request line instead.
class HttpClient {
public:
    // Each non-empty field becomes one header line, in this order ("Host" is taken from the
    // request address, "Content-Length" is added on POST, "Cookie" last when cookies apply).
    struct RequestFields {
        QByteArray Connection;
        QByteArray ContentType;
        QByteArray CacheControl;
        QByteArray Pragma;
        QByteArray Host;
        QByteArray Accept;
        QByteArray AcceptLanguage;
        QByteArray Referer;
        QByteArray UserAgent;
        bool operator==(const RequestFields&) const = default;
    };

    // While Server is not empty every request goes through that HTTP proxy.
    struct ProxyParams {
        QString Server;
        int Port = 0;
        QString Username;
        QString Password;
    };

    static constexpr int MaxLineLength = 16384;
    static constexpr int MaxHeaderBytes = 64 * 1024;
    static constexpr qint64 DefaultMaxAnswerBytes = qint64(64) << 20;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    RequestFields Request;
    ProxyParams Proxy;
    std::chrono::milliseconds ConnectTimeout{30000};
    std::chrono::milliseconds ReadTimeout{60000};
    std::chrono::milliseconds ExchangeTimeout{300000};
    qint64 MaxAnswerBytes = DefaultMaxAnswerBytes;
    // Whether a refusal's body is read into its HttpError, within the same limits: services
    // that answer in JSON say there why they refuse.
    bool ReadErrorBody = false;

    void ClearProxy();

    // Both return the answer body's bytes, or throw HttpError.
    QByteArray Get(const QUrl& url, CancelFlag* cancel = nullptr);
    // The same with the request target given as raw bytes ("/path?query"): QUrl would rewrite
    // escapes such as %7E, and the service request must go out byte for byte as encoded.
    QByteArray Get(const QUrl& server, const QByteArray& target, CancelFlag* cancel = nullptr);
    // The body is the lines joined in order, each followed by "&".
    QByteArray Post(const QUrl& url, const QList<QByteArray>& formLines, CancelFlag* cancel = nullptr);
    // The same, handing the body to the sink piece by piece as it arrives instead of keeping it.
    void Get(const QUrl& server, const QByteArray& target, AnswerSink& sink, CancelFlag* cancel = nullptr);
    void Post(const QUrl& url, const QList<QByteArray>& formLines, AnswerSink& sink,
              CancelFlag* cancel = nullptr);
    // A POST whose body is sent as given.
    void PostBody(const QUrl& url, const QByteArray& body, AnswerSink& sink, CancelFlag* cancel = nullptr);

    // Where an exchange with this server goes, for messages: "host:port" or "the proxy
    // host:port"; never a user name or password.
    QString Destination(const QUrl& server) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
