/*
 * Compares, word for word, the cause text that a failed translation gives the user, with local
 * peers playing the proxy and the service. main() sets up the private resolver before it creates
 * the application object and keeps the result in ResolverError; hostNotFound() alone looks at it,
 * so the other tests still run where the setup fails. Each slot ending in _data fills the table
 * for the slot of the same name. Expected texts for local peers take the port as %1, because it is
 * known only once the peer has started.
 */
#include "support/LibreTranslateStandIn.h"
#include "support/StandInResolver.h"
#include "support/StandInService.h"
#include "support/Tinyproxy.h"
#include "translation/FailureCause.h"
#include "translation/HttpClient.h"
#include "translation/LibreTranslate.h"
#include "translation/Translation.h"

#include <QDateTime>
#include <QtTest>

namespace {

const QString ProxyHint =
    QStringLiteral("The proxy wants a user name and password: check them in Help > Options.");

// Why the private resolver could not be set up; empty once it is.
QString ResolverError;

// This process gets a mount namespace of its own in which /etc/resolv.conf names a loopback
// nameserver where none listens: a name that /etc/hosts does not hold is then not found at
// once, and no query leaves the machine. Done before any thread starts, as unshare needs.
void UsePrivateResolver() {
    // No test is running yet that could fail, so the error text is stored for a later QVERIFY2.
    ResolverError = StandInResolver::UseNameServerInPrivateMounts(QStringLiteral("127.0.0.1"), 1, 1);
}

// A null value leaves the header line out, while an empty one that is not null would send the line
// with nothing behind the colon. The body is empty, so the client can build its message from the
// status line and this header alone.
QByteArray TooManyRequests(const QByteArray& retryAfter) {
    const QByteArray field = retryAfter.isNull() ? QByteArray() : "Retry-After: " + retryAfter + "\r\n";
    return "HTTP/1.1 429 Too Many Requests\r\n" + field + "Content-Length: 0\r\n\r\n";
}

} // namespace

// What a failure tells the user to do next, from real peers: a tinyproxy that refuses the
// credentials, a service that asks for a pause, a host that is not found.
class TestFailureHints : public QObject {
    Q_OBJECT

private slots:
    void proxyCredentials_data() {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("status"); // tinyproxy's own answers
        QTest::newRow("wrong password") << "zuser"
                                        << "wrong"
                                        << "HTTP/1.0 401 Unauthorized";
        QTest::newRow("wrong user") << "other"
                                    << "s3cret"
                                    << "HTTP/1.0 401 Unauthorized";
        QTest::newRow("none") << ""
                              << ""
                              << "HTTP/1.0 407 Proxy Authentication Required";
    }
    void proxyCredentials() {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(QString, status);
        // The proxy takes this one pair only; the first two rows each get one half of it wrong.
        Tinyproxy proxy(QStringLiteral("zuser"), QStringLiteral("s3cret"));
        QVERIFY2(proxy.startError().isEmpty(), qPrintable(proxy.startError()));
        StandInService service;
        HttpClient http;
        http.Proxy = {QStringLiteral("127.0.0.1"), proxy.port(), userName, password};
        const TranslationOutcome outcome = Translate(http, "hello", "en", "ar", nullptr, service.url());
        QCOMPARE(outcome.result, TranslationOutcome::Result::Failed);
        // The first arg() fills %1, and the call with two arguments then fills %2 and %3 in one
        // pass, so a percent sign in the status could not be taken for a marker.
        QCOMPARE(outcome.cause, QStringLiteral("The answer through the proxy 127.0.0.1:%1 was \"%2\". %3")
                                    .arg(proxy.port())
                                    .arg(status, ProxyHint));
        // The refusal is the proxy's own: nothing was passed on to the service.
        QVERIFY(service.requests().isEmpty());
    }

    // A service's own 401 is not the proxy's.
    void serviceCredentialsAreNotTheProxys() {
        StandInService service;
        service.enqueueRaw("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n");
        HttpClient http;
        const TranslationOutcome outcome = Translate(http, "hello", "en", "ar", nullptr, service.url());
        // No proxy is set, so the cause names the service and ends after its status line, with no
        // hint about credentials.
        QCOMPARE(outcome.cause, QStringLiteral("The service at 127.0.0.1:%1 answered \"HTTP/1.1 401 "
                                               "Unauthorized\".")
                                    .arg(service.port()));
    }

    void retryAfter_data() {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("hint");
        const QString later =
            QStringLiteral("The service gets too many requests from this address: try again later.");
        const QString wait =
            QStringLiteral("The service gets too many requests from this address and asks to wait %1 before "
                           "the next one.");
        // The date is fixed when the table is filled, before the row runs. A second later 300 is
        // down to 299 seconds, which still rounds up to 5 minutes.
        const auto date = [](qint64 fromNow) {
            return QDateTime::currentDateTimeUtc().addSecs(fromNow).toString(Qt::RFC2822Date).toLatin1();
        };
        QTest::newRow("none") << QByteArray() << later;
        QTest::newRow("1 second") << QByteArray("1") << wait.arg("1 second");
        // Spaces around the number are dropped, and 90 seconds are not yet turned into minutes.
        QTest::newRow("seconds") << QByteArray(" 90 ") << wait.arg("90 seconds");
        // 121 seconds are 2 minutes and 1 second; rounding down would name a wait that is too
        // short.
        QTest::newRow("minutes, rounded up") << QByteArray("121") << wait.arg("3 minutes");
        QTest::newRow("hours") << QByteArray("7200") << wait.arg("2 hours");
        QTest::newRow("a date") << date(300) << wait.arg("5 minutes");
        QTest::newRow("an HTTP date in GMT")
            << QDateTime::currentDateTimeUtc()
                   .addSecs(600)
                   .toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                   .toLatin1()
            << wait.arg("10 minutes");
        // With no time left to wait, the hint falls back to the one for a missing header.
        QTest::newRow("a date gone by") << date(-60) << later;
        QTest::newRow("0") << QByteArray("0") << later;
        QTest::newRow("negative") << QByteArray("-30") << later;
        QTest::newRow("not a wait") << QByteArray("soon") << later;
    }
    void retryAfter() {
        QFETCH(QByteArray, retryAfter);
        QFETCH(QString, hint);
        StandInService service;
        service.enqueueRaw(TooManyRequests(retryAfter));
        HttpClient http;
        const TranslationOutcome outcome = Translate(http, "hello", "en", "ar", nullptr, service.url());
        QVERIFY(outcome.tooManyRequests);
        QCOMPARE(outcome.cause, QStringLiteral("The service at 127.0.0.1:%1 answered \"HTTP/1.1 429 Too Many "
                                               "Requests\". %2")
                                    .arg(service.port())
                                    .arg(hint));
    }

    // A service that says in its own words why it refuses keeps them; the wait follows.
    void retryAfterBesideTheServicesWords() {
        LibreTranslateStandIn libre;
        // The 23 bytes of the body are the 21 of the JSON object and its line end.
        libre.service().enqueueRaw(
            "HTTP/1.1 429 TOO MANY REQUESTS\r\nRetry-After: 30\r\nContent-Type: "
            "application/json\r\nContent-Length: 23\r\n\r\n{\"error\":\"Slow down\"}\r\n");
        HttpClient http;
        const TranslationOutcome outcome =
            LibreTranslate::Translate(http, libre.url(), QString(), "hello", "en", "ar", nullptr);
        QVERIFY(outcome.tooManyRequests);
        // The service's words replace the status line, and a full stop is put after them to part
        // them from the wait.
        QCOMPARE(outcome.cause,
                 QStringLiteral("Slow down. The service asks to wait 30 seconds before the next "
                                "request."));
    }

    void hostNotFound_data() {
        QTest::addColumn<bool>("throughProxy");
        QTest::addColumn<QString>("cause");
        QTest::newRow("the service")
            << false
            << "Host not found: the service at zarnovel-test.invalid:8080. Check the "
               "network connection and the service address in Help > Options.";
        QTest::newRow("the proxy")
            << true
            << "Host not found: the proxy zarnovel-proxy.invalid:3128. Check the network "
               "connection and the proxy address in Help > Options.";
    }
    void hostNotFound() {
        QFETCH(bool, throughProxy);
        QFETCH(QString, cause);
        // Without the private resolver a lookup could reach a real nameserver, and the result
        // would depend on the machine's network.
        QVERIFY2(ResolverError.isEmpty(), qPrintable(ResolverError));
        HttpClient http;
        // The service's name cannot be found in this row either, so the cause must name the host
        // whose lookup failed, the proxy.
        if (throughProxy)
            http.Proxy = {QStringLiteral("zarnovel-proxy.invalid"), 3128, QString(), QString()};
        const TranslationOutcome outcome = Translate(
            http, "hello", "en", "ar", nullptr, QUrl(QStringLiteral("http://zarnovel-test.invalid:8080")));
        QCOMPARE(outcome.result, TranslationOutcome::Result::Failed);
        QCOMPARE(outcome.cause, cause);
    }
};

// Written out because QTEST_GUILESS_MAIN creates the application object first, which would be too
// late for the resolver.
int main(int argc, char** argv) {
    UsePrivateResolver();
    QCoreApplication app(argc, argv);
    TestFailureHints test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_failure_hints.moc"
