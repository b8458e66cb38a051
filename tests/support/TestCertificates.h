#pragma once

#include <QString>
#include <QTemporaryDir>

// A throwaway certificate authority and server certificates for 127.0.0.1 and localhost, made
// in a temporary folder when the object is made and gone with it: no key is ever kept.
class TestCertificates {
public:
    enum class Server { Trusted, Expired, OtherHost, SelfSigned, UnknownIssuer };

    TestCertificates();

    // Empty when all files were written; otherwise what failed.
    const QString& error() const { return m_error; }
    // The authority's certificate, to trust through SSL_CERT_FILE.
    QString authorityFile() const;
    QString certificateFile(Server server) const;
    // The key of every server certificate.
    QString keyFile() const;

private:
    QTemporaryDir m_dir;
    QString m_error;
};
