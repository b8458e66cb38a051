/*
 * Sends HTTP and HTTPS requests, straight or through a proxy, and feeds the answer's body to a
 * sink piece by piece. The public calls build the request and hand it to exchange, which connects,
 * opens a tunnel when HTTPS meets a proxy, starts TLS, writes and reads the answer. One buffer and
 * one byte budget pass from the head to the body, since body bytes may arrive with the head and
 * chunk extensions count against the same limit. Failures and answers other than 2xx leave as a
 * thrown HttpError.
 */
#include "translation/HttpClient.h"

#include "core/UserText.h"
#include "translation/AnswerBody.h"
#include "translation/CancelFlag.h"
#include "translation/CookieStore.h"
#include "translation/HttpConnection.h"

#include "core/ModuleLoader.h"

#include <QCoreApplication>

#include <boost/asio/ssl/error.hpp>
#include <boost/range/iterator_range.hpp>

#include <cstring>
#include <limits>
#include <optional>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using boost::system::error_code;
using Kind = HttpError::Kind;
using std::chrono::milliseconds;

namespace {

constexpr char ClosedGracefully[] = "Connection Closed Gracefully.";

// Borrows the bytes without a copy. A temporary may be passed to the request's insert, which
// copies the value before the statement ends, but a view that is kept needs bytes that live as
// long.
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
    // A colon inside the host means an IPv6 address, which needs brackets to keep its colons apart
    // from the port's: "::1" on port 8080 becomes "[::1]:8080".
    if (host.contains(':'))
        host = '[' + host + ']';
    const bool ownPort = port(url) == (secure(url) ? 443 : 80);
    // For https, port 443 gives "example.com" and port 8443 gives "example.com:8443"; with
    // withPort set, the first becomes "example.com:443".
    return ownPort && !withPort ? host : host + ':' + QByteArray::number(port(url));
}

QByteArray basicCredentials(const HttpClient::ProxyParams& proxy) {
    return "Basic " + (proxy.Username + ':' + proxy.Password).toUtf8().toBase64();
}

QByteArray originTarget(const QUrl& url) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    // A request line cannot have an empty target, so an address without a path asks for the root.
    // A fragment is left out, as it is not sent to servers.
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

QByteArray firstLine(const beast::flat_buffer& buffer) {
    const char* const head = static_cast<const char*>(buffer.data().data());
    const char* end = static_cast<const char*>(std::memchr(head, '\n', buffer.size()));
    // Also covers a missing line feed: end is null then, the test fails and the whole buffer is
    // returned.
    if (end > head && end[-1] == '\r')
        --end;
    return QByteArray(head, end ? end - head : qsizetype(buffer.size()));
}

// The body held whole, reserved up front when its length is announced.
struct CollectedBody : AnswerSink {
    QByteArray bytes;
    // The announced length comes from the server; both users of this type compare it with
    // MaxAnswerBytes before the body starts, which bounds the reservation.
    void Expect(qint64 length) override { bytes.reserve(length); }
    void Add(const char* data, qsizetype size) override { bytes.append(data, size); }
};

} // namespace

// Qt Network reads the cookies; without it (or the module) an answer's cookies are not kept and
// the exchange goes on as before.
const ModuleDescription CookieModule{
    QStringLiteral("cookies"),
    QStringLiteral("zarnovel"),
    {{QStringLiteral("libQt6Network.so.6"), QStringLiteral("libqt6network6")}}};

struct HttpClient::Private {
    HttpConnection connection;
    // Made when an answer first sets a cookie.
    std::unique_ptr<CookieStore> cookies;
    // Remembers a failed load, so that later answers with cookies do not search for the module
    // again.
    bool cookiesUnavailable = false;

    void takeCookies(const QList<QByteArray>& setCookieValues, const QUrl& server);

    void exchange(const HttpClient& client, const QUrl& server, const http::request<http::string_body>& req,
                  AnswerSink& sink, CancelFlag* cancel);
    http::request<http::string_body> build(const HttpClient& client, http::verb verb, const QUrl& server,
                                           const QByteArray& target, const QByteArray& body) const;
    void tunnel(const HttpClient& client, const QUrl& server);
    template <class Body>
    QByteArray readFinalHead(std::optional<http::response_parser<Body>>& parser, beast::flat_buffer& buffer,
                             std::size_t& budget, milliseconds limit);
    void readAnswer(const HttpClient& client, const QUrl& server, AnswerSink& sink);
    QByteArray readErrorBody(http::response_parser<AnswerBody>& parser, beast::flat_buffer& buffer,
                             std::size_t& budget, const HttpClient& client);
    void readHead(beast::flat_buffer& buffer, std::size_t& budget, milliseconds limit);
    void readBody(http::response_parser<AnswerBody>& parser, beast::flat_buffer& buffer, std::size_t& budget,
                  const HttpClient& client);

    HttpError lineTooLong() const {
        return connection.Error(UserText::Get("strLineTooLong").arg(HttpClient::MaxLineLength), Kind::Other);
    }
    HttpError headerTooLarge() const {
        return connection.Error(
            UserText::Get("strHeaderTooLarge").arg(connection.Where()).arg(HttpClient::MaxHeaderBytes / 1024),
            Kind::TooLarge);
    }
    // Whole MiB from 1 MiB up, rounded down: 52428800 >> 20 gives 50. A smaller limit is told in
    // bytes, as it would read as 0 MiB.
    HttpError bodyTooLarge(qint64 max) const {
        const QString size =
            max >= (1 << 20) ? UserText::Get("strMiB").arg(max >> 20) : UserText::Get("strBytes").arg(max);
        return connection.Error(UserText::Get("strBodyTooLarge").arg(connection.Where(), size),
                                Kind::TooLarge);
    }
    HttpError malformed(const error_code& ec) const {
        return connection.Error(UserText::Get("strMalformedAnswer").arg(text(ec)), Kind::Other);
    }
};

// Asks the proxy for a tunnel to the server; its credentials go with this request only.
void HttpClient::Private::tunnel(const HttpClient& client, const QUrl& server) {
    const QByteArray target = authority(server, true);
    http::request<http::empty_body> req{http::verb::connect, view(target), 11};
    req.insert("Host", view(target));
    if (!client.Proxy.Username.isEmpty())
        req.insert("Proxy-Authorization", view(basicCredentials(client.Proxy)));
    connection.Write(req, client.ReadTimeout);
    beast::flat_buffer buffer;
    std::size_t budget = HttpClient::MaxHeaderBytes;
    // Only the head is read: what follows a 2xx answer to CONNECT is the tunnel's own traffic and
    // no body.
    std::optional<http::response_parser<http::empty_body>> parser;
    const QByteArray statusLine = readFinalHead(parser, buffer, budget, client.ReadTimeout);
    const int status = parser->get().result_int();
    if (status / 100 != 2)
        throw connection.Error(QString::fromLatin1(statusLine), Kind::TunnelRefused, status);
}

// Reads until the blank line that ends an answer's head, checking each line's length and the
// head's size as they arrive, so that an endless line or an endless head fails instead of
// filling memory. The head's bytes are taken from the budget.
void HttpClient::Private::readHead(beast::flat_buffer& buffer, std::size_t& budget, milliseconds limit) {
    // Offsets instead of pointers, kept across reads: the buffer may move its bytes when it grows,
    // and scanned makes sure no byte is looked at twice.
    std::size_t lineStart = 0;
    std::size_t scanned = 0;
    for (;;) {
        const char* data = static_cast<const char*>(buffer.data().data());
        const std::size_t size = buffer.size();
        for (; scanned < size; ++scanned) {
            if (data[scanned] != '\n')
                continue;
            // The line feed at index scanned makes the head scanned + 1 bytes long, so the index
            // has to stay below the budget. This also keeps the subtraction below from wrapping
            // round.
            if (scanned >= budget)
                throw headerTooLarge();
            std::size_t length = scanned - lineStart;
            if (length > 0 && data[scanned - 1] == '\r')
                --length;
            if (length > HttpClient::MaxLineLength)
                throw lineTooLong();
            // The blank line ends the head. Its bytes stay in the buffer for the parser; only the
            // budget is reduced here.
            if (length == 0) {
                budget -= scanned + 1;
                return;
            }
            lineStart = scanned + 1;
        }
        // The unfinished line may hold one byte more than the limit, since a carriage return whose
        // line feed has not arrived does not count as part of it.
        if (size - lineStart > HttpClient::MaxLineLength + 1)
            throw lineTooLong();
        // No blank line has been found so far, so a buffer already larger than the budget cannot
        // hold a head that fits.
        if (size > budget)
            throw headerTooLarge();
        // Before the answer, a close without TLS's own close is a close all the same.
        const error_code closed = connection.ReadSome(buffer, limit);
        // lineStart is still 0 until one full line has arrived. A connection that ends before
        // that, even in the middle of the status line, counts as closed without an answer; after
        // it, the head counts as incomplete.
        if (closed && lineStart == 0)
            throw connection.Error(QString::fromLatin1(ClosedGracefully), Kind::Closed);
        if (closed)
            throw connection.Error(UserText::Get("strHeaderIncomplete"), Kind::Other);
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
    // Leaves out a header whose value is empty, so clearing a field of Request removes its line.
    // The lines are sent in the order of the calls below.
    const auto add = [&req](const char* name, const QByteArray& value) {
        if (!value.isEmpty())
            req.insert(name, view(value));
    };
    const RequestFields& f = client.Request;
    add("Connection", f.Connection);
    add("Content-Type", f.ContentType);
    // A POST with an empty body still announces its length, since "0" is not an empty value.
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
    // No store exists until an answer has set a cookie. The server's address decides which cookies
    // apply, also when the request goes to a proxy.
    if (cookies)
        add("Cookie", cookies->CookieLine(server));
    req.body().assign(body.constData(), std::size_t(body.size()));
    return req;
}

void HttpClient::Private::exchange(const HttpClient& client, const QUrl& server,
                                   const http::request<http::string_body>& req, AnswerSink& sink,
                                   CancelFlag* cancel) {
    connection.Begin(client.Destination(server), client.ExchangeTimeout, cancel);
    // The destructor clears the flag's action on success and on a throw alike, after End has run,
    // so that a later Cancel does not call into an exchange that is over.
    struct ClearAction {
        CancelFlag* flag;
        ~ClearAction() {
            if (flag)
                flag->ClearAction();
        }
    } clearAction{cancel};
    try {
        if (client.Proxy.Server.isEmpty())
            connection.Connect(server.host(), port(server), client.ConnectTimeout);
        else
            connection.Connect(client.Proxy.Server, client.Proxy.Port, client.ConnectTimeout);
        // The order matters: the tunnel is asked for in plain HTTP, and TLS then runs through it
        // with the server. StartTls therefore gets the server's name and not the proxy's.
        if (secure(server)) {
            if (!client.Proxy.Server.isEmpty())
                tunnel(client, server);
            connection.StartTls(server.host(QUrl::FullyEncoded), client.ReadTimeout);
        }
        connection.Write(req, client.ReadTimeout);
        readAnswer(client, server, sink);
        // Reached only after a complete 2xx answer. A refusal leaves readAnswer as a throw, so it
        // ends with false below even when its body was read whole.
        connection.End(true);
    } catch (...) {
        connection.End(false);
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
        // The budget is not refilled between heads, so a server sending interim answers without
        // end runs into the header limit.
        readHead(buffer, budget, limit);
        statusLine = firstLine(buffer);
        // A parser reads one message, so each head gets a new one: after a 100 the following 200
        // starts afresh.
        parser.emplace();
        // readHead has already checked the head's size. The body's limit is lifted too, because
        // the parser would otherwise fail on a large Content-Length here, before the status is
        // known, and a refusal would be lost behind that error.
        parser->header_limit(std::numeric_limits<std::uint32_t>::max());
        parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        // Makes put stop after the header, so that no body byte reaches the sink before the caller
        // has set it.
        parser->eager(false);
        error_code ec;
        // Removes what the parser used; body bytes that came with the head stay in the buffer for
        // readBody.
        buffer.consume(parser->put(buffer.data(), ec));
        if (ec || !parser->is_header_done())
            throw malformed(ec);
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
    // Done before the status is looked at, so cookies of a refusal or a redirect are kept as well.
    takeCookies(setCookies, server);
    // Redirects are not followed: a 302 is thrown like a 404, with its status line as the message.
    if (header.result_int() / 100 != 2) {
        HttpError refusal =
            connection.Error(QString::fromLatin1(statusLine), Kind::Status, header.result_int());
        // Kept as the raw text; RequestedWait turns it into a time when the message is made.
        const auto retryAfter = header.find(http::field::retry_after);
        if (retryAfter != header.end())
            refusal.setRetryAfter(
                QByteArray(retryAfter->value().data(), qsizetype(retryAfter->value().size())));
        if (client.ReadErrorBody)
            refusal.setBody(readErrorBody(*parser, buffer, budget, client));
        throw refusal;
    }
    // A chunked answer, or one that runs until the connection closes, has no length here. The
    // limit set in readBody covers those.
    const auto length = parser->content_length();
    if (length && *length > std::uint64_t(client.MaxAnswerBytes))
        throw bodyTooLarge(client.MaxAnswerBytes);
    // The parser's reader holds a reference to this pointer, so setting it now still reaches it;
    // it has to happen before the first put of body bytes.
    parser->get().body() = &sink;
    readBody(*parser, buffer, budget, client);
}

// A refusal's body, or nothing when it cannot be read whole: the refusal itself still says more
// than a time-out or a cut body would. A cancel stays a cancel.
QByteArray HttpClient::Private::readErrorBody(http::response_parser<AnswerBody>& parser,
                                              beast::flat_buffer& buffer, std::size_t& budget,
                                              const HttpClient& client) {
    // The refusal is already on its way to the caller, so a body over the limit is skipped without
    // an error of its own.
    const auto length = parser.content_length();
    if (length && *length > std::uint64_t(client.MaxAnswerBytes))
        return {};
    CollectedBody body;
    parser.get().body() = &body;
    try {
        readBody(parser, buffer, budget, client);
    } catch (const HttpError& error) {
        // The user's cancel must not be reported as a refusal, so it replaces the one being built.
        if (error.kind() == Kind::Cancelled)
            throw;
        return {};
    }
    return std::move(body.bytes);
}

// Feeds the parser what arrives until the answer is complete. Chunk extensions are taken from the
// header budget; a chunk line or a trailer section still incomplete may not hold more than what
// is left of it.
void HttpClient::Private::readBody(http::response_parser<AnswerBody>& parser, beast::flat_buffer& buffer,
                                   std::size_t& budget, const HttpClient& client) {
    // Counts the bytes that really arrive, which also stops an answer whose size was not
    // announced.
    parser.body_limit(std::uint64_t(client.MaxAnswerBytes));
    parser.eager(true);
    // The parser keeps a reference to this callback and no copy, so it has to be a named object
    // that lives until the last put. With 100 bytes left, an extension of 30 leaves 70, and one of
    // 80 after it fails.
    auto takeExtensions = [&budget](std::uint64_t, beast::string_view extensions, error_code& ec) {
        if (extensions.size() > budget)
            ec = http::error::header_limit;
        else
            budget -= extensions.size();
    };
    parser.on_chunk_header(takeExtensions);
    // Gives the parser's codes the client's own wording. A body cut short is put down to the
    // connection; what remains is a malformed answer.
    const auto failed = [&](const error_code& ec) {
        if (ec == http::error::body_limit)
            return bodyTooLarge(client.MaxAnswerBytes);
        if (ec == http::error::header_limit)
            return headerTooLarge();
        if (ec == http::error::partial_message)
            return connection.TransferError(ec, client.ReadTimeout);
        return malformed(ec);
    };
    for (;;) {
        error_code ec;
        while (buffer.size() > 0 && !parser.is_done()) {
            const std::size_t used = parser.put(buffer.data(), ec);
            buffer.consume(used);
            // A chunk line or trailer is not complete yet. Its bytes stay in the buffer and are
            // parsed again together with the next ones.
            if (ec == http::error::need_more)
                break;
            if (ec)
                throw failed(ec);
        }
        // Checked before reading: a server may keep the connection open after its answer, and one
        // more read would wait until the time-out. An answer with Content-Length 0 ends here
        // without a read.
        if (parser.is_done())
            return;
        if (buffer.size() > budget)
            throw headerTooLarge();
        ec = connection.ReadSome(buffer, client.ReadTimeout);
        // Without TLS's own close, an answer that runs to the end of the connection may be cut.
        if (ec == asio::ssl::error::stream_truncated)
            throw connection.TransferError(http::error::partial_message, client.ReadTimeout);
        if (ec) {
            // Lets the parser judge the close and replaces the code in ec. It is a proper end for
            // an answer with neither length nor chunks, and a partial message when announced bytes
            // are missing.
            parser.put_eof(ec);
            if (ec)
                throw failed(ec);
            return;
        }
    }
}

HttpClient::HttpClient() : d(std::make_unique<Private>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::ClearProxy() {
    Proxy = ProxyParams{};
}

QString HttpClient::Destination(const QUrl& server) const {
    // An empty Server means a direct connection. FailureCause recognises a proxy by the start of
    // this text, so both have to use the same entry.
    if (!Proxy.Server.isEmpty())
        return UserText::Get("strTheProxy").arg(QStringLiteral("%1:%2").arg(Proxy.Server).arg(Proxy.Port));
    return QStringLiteral("%1:%2").arg(server.host()).arg(port(server));
}

QByteArray HttpClient::Get(const QUrl& url, CancelFlag* cancel) {
    return Get(url, originTarget(url), cancel);
}

QByteArray HttpClient::Get(const QUrl& server, const QByteArray& target, CancelFlag* cancel) {
    // The bytes go to the caller only when the exchange succeeds; on a throw, what was collected
    // so far is dropped with this object.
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
    // A target "/a/b?x=1" gives the path "/a/b" for the cookies, while the request line carries
    // the target unchanged.
    const qsizetype query = target.indexOf('?');
    url.setPath(QString::fromLatin1(query < 0 ? target : target.left(query)), QUrl::TolerantMode);
    d->exchange(*this, url, d->build(*this, http::verb::get, url, target, {}), sink, cancel);
}

void HttpClient::Post(const QUrl& url, const QList<QByteArray>& formLines, AnswerSink& sink,
                      CancelFlag* cancel) {
    QByteArray body;
    // Puts an ampersand after each line, the last one included: "a=1" and "b=2" become "a=1&b=2&".
    // Nothing is escaped here, so the lines have to come in already encoded.
    for (const QByteArray& line : formLines)
        body += line + '&';
    d->exchange(*this, url, d->build(*this, http::verb::post, url, originTarget(url), body), sink, cancel);
}

void HttpClient::PostBody(const QUrl& url, const QByteArray& body, AnswerSink& sink, CancelFlag* cancel) {
    // Sends the bytes as they are; their type is what Request.ContentType says, so the caller sets
    // that to match.
    d->exchange(*this, url, d->build(*this, http::verb::post, url, originTarget(url), body), sink, cancel);
}

void HttpClient::Private::takeCookies(const QList<QByteArray>& setCookieValues, const QUrl& server) {
    // Returns before the module is looked for, which keeps Qt Network out of exchanges without
    // cookies.
    if (setCookieValues.isEmpty())
        return;
    if (!cookies && !cookiesUnavailable) {
        ModuleLoader loader(CookieModule, ModuleLoader::Folders(QCoreApplication::applicationDirPath()));
        if (CookieStoreMaker* maker = loader.Load<CookieStoreMaker>())
            cookies = maker->NewStore();
        // Also set when the module loads but hands out no store.
        cookiesUnavailable = !cookies;
    }
    if (cookies)
        cookies->TakeFromAnswer(setCookieValues, server);
}
