/*
 * Sets up certificate checking for a client's TLS connections and words the reason when it fails.
 * Configure is called once on the shared context; ForHost then has to run on a connection's SSL
 * object before its handshake, which sends and checks what was set there. CertificateProblem reads
 * the result that the handshake left on the same object.
 */
#include "translation/TlsPolicy.h"

#include "core/UserText.h"

#include <boost/asio/ip/address.hpp>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace {

// In words: the usual reasons for a certificate that cannot be trusted.
QString reason(long result) {
    switch (result) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return UserText::Get("strCertExpired");
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return UserText::Get("strCertNotYetValid");
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return UserText::Get("strCertOtherHost");
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return UserText::Get("strCertSelfSigned");
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return UserText::Get("strCertUnknownIssuer");
    default:
        // Empty means that there are no plain words for this result; CertificateProblem then shows
        // OpenSSL's own text alone.
        return QString();
    }
}

} // namespace

void TlsPolicy::Configure(boost::asio::ssl::context& context) {
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    context.set_default_verify_paths();
    context.set_verify_mode(boost::asio::ssl::verify_peer);
}

void TlsPolicy::ForHost(SSL* ssl, const QString& host) {
    const std::string name = host.toStdString();
    boost::system::error_code notAnAddress;
    boost::asio::ip::make_address(name, notAnAddress);
    if (!notAnAddress) {
        // An address is checked against the certificate's addresses and is no server name.
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name.c_str());
        return;
    }
    SSL_set_tlsext_host_name(ssl, name.c_str());
    SSL_set1_host(ssl, name.c_str());
}

QString TlsPolicy::CertificateProblem(SSL* ssl, const QString& host) {
    const long result = SSL_get_verify_result(ssl);
    // OpenSSL also reports X509_V_OK when no certificate was received, so a handshake that failed
    // for another reason gives the empty string.
    if (result == X509_V_OK)
        return QString();
    const QString openssl = QString::fromLatin1(X509_verify_cert_error_string(result));
    const QString why = reason(result);
    return why.isEmpty() ? UserText::Get("strUntrusted").arg(host, openssl)
                         : UserText::Get("strUntrustedBecause").arg(host, why, openssl);
}
