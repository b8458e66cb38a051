/*
 * Builds test certificates with OpenSSL and writes them as PEM files into the object's temporary
 * folder. The constructor makes the keys first, then two self-signed authorities, then the server
 * certificates, because each signature needs the signer's certificate and key. Only one authority
 * is written out, and the server certificates share a single key file. The first step that fails
 * leaves its message in m_error. The path methods only put names together, so check error() before
 * relying on the files.
 */
#include "support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// In seconds, the unit X509_gmtime_adj takes for its offset.
constexpr long Day = 24 * 60 * 60;
constexpr char ServerNames[] = "DNS:localhost,IP:127.0.0.1";

// Holds null when generation fails; the constructor checks for that before any key is used.
Key newKey() {
    return Key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
}

// X509_add_ext stores a copy (-1 appends it), so the extension made here is freed whether or not
// it was added. Freeing null does nothing.
bool addExtension(X509* certificate, X509V3_CTX& context, int nid, const char* value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    const bool added = extension && X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// Borrowed pointers: the certificate and key must outlive the makeCertificate call that uses them.
struct Issuer {
    X509* certificate;
    EVP_PKEY* key;
};

// A certificate valid from `from` to `to` seconds from now; an authority's when names is null.
// Without an issuer it signs itself.
Certificate makeCertificate(EVP_PKEY* key, const char* commonName, const char* names, long from, long to,
                            const Issuer* issuer) {
    // Static, so that the count goes on from call to call and two certificates of one issuer never
    // share a serial number.
    static long serial = 1;
    Certificate certificate(X509_new(), &X509_free);
    X509* x = certificate.get();
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    // Negative offsets lie in the past: -2 * Day to -Day gives a certificate that ended a day ago.
    X509_gmtime_adj(X509_getm_notBefore(x), from);
    X509_gmtime_adj(X509_getm_notAfter(x), to);
    X509_set_pubkey(x, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // When the certificate signs itself, its own subject becomes the issuer name, so the subject
    // must be set before this.
    X509* const signer = issuer ? issuer->certificate : x;
    X509_set_issuer_name(x, X509_get_subject_name(signer));
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The "hash" value below is computed from the subject's public key in this context, so
    // X509_set_pubkey has to come first.
    X509V3_set_ctx(&context, signer, x, nullptr, nullptr, 0);
    const bool authority = names == nullptr;
    const bool extended =
        addExtension(x, context, NID_basic_constraints,
                     authority ? "critical,CA:TRUE" : "critical,CA:FALSE") &&
        addExtension(x, context, NID_key_usage,
                     authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature") &&
        addExtension(x, context, NID_subject_key_identifier, "hash") &&
        (authority || (addExtension(x, context, NID_subject_alt_name, names) &&
                       addExtension(x, context, NID_ext_key_usage, "serverAuth")));
    // Signing comes last because the signature covers all the fields and extensions set above.
    // X509_sign returns the signature's size, or 0 on failure; the caller then gets null.
    if (!extended || X509_sign(x, issuer ? issuer->key : key, EVP_sha256()) == 0)
        certificate.reset();
    return certificate;
}

// A null certificate gives false, which is how a server certificate that could not be made reaches
// m_error.
bool writeCertificate(const QString& path, X509* certificate) {
    BIO* file = BIO_new_file(qPrintable(path), "w");
    const bool written = file && certificate && PEM_write_bio_X509(file, certificate) == 1;
    BIO_free(file);
    return written;
}

// Without a cipher the key is written unencrypted, so that a server can load it with no
// passphrase.
bool writeKey(const QString& path, EVP_PKEY* key) {
    BIO* file = BIO_new_file(qPrintable(path), "w");
    const bool written =
        file && PEM_write_bio_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    BIO_free(file);
    return written;
}

// The enum value is the index, so the names must keep the order of Server: OtherHost is 2 and
// gives "other-host.pem".
QString fileName(TestCertificates::Server server) {
    static const char* const names[] = {"trusted.pem", "expired.pem", "other-host.pem", "self-signed.pem",
                                        "unknown-issuer.pem"};
    return QLatin1String(names[int(server)]);
}

} // namespace

TestCertificates::TestCertificates() {
    const Key authorityKey = newKey();
    const Key strangerKey = newKey();
    const Key serverKey = newKey();
    if (!authorityKey || !strangerKey || !serverKey) {
        m_error = QStringLiteral("no key could be made");
        return;
    }
    const Certificate authority =
        makeCertificate(authorityKey.get(), "Zarnovel Test Authority", nullptr, -Day, 30 * Day, nullptr);
    const Certificate stranger =
        makeCertificate(strangerKey.get(), "Unknown Test Authority", nullptr, -Day, 30 * Day, nullptr);
    if (!authority || !stranger) {
        m_error = QStringLiteral("no authority could be made");
        return;
    }
    const Issuer trusted{authority.get(), authorityKey.get()};
    const Issuer unknown{stranger.get(), strangerKey.get()};
    EVP_PKEY* const key = serverKey.get();
    // Trusted is the valid case, and each other entry departs from it in one respect: dates, host
    // name or signer. SelfSigned passes no issuer, so the server key signs its own certificate.
    const struct {
        Server server;
        Certificate certificate;
    } servers[] = {
        {Server::Trusted, makeCertificate(key, "localhost", ServerNames, -Day, Day, &trusted)},
        {Server::Expired, makeCertificate(key, "localhost", ServerNames, -2 * Day, -Day, &trusted)},
        {Server::OtherHost, makeCertificate(key, "other.example", "DNS:other.example", -Day, Day, &trusted)},
        {Server::SelfSigned, makeCertificate(key, "localhost", ServerNames, -Day, Day, nullptr)},
        {Server::UnknownIssuer, makeCertificate(key, "localhost", ServerNames, -Day, Day, &unknown)},
    };
    // The stranger's certificate is not written, so a client that trusts authorityFile() finds no
    // issuer for UnknownIssuer. After the first failure the && chains skip the remaining files.
    bool written = writeCertificate(authorityFile(), authority.get()) && writeKey(keyFile(), key);
    for (const auto& [server, certificate] : servers)
        written = written && writeCertificate(certificateFile(server), certificate.get());
    if (!written)
        m_error = QStringLiteral("the certificates could not be made in %1").arg(m_dir.path());
}

QString TestCertificates::authorityFile() const {
    return m_dir.filePath(QStringLiteral("authority.pem"));
}

QString TestCertificates::certificateFile(Server server) const {
    return m_dir.filePath(fileName(server));
}

QString TestCertificates::keyFile() const {
    return m_dir.filePath(QStringLiteral("server-key.pem"));
}
