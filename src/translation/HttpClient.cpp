#include "translation/HttpClient.h"

#include "translation/AnswerBody.h"
#include "translation/CancelFlag.h"
#include "translation/CookieJar.h"
#include "translation/TlsPolicy.h"

#include <QNetworkCookie>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
// Under the sanitizers GCC takes Beast's empty optional content length for an uninitialised one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/beast/http.hpp>
#pragma GCC diagnostic pop
#include <boost/range/iterator_range.hpp>

#include <cstring>
#include <limits>
#include <optional>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Kind = HttpError::Kind;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char ClosedGracefully[] = "Connection Closed Gracefully.";

beast::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QString text(const error_code& ec) {
    return QString::fromStdString(ec.message());
}

bool secure(const QUrl& url) {
    return url.scheme() == QLatin1String("https");
}

int port(const QUrl& url) {
    return url.port(secure(url) ? 443 : 80);
}

// The part of the address that names the server: host, and the port unless it is the scheme's
// own; a tunnel names the port always.
QByteArray authority(const QUrl& url, bool withPort = false) {
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const bool ownPort = port(url) == (secure(url) ? 443 : 80);
    return ownPort && !withPort ? host : host + ':' + QByteArray::number(port(url));
}

QByteArray basicCredentials(const HttpClient::ProxyParams& proxy) {
    return "Basic " + (proxy.Username + ':' + proxy.Password).toUtf8().toBase64();
}

QByteArray originTarget(const QUrl& url) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

int seconds(milliseconds limit) {
    return int((limit.count() + 999) / 1000);
}

QByteArray firstLine(const beast::flat_buffer& buffer) {
    const char* const head = static_cast<const char*>(buffer.data().data());
    const char* end = static_cast<const char*>(std::memchr(head, '\n', buffer.size()));
    if (end > head && end[-1] == '\r')
        --end;
    return QByteArray(head, end ? end - head : qsizetype(buffer.size()));
}

// The body held whole, reserved up front when its length is announced.
struct CollectedBody : AnswerSink {
    QByteArray bytes;
    void Expect(qint64 length) override { bytes.reserve(length); }
    void Add(const char* data, qsizetype size) override { bytes.append(data, size); }
};

} // namespace

// The exchange runs the socket's asynchronous operations one at a time on its own io_context,
// on the calling thread, so that each step has its deadline and a cancel (posted from another
// thread) closes the socket between two steps of the context.
struct HttpClient::Private {
    asio::io_context io;
    tcp::resolver resolver{io};
    tcp::socket socket{io};
    // Over HTTPS the socket moves into the TLS stream for the rest of the exchange.
    std::optional<ssl::context> tlsContext;
    std::optional<ssl::stream<tcp::socket>> tls;
    CookieJar cookies;
    QString where;
    bool stopRequested = false;
    Clock::time_point exchangeDeadline;
    milliseconds exchangeLimit{};

    void exchange(const HttpClient& client, const QUrl& server, const http::request<http::string_body>& req,
                  AnswerSink& sink, CancelFlag* cancel);
    http::request<http::string_body> build(const HttpClient& client, http::verb verb, const QUrl& server,
                                           const QByteArray& target, const QByteArray& body) const;
    void connect(const QString& host, int port, milliseconds limit);
    void tunnel(const HttpClient& client, const QUrl& server);
    void handshake(const QUrl& server, milliseconds limit);
    template <class Body> void write(const http::request<Body>& req, milliseconds limit);
    template <class Body>
    QByteArray readFinalHead(std::optional<http::response_parser<Body>>& parser, beast::flat_buffer& buffer,
                             std::size_t& budget, milliseconds limit);
    void readAnswer(const HttpClient& client, const QUrl& server, AnswerSink& sink);
    void readHead(beast::flat_buffer& buffer, std::size_t& budget, milliseconds limit);
    void readBody(http::response_parser<AnswerBody>& parser, beast::flat_buffer& buffer, std::size_t& budget,
                  const HttpClient& client);
    std::size_t readSome(beast::flat_buffer& buffer, milliseconds limit, error_code& ec);
    template <class Start> error_code await(Start start, Clock::time_point deadline, bool onSocket = true);
    template <class Operation> auto onStream(Operation operation) {
        return tls ? operation(*tls) : operation(socket);
    }
    void stop();
    void close();

    HttpError error(const QString& message, Kind kind, int status = 0) const {
        return HttpError(message, kind, where, status);
    }
    HttpError connectError(const error_code& ec, milliseconds limit) const;
    HttpError transferError(const error_code& ec, milliseconds limit) const;
    HttpError lineTooLong() const {
        return error(QStringLiteral("The server sent a status or header line longer than %1 characters.")
                         .arg(HttpClient::MaxLineLength),
                     Kind::Other);
    }
    HttpError headerTooLarge() const {
        return error(QStringLiteral("The header lines of the answer from %1 are larger than %2 KiB.")
                         .arg(where)
                         .arg(HttpClient::MaxHeaderBytes / 1024),
                     Kind::TooLarge);
    }
    HttpError bodyTooLarge(qint64 max) const {
        const QString size =
            max >= (1 << 20) ? QStringLiteral("%1 MiB").arg(max >> 20) : QStringLiteral("%1 bytes").arg(max);
        return error(QStringLiteral("The answer from %1 is larger than %2.").arg(where, size),
                     Kind::TooLarge);
    }
};

void HttpClient::Private::stop() {
    stopRequested = true;
    error_code ignored;
    socket.close(ignored);
    if (tls)
        tls->lowest_layer().close(ignored);
    resolver.cancel();
}

// The answer is read whole (or given up) when the connection closes, so no TLS close is sent.
void HttpClient::Private::close() {
    error_code ignored;
    socket.close(ignored);
    tls.reset();
}

// Runs one asynchronous operation to its end, its deadline (or the exchange's, when that comes
// first), or a cancel. After a deadline or a cancel the socket is closed and its aborted operation
// run out, since it refers to buffers of the caller; a resolution cannot be aborted, and its late
// end touches nothing but its own state. The exchange's deadline ends the exchange here.
template <class Start>
error_code HttpClient::Private::await(Start start, Clock::time_point deadline, bool onSocket) {
    auto done = std::make_shared<std::optional<error_code>>();
    start([done](const error_code& ec, auto&&...) { *done = ec; });
    const Clock::time_point until = std::min(deadline, exchangeDeadline);
    while (!*done && !stopRequested) {
        if (io.stopped())
            io.restart();
        if (io.run_one_until(until) == 0 && Clock::now() >= until)
            break;
    }
    if (*done && !stopRequested)
        return **done;
    const bool cancelled = stopRequested;
    stop();
    while (onSocket && !*done) {
        if (io.stopped())
            io.restart();
        io.run_one();
    }
    if (cancelled)
        return asio::error::operation_aborted;
    if (until == exchangeDeadline)
        throw error(QStringLiteral("The exchange with %1 did not end within %2 seconds.")
                        .arg(where)
                        .arg(seconds(exchangeLimit)),
                    Kind::ExchangeTimedOut);
    return asio::error::timed_out;
}

HttpError HttpClient::Private::connectError(const error_code& ec, milliseconds limit) const {
    if (ec == asio::error::operation_aborted)
        return error(QStringLiteral("The exchange was cancelled."), Kind::Cancelled);
    if (ec == asio::error::timed_out)
        return error(QStringLiteral("No connection to %1 within %2 seconds.").arg(where).arg(seconds(limit)),
                     Kind::ConnectTimedOut);
    if (ec == asio::error::connection_refused)
        return error(QStringLiteral("Could not connect to %1: the connection was refused.").arg(where),
                     Kind::Refused);
    if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
        ec == asio::error::no_data)
        return error(QStringLiteral("Could not find the host of %1.").arg(where), Kind::HostNotFound);
    return error(QStringLiteral("Could not connect to %1: %2.").arg(where, text(ec)), Kind::Other);
}

HttpError HttpClient::Private::transferError(const error_code& ec, milliseconds limit) const {
    if (ec == asio::error::operation_aborted)
        return error(QStringLiteral("The exchange was cancelled."), Kind::Cancelled);
    if (ec == asio::error::timed_out)
        return error(QStringLiteral("No answer from %1 for %2 seconds.").arg(where).arg(seconds(limit)),
                     Kind::ReadTimedOut);
    if (ec == asio::error::connection_reset)
        return error(QStringLiteral("The connection was reset by the server."), Kind::Reset);
    if (ec == http::error::partial_message || ec == asio::error::eof)
        return error(QStringLiteral("The connection closed before the whole answer arrived."), Kind::Other);
    return error(QStringLiteral("The exchange with the server failed: %1.").arg(text(ec)), Kind::Other);
}

// Finding the host and connecting share one deadline.
void HttpClient::Private::connect(const QString& host, int port, milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    auto endpoints = std::make_shared<tcp::resolver::results_type>();
    error_code ec = await(
        [&](auto handler) {
            resolver.async_resolve(host.toStdString(), std::to_string(port),
                                   [endpoints, handler](const error_code& e, tcp::resolver::results_type r) {
                                       *endpoints = std::move(r);
                                       handler(e);
                                   });
        },
        deadline, false);
    if (!ec)
        ec = await([&](auto handler) { asio::async_connect(socket, *endpoints, handler); }, deadline);
    if (ec)
        throw connectError(ec, limit);
}

template <class Body> void HttpClient::Private::write(const http::request<Body>& req, milliseconds limit) {
    http::request_serializer<Body> serializer(req);
    while (!serializer.is_done()) {
        const error_code ec = await(
            [&](auto handler) {
                onStream([&](auto& stream) { http::async_write_some(stream, serializer, handler); });
            },
            Clock::now() + limit);
        if (ec)
            throw transferError(ec, limit);
    }
}

// Asks the proxy for a tunnel to the server; its credentials go with this request only.
void HttpClient::Private::tunnel(const HttpClient& client, const QUrl& server) {
    const QByteArray target = authority(server, true);
    http::request<http::empty_body> req{http::verb::connect, view(target), 11};
    req.insert("Host", view(target));
    if (!client.Proxy.Username.isEmpty())
        req.insert("Proxy-Authorization", view(basicCredentials(client.Proxy)));
    write(req, client.ReadTimeout);
    beast::flat_buffer buffer;
    std::size_t budget = HttpClient::MaxHeaderBytes;
    std::optional<http::response_parser<http::empty_body>> parser;
    const QByteArray statusLine = readFinalHead(parser, buffer, budget, client.ReadTimeout);
    const int status = parser->get().result_int();
    if (status / 100 != 2)
        throw error(QString::fromLatin1(statusLine), Kind::TunnelRefused, status);
}

void HttpClient::Private::handshake(const QUrl& server, milliseconds limit) {
    if (!tlsContext) {
        tlsContext.emplace(ssl::context::tls_client);
        TlsPolicy::Configure(*tlsContext);
    }
    tls.emplace(std::move(socket), *tlsContext);
    const QString host = server.host(QUrl::FullyEncoded);
    TlsPolicy::ForHost(tls->native_handle(), host);
    const error_code ec = await(
        [&](auto handler) { tls->async_handshake(ssl::stream_base::client, handler); }, Clock::now() + limit);
    if (!ec)
        return;
    if (const QString problem = TlsPolicy::CertificateProblem(tls->native_handle(), host); !problem.isEmpty())
        throw error(problem, Kind::Certificate);
    if (ec == asio::error::eof || ec == ssl::error::stream_truncated)
        throw error(QStringLiteral("The connection closed during the secure handshake with %1.").arg(host),
                    Kind::Other);
    if (ec.category() == asio::error::get_ssl_category())
        throw error(QStringLiteral("No secure connection with %1: %2.").arg(host, text(ec)), Kind::Other);
    throw transferError(ec, limit);
}

std::size_t HttpClient::Private::readSome(beast::flat_buffer& buffer, milliseconds limit, error_code& ec) {
    std::size_t received = 0;
    ec = await(
        [&](auto handler) {
            onStream([&](auto& stream) {
                stream.async_read_some(buffer.prepare(1 << 16),
                                       [&received, handler](const error_code& e, std::size_t n) {
                                           received = n;
                                           handler(e);
                                       });
            });
        },
        Clock::now() + limit);
    buffer.commit(received);
    return received;
}

// Reads until the blank line that ends an answer's head, checking each line's length and the
// head's size as they arrive, so that an endless line or an endless head fails instead of
// filling memory. The head's bytes are taken from the budget.
void HttpClient::Private::readHead(beast::flat_buffer& buffer, std::size_t& budget, milliseconds limit) {
    std::size_t lineStart = 0;
    std::size_t scanned = 0;
    for (;;) {
        const char* data = static_cast<const char*>(buffer.data().data());
        const std::size_t size = buffer.size();
        for (; scanned < size; ++scanned) {
            if (data[scanned] != '\n')
                continue;
            if (scanned >= budget)
                throw headerTooLarge();
            std::size_t length = scanned - lineStart;
            if (length > 0 && data[scanned - 1] == '\r')
                --length;
            if (length > HttpClient::MaxLineLength)
                throw lineTooLong();
            if (length == 0) {
                budget -= scanned + 1;
                return;
            }
            lineStart = scanned + 1;
        }
        if (size - lineStart > HttpClient::MaxLineLength + 1)
            throw lineTooLong();
        if (size > budget)
            throw headerTooLarge();
        error_code ec;
        readSome(buffer, limit, ec);
        // Before the answer, a close without TLS's own close is a close all the same.
        if (ec == ssl::error::stream_truncated)
            ec = asio::error::eof;
        if (ec == asio::error::eof && lineStart == 0)
            throw error(QString::fromLatin1(ClosedGracefully), Kind::Closed);
        if (ec == asio::error::eof)
            throw error(QStringLiteral("The connection closed before the answer's header was complete."),
                        Kind::Other);
        if (ec)
            throw transferError(ec, limit);
    }
}

http::request<http::string_body> HttpClient::Private::build(const HttpClient& client, http::verb verb,
                                                            const QUrl& server, const QByteArray& target,
                                                            const QByteArray& body) const {
    // Through a proxy a plain request names the whole address and carries the credentials; over
    // HTTPS the tunnel has taken them and the request inside is the same as without a proxy.
    const bool toProxy = !client.Proxy.Server.isEmpty() && !secure(server);
    const QByteArray requestTarget = toProxy ? "http://" + authority(server) + target : target;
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
    if (toProxy && !client.Proxy.Username.isEmpty())
        add("Proxy-Authorization", basicCredentials(client.Proxy));
    QStringList pairs;
    for (const QNetworkCookie& cookie : cookies.cookiesForUrl(server))
        pairs << QString::fromUtf8(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    add("Cookie", pairs.join(QStringLiteral("; ")).toUtf8());
    req.body().assign(body.constData(), std::size_t(body.size()));
    return req;
}

void HttpClient::Private::exchange(const HttpClient& client, const QUrl& server,
                                   const http::request<http::string_body>& req, AnswerSink& sink,
                                   CancelFlag* cancel) {
    // A cancel posted at the very end of the last exchange must not stop this one.
    io.restart();
    io.poll();
    stopRequested = false;
    where = client.Destination(server);
    exchangeLimit = client.ExchangeTimeout;
    exchangeDeadline = Clock::now() + exchangeLimit;
    if (cancel)
        cancel->SetAction([this] { asio::post(io, [this] { stop(); }); });
    struct ClearAction {
        CancelFlag* flag;
        ~ClearAction() {
            if (flag)
                flag->ClearAction();
        }
    } clearAction{cancel};
    try {
        if (client.Proxy.Server.isEmpty())
            connect(server.host(), port(server), client.ConnectTimeout);
        else
            connect(client.Proxy.Server, client.Proxy.Port, client.ConnectTimeout);
        if (secure(server)) {
            if (!client.Proxy.Server.isEmpty())
                tunnel(client, server);
            handshake(server, client.ReadTimeout);
        }
        write(req, client.ReadTimeout);
        readAnswer(client, server, sink);
        error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        close();
    } catch (...) {
        close();
        throw;
    }
}

// Reads heads until one that is not an interim 1xx answer (those carry no body); returns its
// status line, the parser holding its header.
template <class Body>
QByteArray HttpClient::Private::readFinalHead(std::optional<http::response_parser<Body>>& parser,
                                              beast::flat_buffer& buffer, std::size_t& budget,
                                              milliseconds limit) {
    QByteArray statusLine;
    do {
        readHead(buffer, budget, limit);
        statusLine = firstLine(buffer);
        parser.emplace();
        parser->header_limit(std::numeric_limits<std::uint32_t>::max());
        parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        parser->eager(false);
        error_code ec;
        buffer.consume(parser->put(buffer.data(), ec));
        if (ec || !parser->is_header_done())
            throw error(QStringLiteral("The server sent a malformed answer: %1.").arg(text(ec)), Kind::Other);
    } while (parser->get().result_int() / 100 == 1);
    return statusLine;
}

void HttpClient::Private::readAnswer(const HttpClient& client, const QUrl& server, AnswerSink& sink) {
    beast::flat_buffer buffer;
    std::size_t budget = HttpClient::MaxHeaderBytes;
    std::optional<http::response_parser<AnswerBody>> parser;
    const QByteArray statusLine = readFinalHead(parser, buffer, budget, client.ReadTimeout);
    const auto& header = parser->get();
    QList<QByteArray> setCookies;
    for (const auto& field : boost::make_iterator_range(header.equal_range(http::field::set_cookie)))
        setCookies.append(QByteArray(field.value().data(), qsizetype(field.value().size())));
    cookies.TakeFromAnswer(setCookies, server);
    if (header.result_int() / 100 != 2)
        throw error(QString::fromLatin1(statusLine), Kind::Status, header.result_int());
    const auto length = parser->content_length();
    if (length && *length > std::uint64_t(client.MaxAnswerBytes))
        throw bodyTooLarge(client.MaxAnswerBytes);
    parser->get().body() = &sink;
    readBody(*parser, buffer, budget, client);
}

// Feeds the parser what arrives until the answer is complete. Chunk extensions are taken from the
// header budget; a chunk line or a trailer section still incomplete may not hold more than what
// is left of it.
void HttpClient::Private::readBody(http::response_parser<AnswerBody>& parser, beast::flat_buffer& buffer,
                                   std::size_t& budget, const HttpClient& client) {
    parser.body_limit(std::uint64_t(client.MaxAnswerBytes));
    parser.eager(true);
    auto takeExtensions = [&budget](std::uint64_t, beast::string_view extensions, error_code& ec) {
        if (extensions.size() > budget)
            ec = http::error::header_limit;
        else
            budget -= extensions.size();
    };
    parser.on_chunk_header(takeExtensions);
    const auto failed = [&](const error_code& ec) {
        if (ec == http::error::body_limit)
            return bodyTooLarge(client.MaxAnswerBytes);
        if (ec == http::error::header_limit)
            return headerTooLarge();
        if (ec == http::error::partial_message)
            return transferError(ec, client.ReadTimeout);
        return error(QStringLiteral("The server sent a malformed answer: %1.").arg(text(ec)), Kind::Other);
    };
    for (;;) {
        error_code ec;
        while (buffer.size() > 0 && !parser.is_done()) {
            const std::size_t used = parser.put(buffer.data(), ec);
            buffer.consume(used);
            if (ec == http::error::need_more)
                break;
            if (ec)
                throw failed(ec);
        }
        if (parser.is_done())
            return;
        if (buffer.size() > budget)
            throw headerTooLarge();
        readSome(buffer, client.ReadTimeout, ec);
        // Without TLS's own close, an answer that runs to the end of the connection may be cut.
        if (ec == ssl::error::stream_truncated)
            throw transferError(http::error::partial_message, client.ReadTimeout);
        if (ec == asio::error::eof) {
            parser.put_eof(ec);
            if (ec)
                throw failed(ec);
            return;
        }
        if (ec)
            throw transferError(ec, client.ReadTimeout);
    }
}

HttpClient::HttpClient() : d(std::make_unique<Private>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::ClearProxy() {
    Proxy = ProxyParams{};
}

QString HttpClient::Destination(const QUrl& server) const {
    if (!Proxy.Server.isEmpty())
        return QStringLiteral("the proxy %1:%2").arg(Proxy.Server).arg(Proxy.Port);
    return QStringLiteral("%1:%2").arg(server.host()).arg(port(server));
}

QByteArray HttpClient::Get(const QUrl& url, CancelFlag* cancel) {
    return Get(url, originTarget(url), cancel);
}

QByteArray HttpClient::Get(const QUrl& server, const QByteArray& target, CancelFlag* cancel) {
    CollectedBody body;
    Get(server, target, body, cancel);
    return std::move(body.bytes);
}

QByteArray HttpClient::Post(const QUrl& url, const QList<QByteArray>& formLines, CancelFlag* cancel) {
    CollectedBody body;
    Post(url, formLines, body, cancel);
    return std::move(body.bytes);
}

void HttpClient::Get(const QUrl& server, const QByteArray& target, AnswerSink& sink, CancelFlag* cancel) {
    // Cookies apply by path, so they are matched against the address with the target's path.
    QUrl url = server;
    const qsizetype query = target.indexOf('?');
    url.setPath(QString::fromLatin1(query < 0 ? target : target.left(query)), QUrl::TolerantMode);
    d->exchange(*this, url, d->build(*this, http::verb::get, url, target, {}), sink, cancel);
}

void HttpClient::Post(const QUrl& url, const QList<QByteArray>& formLines, AnswerSink& sink,
                      CancelFlag* cancel) {
    QByteArray body;
    for (const QByteArray& line : formLines)
        body += line + '&';
    d->exchange(*this, url, d->build(*this, http::verb::post, url, originTarget(url), body), sink, cancel);
}

QNetworkCookieJar& HttpClient::Cookies() {
    return d->cookies;
}
