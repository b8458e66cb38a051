#include "support/StandInService.h"
#include "support/TestCertificates.h"
#include "support/Tinyproxy.h"
#include "translation/CancelFlag.h"
#include "translation/HttpClient.h"
#include "translation/ResultParser.h"
#include "translation/Translation.h"

#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Server = TestCertificates::Server;
using Result = TranslationOutcome::Result;

// Long enough to be sent as a POST, while the short default text goes out as a GET.
const QString LongText(1960, QLatin1Char('a'));

// Unlike a raw request, Translate() parses the answer and returns an outcome with result, text and
// cause. The null pointer means that these calls cannot be cancelled.
TranslationOutcome translate(HttpClient& http, const QUrl& service,
                             const QString& text = QStringLiteral("Hi")) {
    return Translate(http, text, QStringLiteral("en"), QStringLiteral("ar"), nullptr, service);
}

// The request with its Host line's port taken out, so that two stand-ins' requests compare.
QByteArray withoutPort(QByteArray request, quint16 port) {
    return request.replace("Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n", "Host: 127.0.0.1\r\n");
}

} // namespace

// Certificates are shared by the whole run, while services, proxies and clients are made anew in
// each test or row.
class TestHttps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void requestInsideAsPlain_data();
    void requestInsideAsPlain();
    void tunnelRequest_data();
    void tunnelRequest();
    void serverName();
    void untrustedCertificate_data();
    void untrustedCertificate();
    void tunnelRefused_data();
    void tunnelRefused();
    void silentPeers_data();
    void silentPeers();
    void cancelDuringTheHandshake();
    void boundsOverTls_data();
    void boundsOverTls();

private:
    // Filled by initTestCase() and read by tlsService(), which must not be called before it.
    std::unique_ptr<TestCertificates> m_certificates;
    // The kind of server picks the certificate; the key file is the same for every kind. The
    // caller owns the service, and dropping the pointer ends it.
    std::unique_ptr<StandInService> tlsService(Server server = Server::Trusted) const {
        return std::make_unique<StandInService>(m_certificates->certificateFile(server),
                                                m_certificates->keyFile());
    }
};

// The client trusts the test's own authority, as OpenSSL programs do, through SSL_CERT_FILE.
void TestHttps::initTestCase() {
    // Qt Test runs this slot before the others and skips them if it fails. The variable has to be
    // set before a client loads its trusted authorities, so no HttpClient is made here.
    m_certificates = std::make_unique<TestCertificates>();
    QVERIFY2(m_certificates->error().isEmpty(), qPrintable(m_certificates->error()));
    qputenv("SSL_CERT_FILE", m_certificates->authorityFile().toLocal8Bit());
}

void TestHttps::requestInsideAsPlain_data() {
    QTest::addColumn<bool>("tunnel");
    QTest::addColumn<QString>("text");
    // The blank in the text has to be encoded in the query, so the GET rows compare that as well.
    QTest::newRow("GET") << false << QStringLiteral("Hi there");
    QTest::newRow("POST") << false << LongText;
    QTest::newRow("GET through a tinyproxy tunnel") << true << QStringLiteral("Hi there");
    QTest::newRow("POST through a tinyproxy tunnel") << true << LongText;
}

// Inside TLS, direct or through a real proxy's tunnel, the request is byte for byte the one
// that goes to a plain service without a proxy, and the translation comes back.
void TestHttps::requestInsideAsPlain() {
    QFETCH(bool, tunnel);
    QFETCH(QString, text);
    StandInService plain;
    HttpClient plainHttp;
    QVERIFY(translate(plainHttp, plain.url(), text).Translated());

    const auto secure = tlsService();
    std::unique_ptr<Tinyproxy> proxy;
    HttpClient http;
    if (tunnel) {
        // The service comes first because the proxy needs its port: the list names the ports to
        // which this tinyproxy allows tunnels.
        proxy = std::make_unique<Tinyproxy>(QStringLiteral("zuser"), QStringLiteral("s3cret"),
                                            QList<quint16>{secure->port()});
        QVERIFY2(proxy->startError().isEmpty(), qPrintable(proxy->startError()));
        http.Proxy = {QStringLiteral("127.0.0.1"), proxy->port(), QStringLiteral("zuser"),
                      QStringLiteral("s3cret")};
    }
    const TranslationOutcome outcome = translate(http, secure->url(), text);
    QVERIFY2(outcome.Translated(), qPrintable(outcome.ShownText()));
    QCOMPARE(outcome.text, QStringLiteral("OK"));
    QCOMPARE(secure->requests().size(), 1);
    // Equality also shows that the proxy credentials stay outside the tunnel, since the plain
    // request was made without a proxy.
    QCOMPARE(withoutPort(secure->requests().first(), secure->port()),
             withoutPort(plain.requests().first(), plain.port()));
}

void TestHttps::tunnelRequest_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("with a user name")
        << "zuser"
        << "CONNECT translate.google.com:443 HTTP/1.1\r\nHost: translate.google.com:443\r\n"
           "Proxy-Authorization: Basic " +
               QByteArray("zuser:s3cret").toBase64() + "\r\n\r\n";
    // The password is set in this row too; without a user name there must be no
    // Proxy-Authorization line.
    QTest::newRow("without a user name")
        << QString()
        << QByteArray("CONNECT translate.google.com:443 HTTP/1.1\r\nHost: translate.google.com:443\r\n\r\n");
}

// The proxy sees the tunnel's request and nothing of the user's: the service's address is
// https:// by default. Here the proxy grants the tunnel and then closes it.
void TestHttps::tunnelRequest() {
    QFETCH(QString, username);
    QFETCH(QByteArray, request);
    StandInService proxy;
    // The 200 lets the client begin its handshake, and the close that follows is what makes it
    // fail.
    proxy.enqueueRaw("HTTP/1.1 200 Connection established\r\n\r\n");
    HttpClient http;
    http.Proxy = {QStringLiteral("127.0.0.1"), proxy.port(), username, QStringLiteral("s3cret")};
    // No service is passed, so the default address applies, and CONNECT has to name it with port
    // 443.
    const TranslationOutcome outcome = Translate(http, QStringLiteral("secret text"), "en", "ar");
    // Comparing the full list also rules out a second attempt and any trace of the text to
    // translate.
    QCOMPARE(proxy.requests(), QList<QByteArray>{request});
    QCOMPARE(
        outcome.cause,
        QStringLiteral("The connection closed during the secure handshake with translate.google.com. (the "
                       "proxy 127.0.0.1:%1)")
            .arg(proxy.port()));
}

void TestHttps::serverName() {
    const auto service = tlsService();
    HttpClient http;
    QVERIFY(translate(http, QUrl(QStringLiteral("https://localhost:%1").arg(service->port()))).Translated());
    QVERIFY(translate(http, service->url()).Translated());
    // An address is no server name.
    QCOMPARE(service->serverNames(), (QList<QString>{QStringLiteral("localhost"), QString()}));
}

void TestHttps::untrustedCertificate_data() {
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("cause");
    QTest::newRow("expired")
        << int(Server::Expired) << "127.0.0.1"
        << "The certificate of 127.0.0.1 cannot be trusted: it has expired (certificate has "
           "expired). Nothing was sent.";
    // One certificate is tried under two hosts because OpenSSL gives a different reason for an
    // address than for a name. The words in brackets are OpenSSL's own, so a library that words
    // them otherwise fails these rows.
    QTest::newRow("another host's, by address") << int(Server::OtherHost) << "127.0.0.1"
                                                << "The certificate of 127.0.0.1 cannot be trusted: it was "
                                                   "made for another host (IP address mismatch). "
                                                   "Nothing was sent.";
    QTest::newRow("another host's, by name") << int(Server::OtherHost) << "localhost"
                                             << "The certificate of localhost cannot be trusted: it was made "
                                                "for another host (hostname mismatch). "
                                                "Nothing was sent.";
    QTest::newRow("self-signed") << int(Server::SelfSigned) << "127.0.0.1"
                                 << "The certificate of 127.0.0.1 cannot be trusted: it is self-signed "
                                    "(self-signed certificate). Nothing was sent.";
    QTest::newRow("unknown issuer")
        << int(Server::UnknownIssuer) << "127.0.0.1"
        << "The certificate of 127.0.0.1 cannot be trusted: its issuer is unknown "
           "(unable to get local issuer certificate). Nothing was sent.";
}

// A certificate that cannot be verified ends the exchange with its cause before any byte of
// the request, and nothing is tried over plain HTTP.
void TestHttps::untrustedCertificate() {
    QFETCH(int, server);
    QFETCH(QString, host);
    QFETCH(QString, cause);
    // The table holds the kind of server as an int, and the cast turns it back.
    const auto service = tlsService(Server(server));
    HttpClient http;
    const TranslationOutcome outcome =
        translate(http, QUrl(QStringLiteral("https://%1:%2").arg(host).arg(service->port())));
    QCOMPARE(int(outcome.result), int(Result::Failed));
    // The text stays the fixed parse error while the reason goes into `cause`, so both have to be
    // checked.
    QCOMPARE(outcome.text, QString::fromLatin1(ResultParser::ParseError));
    QCOMPARE(outcome.cause, cause);
    // Waiting until the connection is gone makes the empty request list final; checked earlier, it
    // could miss bytes still on their way.
    QVERIFY(service->waitForNoConnection(5000));
    QVERIFY(service->requests().isEmpty());
    // Each handshake leaves an entry, so a single one means that the client did not try again.
    QCOMPARE(service->serverNames().size(), 1);
}

void TestHttps::tunnelRefused_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("portAllowed");
    QTest::addColumn<QString>("cause");
    // This hint belongs to refusals over credentials, 401 and 407; the 403 for a forbidden port
    // comes without it.
    const QString credentials =
        QStringLiteral(" The proxy wants a user name and password: check them in Help > Options.");
    QTest::newRow("wrong password")
        << "wrong" << true
        << "The proxy 127.0.0.1:%1 refused the tunnel to the service: \"HTTP/1.0 401 "
           "Unauthorized\"." +
               credentials;
    // A null password tells the test to leave out the user name as well, so that the proxy gets no
    // credentials at all.
    QTest::newRow("no password")
        << QString() << true
        << "The proxy 127.0.0.1:%1 refused the tunnel to the service: \"HTTP/1.0 407 "
           "Proxy Authentication Required\"." +
               credentials;
    QTest::newRow("port not allowed")
        << "s3cret" << false
        << "The proxy 127.0.0.1:%1 refused the tunnel to the service: \"HTTP/1.1 403 "
           "Access violation\".";
}

// A real proxy that refuses the tunnel: its status line is the cause.
void TestHttps::tunnelRefused() {
    QFETCH(QString, password);
    QFETCH(bool, portAllowed);
    QFETCH(QString, cause);
    const auto service = tlsService();
    // For the refused port the proxy is allowed a neighbouring one, so its list is in force but
    // does not match the service.
    Tinyproxy proxy(QStringLiteral("zuser"), QStringLiteral("s3cret"),
                    {quint16(portAllowed ? service->port() : service->port() + 1)});
    QVERIFY2(proxy.startError().isEmpty(), qPrintable(proxy.startError()));
    HttpClient http;
    http.Proxy = {QStringLiteral("127.0.0.1"), proxy.port(),
                  password.isNull() ? QString() : QStringLiteral("zuser"), password};
    const TranslationOutcome outcome = translate(http, service->url());
    // The row's %1 is the proxy's port, known only now.
    QCOMPARE(outcome.cause, cause.arg(proxy.port()));
    QVERIFY(service->requests().isEmpty());
}

void TestHttps::silentPeers_data() {
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("cause");
    const QString noAnswer = QStringLiteral("Timed out: no answer from %1 for 1 seconds.");
    QTest::newRow("proxy silent on CONNECT") << "proxy" << noAnswer.arg("the proxy 127.0.0.1:%1");
    QTest::newRow("proxy silent in the tunnel") << "tunnel" << noAnswer.arg("the proxy 127.0.0.1:%1");
    QTest::newRow("service silent on the handshake") << "plain" << noAnswer.arg("127.0.0.1:%1");
    QTest::newRow("service stopping in the handshake") << "cut" << noAnswer.arg("127.0.0.1:%1");
    QTest::newRow("service stopping in the handshake, within the exchange")
        << "cut, exchange"
        << QStringLiteral("Timed out: the exchange with 127.0.0.1:%1 did not end within 1 seconds.");
}

// The time-outs hold for the tunnel and the handshake.
void TestHttps::silentPeers() {
    QFETCH(QString, peer);
    QFETCH(QString, cause);
    StandInService plain;
    const auto secure = tlsService();
    HttpClient http;
    http.ReadTimeout = std::chrono::milliseconds(1000);
    QUrl url = secure->url();
    quint16 port = secure->port();
    if (peer == "proxy" || peer == "tunnel") {
        plain.enqueueStall(peer == "tunnel" ? QByteArray("HTTP/1.1 200 Connection established\r\n\r\n")
                                            : QByteArray());
        http.Proxy = {QStringLiteral("127.0.0.1"), plain.port(), QString(), QString()};
        port = plain.port();
    } else if (peer == "plain") {
        // The client speaks TLS to a service that knows none and stays silent, so the handshake
        // gets no reply.
        plain.enqueueStall();
        url.setPort(plain.port());
        port = plain.port();
    } else {
        secure->enqueueHandshakeCut();
        if (peer.endsWith("exchange")) {
            // With 30 seconds allowed for a read, just the limit on the whole exchange can end
            // this row after one second. The 10-second bound below would catch the wrong limit
            // acting.
            http.ReadTimeout = std::chrono::seconds(30);
            http.ExchangeTimeout = std::chrono::milliseconds(1000);
        }
    }
    const auto started = std::chrono::steady_clock::now();
    const TranslationOutcome outcome = translate(http, url);
    QCOMPARE(outcome.cause, cause.arg(port));
    QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::seconds(10));
    QVERIFY(secure->requests().isEmpty());
}

void TestHttps::cancelDuringTheHandshake() {
    const auto service = tlsService();
    // The cut handshake keeps the exchange waiting, so there is something to cancel.
    service->enqueueHandshakeCut();
    HttpClient http;
    CancelFlag cancel;
    TranslationOutcome outcome;
    std::thread exchange(
        [&] { outcome = Translate(http, QStringLiteral("Hi"), "en", "ar", &cancel, service->url()); });
    // Gives the other thread time to reach the stopped handshake; cancelling at once could hit the
    // exchange before it has connected.
    QTest::qWait(300);
    const auto cancelled = std::chrono::steady_clock::now();
    cancel.Cancel();
    // `outcome` is written by the other thread and may be read only after the join. The time check
    // after it includes the whole wait for that thread, which has to notice the flag within a
    // second.
    exchange.join();
    QVERIFY(std::chrono::steady_clock::now() - cancelled < std::chrono::seconds(1));
    QCOMPARE(int(outcome.result), int(Result::Cancelled));
    QVERIFY(service->waitForNoConnection(5000));
    // The cut applied to one connection, so the same client must now succeed, which shows that
    // cancelling left nothing behind in it.
    QVERIFY(translate(http, service->url()).Translated());
}

void TestHttps::boundsOverTls_data() {
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("cause");
    QTest::newRow("endless header lines")
        << "service"
        << "Answer too large: The header lines of the answer from 127.0.0.1:%1 are larger than 64 KiB.";
    QTest::newRow("endless header lines from the proxy")
        << "proxy"
        << "Answer too large: The header lines of the answer from the proxy 127.0.0.1:%1 are larger than 64 "
           "KiB.";
    QTest::newRow("body over the limit")
        << "body"
        << "Answer too large: The answer from 127.0.0.1:%1 is larger than 1000 bytes.";
}

// The header and body limits hold inside TLS and for the proxy's answer to CONNECT.
void TestHttps::boundsOverTls() {
    QFETCH(QString, peer);
    QFETCH(QString, cause);
    StandInService proxy;
    const auto service = tlsService();
    HttpClient http;
    // Applies to every row, although the header rows expect the 64 KiB cause: header bytes far
    // beyond 1000 are not counted as body.
    http.MaxAnswerBytes = 1000;
    quint16 port = service->port();
    if (peer == "proxy") {
        // The proxy's status line already grants the tunnel, but its header never ends. The limit
        // has to hold before the handshake, and the cause names the proxy instead of the service.
        proxy.enqueueEndless("HTTP/1.1 200 Connection established\r\n", "X-A: 1\r\n");
        http.Proxy = {QStringLiteral("127.0.0.1"), proxy.port(), QString(), QString()};
        port = proxy.port();
    } else if (peer == "body") {
        // One byte above the limit of 1000, the smallest body that must be refused.
        service->enqueueLargeBody(1001, false);
    } else {
        service->enqueueEndless("HTTP/1.1 200 OK\r\n", "X-A: 1\r\n");
    }
    QCOMPARE(translate(http, service->url()).cause, cause.arg(port));
}

// As in the other test program, the moc file is included last because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestHttps)
#include "test_https.moc"
