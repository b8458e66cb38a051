/*
 * Runs the network steps of one HTTP exchange as blocking calls built on asynchronous asio
 * operations. Begin sets the place name, the overall deadline and the cancel hook. Connect,
 * StartTls for TLS, Write and ReadSome then each start an operation through await, which pumps
 * m_io on the calling thread until the operation ends, time runs out or a cancel arrives. End
 * closes the connection. Failures leave as HttpError carrying the place given to Begin, so Begin
 * has to come first.
 */
#include "translation/HttpConnection.h"

#include "core/UserText.h"
#include "translation/CancelFlag.h"
#include "translation/TlsPolicy.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>

#include <memory>
#include <system_error>

namespace asio = boost::asio;
namespace http = boost::beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Kind = HttpError::Kind;

namespace {

QString text(const error_code& ec) {
    return QString::fromStdString(ec.message());
}

// Rounds up, so a limit below one second is not reported as 0: 1 ms gives 1, 1500 ms gives 2, and
// 30000 ms stays 30.
int seconds(std::chrono::milliseconds limit) {
    return int((limit.count() + 999) / 1000);
}

} // namespace

void HttpConnection::Begin(const QString& where, milliseconds exchangeLimit, CancelFlag* cancel) {
    // A cancel posted at the very end of the last exchange must not stop this one.
    m_io.restart();
    m_io.poll();
    // Cleared only after the poll above, because a leftover stop() run by that poll sets the flag
    // again.
    m_stopRequested = false;
    m_where = where;
    m_exchangeLimit = exchangeLimit;
    m_deadline = Clock::now() + exchangeLimit;
    // The action only posts, so stop() runs on the thread pumping m_io and the sockets and the
    // flag are not touched from the cancelling thread.
    if (cancel)
        cancel->SetAction([this] { asio::post(m_io, [this] { stop(); }); });
}

// A whole answer has been read when the connection closes, so no TLS close is sent.
void HttpConnection::End(bool answered) {
    error_code ignored;
    if (answered && !m_tls)
        m_socket.shutdown(tcp::socket::shutdown_both, ignored);
    // After StartTls the connection lives in m_tls, and destroying that stream below is what
    // closes it. Close errors are dropped since the connection is finished either way.
    m_socket.close(ignored);
    m_tls.reset();
}

// Closing the socket makes its pending operation complete with an error, which await relies on to
// drain it. The flag stays set until the next Begin, so a later await reports operation_aborted
// instead of waiting.
void HttpConnection::stop() {
    m_stopRequested = true;
    error_code ignored;
    m_socket.close(ignored);
    if (m_tls)
        m_tls->lowest_layer().close(ignored);
    m_lookup.reset();
}

// Runs one asynchronous operation to its end, its deadline (or the exchange's, when that comes
// first), or a cancel. After a deadline or a cancel the socket is closed and its aborted operation
// run out, since it refers to buffers of the caller; a resolution cannot be aborted, and its late
// end touches nothing but its own state. The exchange's deadline ends the exchange here.
template <class Start>
error_code HttpConnection::await(Start start, Clock::time_point deadline, bool onSocket) {
    // Shared with the handler, because a lookup's handler may still run after this call has
    // returned.
    auto done = std::make_shared<std::optional<error_code>>();
    start([done](const error_code& ec, auto&&...) { *done = ec; });
    // The earlier limit wins: with a 60 s read limit but 20 s left of the exchange, the wait ends
    // after 20 s and is reported as ExchangeTimedOut.
    const Clock::time_point until = std::min(deadline, m_deadline);
    while (!*done && !m_stopRequested) {
        // An io_context that ran out of work is stopped and would return at once without running
        // anything until restarted.
        if (m_io.stopped())
            m_io.restart();
        // A result of 0 can also mean the context ran out of work, so the clock decides whether
        // time is really up.
        if (m_io.run_one_until(until) == 0 && Clock::now() >= until)
            break;
    }
    if (*done && !m_stopRequested)
        return **done;
    // Saved first, because stop() sets the same flag for a deadline too.
    const bool cancelled = m_stopRequested;
    stop();
    while (onSocket && !*done) {
        if (m_io.stopped())
            m_io.restart();
        m_io.run_one();
    }
    if (cancelled)
        return asio::error::operation_aborted;
    if (until == m_deadline)
        throw Error(UserText::Get("strExchangeTookLong").arg(m_where).arg(seconds(m_exchangeLimit)),
                    Kind::ExchangeTimedOut);
    return asio::error::timed_out;
}

HttpError HttpConnection::Error(const QString& message, Kind kind, int status) const {
    return HttpError(message, kind, m_where, status);
}

// Depends on await's convention: operation_aborted stands for a cancel and timed_out for the
// step's own limit.
HttpError HttpConnection::connectError(const error_code& ec, milliseconds limit) const {
    if (ec == asio::error::operation_aborted)
        return Error(UserText::Get("strExchangeCancelled"), Kind::Cancelled);
    if (ec == asio::error::timed_out)
        return Error(UserText::Get("strNoConnectionWithin").arg(m_where).arg(seconds(limit)),
                     Kind::ConnectTimedOut);
    if (ec == asio::error::connection_refused)
        return Error(UserText::Get("strConnectionRefused").arg(m_where), Kind::Refused);
    if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
        ec == asio::error::no_data)
        return Error(UserText::Get("strHostOfNotFound").arg(m_where), Kind::HostNotFound);
    return Error(UserText::Get("strCouldNotConnect").arg(m_where, text(ec)), Kind::Other);
}

HttpError HttpConnection::TransferError(const error_code& ec, milliseconds limit) const {
    if (ec == asio::error::operation_aborted)
        return Error(UserText::Get("strExchangeCancelled"), Kind::Cancelled);
    if (ec == asio::error::timed_out)
        return Error(UserText::Get("strNoAnswerFor").arg(m_where).arg(seconds(limit)), Kind::ReadTimedOut);
    if (ec == asio::error::connection_reset)
        return Error(UserText::Get("strResetByServer"), Kind::Reset);
    if (ec == http::error::partial_message || ec == asio::error::eof)
        return Error(UserText::Get("strClosedBeforeAnswer"), Kind::Other);
    return Error(UserText::Get("strExchangeFailed").arg(text(ec)), Kind::Other);
}

// The system's resolver cannot be interrupted: HostLookup waits for it on a thread that a cancel
// leaves behind, so that neither a cancel nor the end of the io_context waits for the name server.
template <class Handler>
void HttpConnection::lookUp(const QString& host, int port, std::shared_ptr<HostLookup::Endpoints> endpoints,
                            Handler handler) {
    try {
        m_lookup.emplace(m_io, host.toStdString(), static_cast<unsigned short>(port),
                         [endpoints, handler](const error_code& e, const HostLookup::Endpoints& found) {
                             *endpoints = found;
                             // The endpoints are stored before the handler ends the wait, so
                             // Connect finds them filled in.
                             handler(e);
                         });
    } catch (const HostLookup::Busy&) {
        throw Error(UserText::Get("strLookUpBusy").arg(m_where).arg(HostLookup::MostRunning),
                    Kind::ConnectTimedOut);
    } catch (const std::system_error& failed) {
        throw Error(UserText::Get("strLookUpFailed").arg(m_where, QString::fromLocal8Bit(failed.what())),
                    Kind::Other);
    }
}

// One deadline covers both steps: with a 30 s limit, a lookup taking 12 s leaves 18 s for
// connecting. The lookup passes onSocket as false, so await does not wait for it to finish after a
// timeout or cancel.
void HttpConnection::Connect(const QString& host, int port, milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    auto endpoints = std::make_shared<HostLookup::Endpoints>();
    error_code ec = await([&](auto handler) { lookUp(host, port, endpoints, handler); }, deadline, false);
    m_lookup.reset();
    if (!ec)
        ec = await([&](auto handler) { asio::async_connect(m_socket, *endpoints, handler); }, deadline);
    if (ec)
        throw connectError(ec, limit);
}

void HttpConnection::StartTls(const QString& host, milliseconds limit) {
    if (!m_tlsContext) {
        m_tlsContext.emplace(ssl::context::tls_client);
        TlsPolicy::Configure(*m_tlsContext);
    }
    // The socket moves into the TLS stream here, which is why stop() and End also deal with m_tls.
    // The context is built once and reused by later handshakes.
    m_tls.emplace(std::move(m_socket), *m_tlsContext);
    TlsPolicy::ForHost(m_tls->native_handle(), host);
    const error_code ec =
        await([&](auto handler) { m_tls->async_handshake(ssl::stream_base::client, handler); },
              Clock::now() + limit);
    if (!ec)
        return;
    // Asked before the error code is examined, since a rejected certificate otherwise shows up
    // only as a general handshake failure.
    if (const QString problem = TlsPolicy::CertificateProblem(m_tls->native_handle(), host);
        !problem.isEmpty())
        throw Error(problem, Kind::Certificate);
    if (ec == asio::error::eof || ec == ssl::error::stream_truncated)
        throw Error(UserText::Get("strHandshakeClosed").arg(host), Kind::Other);
    if (ec.category() == asio::error::get_ssl_category())
        throw Error(UserText::Get("strNoSecureConnection").arg(host, text(ec)), Kind::Other);
    throw TransferError(ec, limit);
}

// The serializer remembers how far it got, and each partial write gets a fresh limit. With 60 s,
// an upload lasting 100 s passes as long as every round finishes in time; the exchange deadline
// still bounds the total.
template <class Body> void HttpConnection::write(const http::request<Body>& req, milliseconds limit) {
    http::request_serializer<Body> serializer(req);
    while (!serializer.is_done()) {
        const error_code ec = await(
            [&](auto handler) {
                onStream([&](auto& stream) { http::async_write_some(stream, serializer, handler); });
            },
            Clock::now() + limit);
        if (ec)
            throw TransferError(ec, limit);
    }
}

void HttpConnection::Write(const http::request<http::string_body>& req, milliseconds limit) {
    write(req, limit);
}

void HttpConnection::Write(const http::request<http::empty_body>& req, milliseconds limit) {
    write(req, limit);
}

// Returns success or an end of stream (eof or stream_truncated), leaving the caller to judge
// whether the answer was complete; other errors are thrown. The handler writes to a local and to
// the caller's buffer, which works because await finishes the socket operation before it returns
// or throws.
error_code HttpConnection::ReadSome(boost::beast::flat_buffer& buffer, milliseconds limit) {
    std::size_t received = 0;
    const error_code ec = await(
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
    // Committed before the error check, and only the bytes that arrived out of the 65536 reserved;
    // with none received this adds nothing.
    buffer.commit(received);
    if (ec && ec != asio::error::eof && ec != ssl::error::stream_truncated)
        throw TransferError(ec, limit);
    return ec;
}
