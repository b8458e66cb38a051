#include "translation/HttpClient.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/range/iterator_range.hpp>

#include <cstdint>
#include <limits>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr char ClosedGracefully[] = "Connection Closed Gracefully.";

beast::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QString text(const error_code& ec) {
    return QString::fromStdString(ec.message());
}

// The part of the address that names the server: host, and the port unless it is 80.
QByteArray authority(const QUrl& url) {
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = url.port(80);
    return port == 80 ? host : host + ':' + QByteArray::number(port);
}

QByteArray originTarget(const QUrl& url) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

HttpError connectError(const QString& where, const error_code& ec) {
    if (ec == asio::error::connection_refused)
        return HttpError(QStringLiteral("Could not connect to %1: the connection was refused.").arg(where));
    if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
        ec == asio::error::no_data)
        return HttpError(QStringLiteral("Could not find the host of %1.").arg(where));
    return HttpError(QStringLiteral("Could not connect to %1: %2.").arg(where, text(ec)));
}

HttpError transferError(const error_code& ec) {
    if (ec == asio::error::connection_reset)
        return HttpError(QStringLiteral("The connection was reset by the server."));
    if (ec == http::error::partial_message || ec == asio::error::eof)
        return HttpError(QStringLiteral("The connection closed before the whole answer arrived."));
    return HttpError(QStringLiteral("The exchange with the server failed: %1.").arg(text(ec)));
}

HttpError lineTooLong() {
    return HttpError(QStringLiteral("The server sent a status or header line longer than %1 characters.")
                         .arg(HttpClient::MaxLineLength));
}

// Reads until the blank line that ends the answer's header, checking each line's length as it
// arrives, so that an endless line fails instead of filling memory.
void readHeaderBytes(tcp::socket& socket, beast::flat_buffer& buffer) {
    std::size_t lineStart = 0;
    std::size_t scanned = 0;
    for (;;) {
        const char* data = static_cast<const char*>(buffer.data().data());
        const std::size_t size = buffer.size();
        for (; scanned < size; ++scanned) {
            if (data[scanned] != '\n')
                continue;
            std::size_t length = scanned - lineStart;
            if (length > 0 && data[scanned - 1] == '\r')
                --length;
            if (length > HttpClient::MaxLineLength)
                throw lineTooLong();
            if (length == 0)
                return;
            lineStart = scanned + 1;
        }
        if (size - lineStart > HttpClient::MaxLineLength + 1)
            throw lineTooLong();
        error_code ec;
        buffer.commit(socket.read_some(buffer.prepare(8192), ec));
        if (ec == asio::error::eof && lineStart == 0)
            throw HttpError(QString::fromLatin1(ClosedGracefully));
        if (ec == asio::error::eof)
            throw HttpError(QStringLiteral("The connection closed before the answer's header was complete."));
        if (ec)
            throw transferError(ec);
    }
}

QByteArray firstLine(const beast::flat_buffer& buffer) {
    const QByteArray head(static_cast<const char*>(buffer.data().data()), qsizetype(buffer.size()));
    QByteArray line = head.left(head.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

struct HttpClient::Private {
    asio::io_context io;
    QNetworkCookieJar cookies;

    tcp::socket connect(const QString& host, int port);
    http::request<http::string_body> build(const HttpClient& client, http::verb verb, const QUrl& server,
                                           const QByteArray& target, const QByteArray& body) const;
    QByteArray exchange(const HttpClient& client, const QUrl& server,
                        const http::request<http::string_body>& req);
    QByteArray readAnswer(tcp::socket& socket, const QUrl& server);
};

tcp::socket HttpClient::Private::connect(const QString& host, int port) {
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    error_code ec;
    tcp::resolver resolver(io);
    const auto endpoints = resolver.resolve(host.toStdString(), std::to_string(port), ec);
    if (ec)
        throw connectError(where, ec);
    tcp::socket socket(io);
    asio::connect(socket, endpoints, ec);
    if (ec)
        throw connectError(where, ec);
    return socket;
}

http::request<http::string_body> HttpClient::Private::build(const HttpClient& client, http::verb verb,
                                                            const QUrl& server, const QByteArray& target,
                                                            const QByteArray& body) const {
    const bool viaProxy = !client.Proxy.Server.isEmpty();
    const QByteArray requestTarget = viaProxy ? "http://" + authority(server) + target : target;
    http::request<http::string_body> req{verb, view(requestTarget), 11};
    const auto add = [&req](const char* name, const QByteArray& value) {
        if (!value.isEmpty())
            req.insert(name, view(value));
    };
    const RequestFields& f = client.Request;
    add("Connection", f.Connection);
    add("Content-Type", f.ContentType);
    if (verb == http::verb::post)
        add("Content-Length", QByteArray::number(body.size()));
    add("Cache-control", f.CacheControl);
    add("Pragma", f.Pragma);
    add("Host", authority(server));
    add("Accept", f.Accept);
    add("Accept-Language", f.AcceptLanguage);
    add("Referer", f.Referer);
    add("User-Agent", f.UserAgent);
    if (viaProxy && !client.Proxy.Username.isEmpty())
        add("Proxy-Authorization",
            "Basic " + (client.Proxy.Username + ':' + client.Proxy.Password).toUtf8().toBase64());
    QStringList pairs;
    for (const QNetworkCookie& cookie : cookies.cookiesForUrl(server))
        pairs << QString::fromUtf8(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    add("Cookie", pairs.join(QStringLiteral("; ")).toUtf8());
    req.body().assign(body.constData(), std::size_t(body.size()));
    return req;
}

QByteArray HttpClient::Private::exchange(const HttpClient& client, const QUrl& server,
                                         const http::request<http::string_body>& req) {
    tcp::socket socket = client.Proxy.Server.isEmpty() ? connect(server.host(), server.port(80))
                                                       : connect(client.Proxy.Server, client.Proxy.Port);
    error_code ec;
    http::write(socket, req, ec);
    if (ec)
        throw transferError(ec);
    QByteArray body = readAnswer(socket, server);
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
    return body;
}

QByteArray HttpClient::Private::readAnswer(tcp::socket& socket, const QUrl& server) {
    beast::flat_buffer buffer;
    readHeaderBytes(socket, buffer);
    const QByteArray statusLine = firstLine(buffer);

    http::response_parser<http::string_body> parser;
    parser.header_limit(std::numeric_limits<std::uint32_t>::max());
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    error_code ec;
    http::read_header(socket, buffer, parser, ec);
    if (ec)
        throw HttpError(QStringLiteral("The server sent a malformed answer: %1.").arg(text(ec)));

    const auto& header = parser.get();
    for (const auto& field : boost::make_iterator_range(header.equal_range(http::field::set_cookie))) {
        const QByteArray value(field.value().data(), qsizetype(field.value().size()));
        cookies.setCookiesFromUrl(QNetworkCookie::parseCookies(value), server);
    }
    if (header.result_int() / 100 != 2)
        throw HttpError(QString::fromLatin1(statusLine));

    http::read(socket, buffer, parser, ec);
    if (ec)
        throw transferError(ec);
    const std::string& body = parser.get().body();
    return QByteArray(body.data(), qsizetype(body.size()));
}

HttpClient::HttpClient() : d(std::make_unique<Private>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::ResetRequest() {
    Request = RequestFields{};
}

void HttpClient::ClearProxy() {
    Proxy = ProxyParams{};
}

QByteArray HttpClient::Get(const QUrl& url) {
    return Get(url, originTarget(url));
}

QByteArray HttpClient::Get(const QUrl& server, const QByteArray& target) {
    // Cookies apply by path, so they are matched against the address with the target's path.
    QUrl url = server;
    const qsizetype query = target.indexOf('?');
    url.setPath(QString::fromLatin1(query < 0 ? target : target.left(query)), QUrl::TolerantMode);
    return d->exchange(*this, url, d->build(*this, http::verb::get, url, target, {}));
}

QByteArray HttpClient::Post(const QUrl& url, const QList<QByteArray>& formLines) {
    QByteArray body;
    for (const QByteArray& line : formLines)
        body += line + '&';
    return d->exchange(*this, url, d->build(*this, http::verb::post, url, originTarget(url), body));
}

QNetworkCookieJar& HttpClient::Cookies() {
    return d->cookies;
}
