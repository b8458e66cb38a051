#pragma once

#include "translation/HostLookup.h"
#include "translation/HttpClient.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
// Under the sanitizers GCC takes Beast's empty optional content length for an uninitialised one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/beast/http.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <memory>
#include <optional>

class CancelFlag;

// The connection of the client's exchange, plain or over TLS. Its asynchronous operations run
// one at a time on its own io_context, on the calling thread, so that each step has its deadline
// and the exchange its own, and a cancel (posted from another thread) closes the socket between
// two steps. Its failures are HttpErrors that name where the exchange goes.
class HttpConnection {
public:
    using Clock = std::chrono::steady_clock;
    using milliseconds = std::chrono::milliseconds;

    // A new exchange with `where` (for messages), ended after exchangeLimit at the latest; the
    // cancel flag may stop it until End.
    void Begin(const QString& where, milliseconds exchangeLimit, CancelFlag* cancel);
    // Closes the connection: after a whole answer, shutting the socket down first.
    void End(bool answered);

    // Finding the host and connecting share the limit.
    void Connect(const QString& host, int port, milliseconds limit);
    // TLS over the connection as TlsPolicy says; host is the address's, as given.
    void StartTls(const QString& host, milliseconds limit);
    void Write(const boost::beast::http::request<boost::beast::http::string_body>& req, milliseconds limit);
    void Write(const boost::beast::http::request<boost::beast::http::empty_body>& req, milliseconds limit);
    // Adds what arrives within the limit to the buffer. The end of the connection is given back
    // (eof, or ssl::error::stream_truncated for a TLS peer that closes without saying so); any
    // other failure is thrown.
    boost::system::error_code ReadSome(boost::beast::flat_buffer& buffer, milliseconds limit);

    HttpError Error(const QString& message, HttpError::Kind kind, int status = 0) const;
    HttpError TransferError(const boost::system::error_code& ec, milliseconds limit) const;
    const QString& Where() const { return m_where; }

private:
    template <class Start>
    boost::system::error_code await(Start start, Clock::time_point deadline, bool onSocket = true);
    template <class Operation> auto onStream(Operation operation) {
        return m_tls ? operation(*m_tls) : operation(m_socket);
    }
    template <class Body> void write(const boost::beast::http::request<Body>& req, milliseconds limit);
    template <class Handler>
    void lookUp(const QString& host, int port, std::shared_ptr<HostLookup::Endpoints> endpoints,
                Handler handler);
    HttpError connectError(const boost::system::error_code& ec, milliseconds limit) const;
    void stop();

    boost::asio::io_context m_io;
    // Declared after the io_context, which its answer is posted to.
    std::optional<HostLookup> m_lookup;
    boost::asio::ip::tcp::socket m_socket{m_io};
    // Over TLS the socket moves into the stream for the rest of the exchange.
    std::optional<boost::asio::ssl::context> m_tlsContext;
    std::optional<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>> m_tls;
    QString m_where;
    bool m_stopRequested = false;
    Clock::time_point m_deadline;
    milliseconds m_exchangeLimit{};
};
