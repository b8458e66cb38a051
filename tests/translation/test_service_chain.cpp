#include "support/LibreTranslateStandIn.h"
#include "support/LingvaStandIn.h"
#include "support/TestFiles.h"
#include "translation/CancelFlag.h"
#include "translation/HttpClient.h"
#include "translation/ServiceChain.h"

#include <QtTest>

#include <chrono>
#include <thread>

namespace {

using Result = TranslationOutcome::Result;
using Service = ServiceChain::Service;

// The status line comes without its line end, which is added here. Content-Length must match the
// body: 5 for "sorry".
QByteArray webRefusal(const QByteArray& statusLine) {
    return statusLine + "\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\nsorry";
}

// Three stand-ins and a chain over them, tried in `order`.
struct Services {
    StandInService web;
    LibreTranslateStandIn libre;
    LingvaStandIn lingva;
    HttpClient http;

    ServiceChain chain(const QList<Service>& order, bool tryNext = true) {
        http.ReadTimeout = std::chrono::milliseconds(300);
        ServiceChain chain;
        chain.Order = order;
        chain.TryNext = tryNext;
        chain.WebAddress = web.url();
        chain.LibreTranslateAddress = libre.url().toString();
        // The error queued in allFail repeats this key, so the two texts must stay the same for
        // that test to prove the key is hidden.
        chain.LibreTranslateKey = QStringLiteral("sk-secret-42");
        chain.LingvaAddress = lingva.url().toString();
        return chain;
    }
    TranslationOutcome translate(const ServiceChain& chain, CancelFlag* cancel = nullptr) {
        return TranslateThrough(http, chain, QStringLiteral("Hello"), "en", "ar", cancel);
    }
};

} // namespace

// Qt Test runs a slot once for each row of its _data slot. Tests that send requests build their
// own Services, so no queued answer or counted request carries over to another test.
class TestServiceChain : public QObject {
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void address_data();
    void address();
    void nextOneAfterAFailure_data();
    void nextOneAfterAFailure();
    void allFail();
    void withoutTryNext();
    void oneServiceAsBefore();
    void cancelEndsTheChain();
};

void TestServiceChain::order_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("order");
    QTest::newRow("default") << ""
                             << "web";
    QTest::newRow("all, any case, blanks") << " lingva, LibreTranslate ,WEB"
                                           << "lingva,libretranslate,web";
    QTest::newRow("unknown ignored") << "bing,lingva,deepl"
                                     << "lingva";
    // With unknown names dropped nothing is left, and the result is the same as for an empty text.
    QTest::newRow("only unknown") << "bing"
                                  << "web";
    // A repeated name keeps its first place: the second "lingva" is dropped and "web" stays after
    // the first.
    QTest::newRow("repeats once") << "lingva,web,lingva"
                                  << "lingva,web";
    QTest::newRow("empty names") << ",,libretranslate,"
                                 << "libretranslate";
}

// Parses and writes back, so the expected text is the normal form: lower-case names, commas, no
// blanks.
void TestServiceChain::order() {
    QFETCH(QString, text);
    QFETCH(QString, order);
    QCOMPARE(ServiceChain::OrderText(ServiceChain::OrderFromText(text)), order);
}

void TestServiceChain::address_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("http with port") << "http://localhost:5000" << true;
    // Blanks around an address are accepted, unlike the blank inside the host further down.
    QTest::newRow("https with path") << " https://lt.example.org/api/ " << true;
    QTest::newRow("IPv6") << "http://[::1]:5000" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no scheme") << "localhost:5000" << false;
    QTest::newRow("ftp") << "ftp://lt.example.org" << false;
    QTest::newRow("no host") << "http://" << false;
    // Ports end at 65535.
    QTest::newRow("port too large") << "http://localhost:70000" << false;
    QTest::newRow("blank inside") << "http://local host" << false;
    QTest::newRow("query") << "http://lt.example.org/?a=1" << false;
    QTest::newRow("user in it") << "http://me:pw@lt.example.org" << false;
}

// Checks only whether an address is accepted, not the URL made from it.
void TestServiceChain::address() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(ServiceChain::Address(text).has_value(), valid);
}

void TestServiceChain::nextOneAfterAFailure_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("429") << 0 << webRefusal("HTTP/1.1 429 Too Many Requests");
    QTest::newRow("403") << 0 << webRefusal("HTTP/1.1 403 Forbidden");
    // The status is 200, so the failure has to be seen from the page itself. With no
    // Content-Length, the closing connection marks the end of the body.
    QTest::newRow("captcha page")
        << 0
        << "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" +
               ServiceSample(QStringLiteral("06-sorry-captcha-translate_a-single-gtx-dj1.html"));
    QTest::newRow("time-out") << 1 << QByteArray();
    QTest::newRow("connection closed") << 2 << QByteArray();
}

// The web service fails; LibreTranslate refuses with a 429 as well; Lingva translates.
void TestServiceChain::nextOneAfterAFailure() {
    QFETCH(int, fault);
    QFETCH(QByteArray, raw);
    Services services;
    if (fault == 0)
        services.web.enqueueRaw(raw);
    else if (fault == 1)
        services.web.enqueueStall();
    else
        services.web.enqueueCloseAtOnce();
    // A second failure in a row shows that the chain goes on past more than one service.
    services.libre.enqueueError(429, QStringLiteral("Too many request limits violations"));
    services.lingva.enqueueTranslation(QStringLiteral("مرحبا"));
    const TranslationOutcome outcome =
        services.translate(services.chain({Service::Web, Service::LibreTranslate, Service::Lingva}));
    QCOMPARE(int(outcome.result), int(Result::Translated));
    QCOMPARE(outcome.text, QStringLiteral("مرحبا"));
    QCOMPARE(outcome.service, QStringLiteral("Lingva"));
    QVERIFY(outcome.byLaterService);
    // One request each: a failed service is not asked again before the chain moves on.
    QCOMPARE(services.web.requests().size(), 1);
    QCOMPARE(services.libre.requests().size(), 1);
    QCOMPARE(services.lingva.requests().size(), 1);
}

// One line per service in the order, each its title and its cause; the key in none.
void TestServiceChain::allFail() {
    Services services;
    services.lingva.enqueueError(404, QStringLiteral("Invalid target language"));
    services.libre.enqueueError(403, QStringLiteral("Invalid API key sk-secret-42"));
    services.web.enqueueRaw(webRefusal("HTTP/1.1 429 Too Many Requests"));
    ServiceChain chain = services.chain({Service::Lingva, Service::LibreTranslate, Service::Web});
    const TranslationOutcome outcome = services.translate(chain);
    QCOMPARE(int(outcome.result), int(Result::Failed));
    // What the result pane shows: the failure, then each service's cause in the order tried.
    QCOMPARE(
        outcome.ShownText().split('\n'),
        QStringList({QStringLiteral("ERROR: Failed to parse translation results."),
                     QStringLiteral("Lingva: Invalid target language"),
                     QStringLiteral("LibreTranslate: Invalid API key (key)"),
                     QStringLiteral("Web service: The service at 127.0.0.1:%1 answered \"HTTP/1.1 429 Too "
                                    "Many Requests\". The service gets too many requests from this address: "
                                    "try again later.")
                         .arg(services.web.port())}));
    QVERIFY(!outcome.ShownText().contains(QLatin1String("sk-secret-42")));
    // Without an address, a service says what to do and the next one is tried.
    chain.LibreTranslateAddress.clear();
    // Without a scheme this is no valid address, so Lingva fails with a cause that quotes the text
    // as it was set.
    chain.LingvaAddress = QStringLiteral("lingva.example");
    chain.Order = {Service::LibreTranslate, Service::Lingva};
    QCOMPARE(
        services.translate(chain).cause,
        QStringLiteral("LibreTranslate: No address is set for LibreTranslate: set one in Help > Options.\n"
                       "Lingva: The address of Lingva, \"lingva.example\", is not an http:// or https:// "
                       "address: correct it in Help > Options."));
}

void TestServiceChain::withoutTryNext() {
    Services services;
    services.libre.enqueueError(429, QStringLiteral("Slow down"));
    // The web service stands second but must not be asked. The cause is then the service's own
    // message, without the title that allFail expects before each one.
    const TranslationOutcome outcome =
        services.translate(services.chain({Service::LibreTranslate, Service::Web}, false));
    QCOMPARE(outcome.cause, QStringLiteral("Slow down"));
    QCOMPARE(outcome.service, QStringLiteral("LibreTranslate"));
    // Gives an unwanted request 200 ms to show up.
    QVERIFY(!services.web.waitForRequests(1, 200));
}

// The web service alone fails exactly as it always did, and translates as the first one.
void TestServiceChain::oneServiceAsBefore() {
    Services services;
    services.web.enqueueRaw(webRefusal("HTTP/1.1 429 Too Many Requests"));
    // Built before the direct call, because chain() sets the client's time-out and both calls
    // should run under the same one.
    const ServiceChain chain = services.chain({Service::Web});
    const TranslationOutcome alone =
        Translate(services.http, QStringLiteral("Hello"), "en", "ar", nullptr, services.web.url());
    services.web.enqueueRaw(webRefusal("HTTP/1.1 429 Too Many Requests"));
    const TranslationOutcome chained = services.translate(chain);
    QCOMPARE(chained.ShownText(), alone.ShownText());
    const TranslationOutcome translated = services.translate(chain);
    QCOMPARE(translated.text, QStringLiteral("OK"));
    QVERIFY(!translated.byLaterService);
    // Request 0 is the direct call, 1 the refused chained one, 2 the translated one: the chain
    // must send exactly what the direct call sends.
    QCOMPARE(services.web.requests().value(2), services.web.requests().value(0));
}

void TestServiceChain::cancelEndsTheChain() {
    Services services;
    services.web.enqueueStall();
    CancelFlag cancel;
    TranslationOutcome outcome;
    const ServiceChain chain = services.chain({Service::Web, Service::Lingva});
    // Must follow chain(), which sets 300 ms. With that, the stall could time out and the chain
    // move on to Lingva before the cancel arrives.
    services.http.ReadTimeout = std::chrono::seconds(10);
    std::thread run([&] { outcome = services.translate(chain, &cancel); });
    // Waits until the request has reached the service, so that the cancel interrupts a running
    // request and not one yet to start.
    QVERIFY(services.web.waitForRequests(1, 5000));
    cancel.Cancel();
    // The thread writes `outcome`, so it may be read only after the join.
    run.join();
    QCOMPARE(int(outcome.result), int(Result::Cancelled));
    QVERIFY(!services.lingva.service().waitForRequests(1, 200));
}

QTEST_GUILESS_MAIN(TestServiceChain)
#include "test_service_chain.moc"
