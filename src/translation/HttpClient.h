#pragma once

#include "AppException.h"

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
    // The body is the lines joined in order, each followed by "&".
    QByteArray Post(const QUrl& url, const QList<QByteArray>& formLines);

    QNetworkCookieJar& Cookies();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
