#pragma once

#include <QString>

#include <boost/asio/ssl/context.hpp>

// How the client speaks TLS: version 1.2 or later, the peer's certificate verified against the
// system's store as OpenSSL's default paths find it (SSL_CERT_FILE and SSL_CERT_DIR honoured),
// and the host's name sent (SNI) and checked against the certificate.
namespace TlsPolicy {

// Once for all connections of a client.
void Configure(boost::asio::ssl::context& context);
// Before the handshake with host (a name or an address, as in the address the user gave).
void ForHost(SSL* ssl, const QString& host);
// Why the certificate of host was not trusted, when the handshake failed for that; else empty.
QString CertificateProblem(SSL* ssl, const QString& host);

} // namespace TlsPolicy
