#pragma once

#include "platform/AppException.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkCookieJar;

// A failed exchange; the message is what the translate command shows as the answer text.
class HttpError : public AppException {
public:
    using AppException::AppException;
};

// The HTTP/1.1 client of the service exchange. It writes exactly the header lines it holds,
// in a fixed order, and nothing else; follows no redirect; has no read time-out; keeps the
// cookies that answers set for the life of the object.
//
// Header order: Connection, Content-Type, Content-Length (POST only), Cache-control, Pragma,
// Host, Accept, Accept-Language, Referer, User-Agent, then Proxy-Authorization (through a proxy
// with a user name), then Cookie. "Host" is always written (HTTP/1.1 needs it) and always comes
// from the request address, without the port when that is 80.
// Every exchange opens its own connection and closes it when the answer is read, so a POST
// always starts on a fresh connection.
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
    };

    // While Server is not empty every request goes through that HTTP proxy.
    struct ProxyParams {
        QString Server;
        int Port = 0;
        QString Username;
        QString Password;
    };

    static constexpr int MaxLineLength = 16384;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    RequestFields Request;
    ProxyParams Proxy;

    // Back to the defaults: every request field empty.
    void ResetRequest();
    void ClearProxy();

    // Both return the answer body's bytes, or throw HttpError.
    QByteArray Get(const QUrl& url);
    // The same with the request target given as raw bytes ("/path?query"): QUrl would rewrite
    // escapes such as %7E, and the service request must go out byte for byte as encoded.
    QByteArray Get(const QUrl& server, const QByteArray& target);
    // The body is the lines joined in order, each followed by "&".
    QByteArray Post(const QUrl& url, const QList<QByteArray>& formLines);

    QNetworkCookieJar& Cookies();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
