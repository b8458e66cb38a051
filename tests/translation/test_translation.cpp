#include "support/StandInService.h"
#include "support/TestFiles.h"
#include "translation/CancelFlag.h"
#include "translation/HttpClient.h"
#include "translation/ResultParser.h"
#include "translation/Translation.h"

#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using Result = TranslationOutcome::Result;
// Converted once, so that the table rows and the checks can use them as QString.
const QString ParseError = QString::fromLatin1(ResultParser::ParseError);
const QString ClosedError = QString::fromLatin1(ResultParser::ConnectionClosedError);

// The first argument has no final line end and may hold further header lines, as the 302 row does
// with its Location. The length is taken from the body, so the answer is complete.
QByteArray answer(const QByteArray& statusAndHeader, const QByteArray& body) {
    return statusAndHeader + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Sample 08's header lines, as its capture shows them, in front of a chunked body.
QByteArray sample08Answer(const QByteArray& body) {
    // The capture marks header lines with " > ", and what follows the mark is copied. Lines
    // without a mark or with nothing after it are skipped. Copying ends with Transfer-Encoding,
    // which has to be included because the body below is chunked.
    QByteArray header;
    for (const QByteArray& line :
         ServiceSample(QStringLiteral("08-http-200-headers-chunked-translate_a-single-gtx-2020.txt"))
             .split('\n')) {
        const qsizetype mark = line.indexOf(" > ");
        if (mark < 0 || line.mid(mark + 3).trimmed().isEmpty())
            continue;
        // Trimming also removes a carriage return left over from the split, so each line ends in
        // exactly one line end.
        header += line.mid(mark + 3).trimmed() + "\r\n";
        if (line.contains("Transfer-Encoding"))
            break;
    }
    // Two chunks make the reader join them again; a body of 5 bytes gives chunks of 2 and 3. The
    // body needs at least two bytes, since with one the first chunk would have size 0, and that
    // marks the end.
    const qsizetype half = body.size() / 2;
    // Chunk sizes are hexadecimal by the HTTP standard. The chunk of size 0 and the empty line
    // after it end the body.
    return header + "\r\n" + QByteArray::number(half, 16) + "\r\n" + body.left(half) + "\r\n" +
           QByteArray::number(body.size() - half, 16) + "\r\n" + body.mid(half) + "\r\n0\r\n\r\n";
}

enum Fault { Raw, CloseAtOnce, Reset, Stall, Drip, SlowDrip, EndlessInterim, LargeAnnounced, LargeStreamed };

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void defaultAnswerLimit_data();
    void defaultAnswerLimit();
    void refusedConnection();
    void connectTimeOut();
    void causeThroughProxyKeepsSecrets();
    void cancelBeforeTheExchange();
    void cancelDuringAStall();
    void unescapeSequences_data();
    void unescapeSequences();
};

void TestTranslation::outcomes_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cause");

    const QString here = QStringLiteral("the service at 127.0.0.1:%1");
    const QString Here = QStringLiteral("The service at 127.0.0.1:%1");
    const int ok = int(Result::Translated);
    const int failed = int(Result::Failed);
    QTest::newRow("translation") << int(Raw) << StandInService::translationAnswer(QStringLiteral("x\\u003d1"))
                                 << ok << "x=1" << QString();
    // A 1xx answer is not the final one, so the client has to read on to the translation behind it
    // on the same connection.
    QTest::newRow("interim 100 Continue skipped")
        << int(Raw) << "HTTP/1.1 100 Continue\r\n\r\n" + StandInService::translationAnswer("OK") << ok << "OK"
        << QString();
    QTest::newRow("two interim answers skipped")
        << int(Raw)
        << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX-A: 1\r\n\r\n" +
               StandInService::translationAnswer("OK")
        << ok << "OK" << QString();
    // This covers two things at once: the answer is an array and not an object, and its body
    // arrives in chunks.
    QTest::newRow("array answer with sample 08's header")
        << int(Raw) << sample08Answer(R"([[["Selam Dünya","hello world",null,null,1]],null,"en"])") << ok
        << QString::fromUtf8("Selam Dünya") << QString();
    QTest::newRow("nested array answer of sample 12")
        << int(Raw)
        << answer("HTTP/1.1 200 OK",
                  ServiceSample(QStringLiteral("12-clients5-translate_a-t-dict-chrome-ex-array-2021.json")))
        << ok << "Hola Mundo" << QString();
    // A single half of a surrogate pair is replaced by U+FFFD, and the translation still counts as
    // a success.
    QTest::newRow("lone surrogate half")
        << int(Raw) << answer("HTTP/1.1 200 OK", R"({"sentences":[{"trans":"a\udc00"}]})") << ok
        << QString("a") + QChar(0xFFFD) << QString();
    QTest::newRow("dripping answer completes")
        << int(Drip) << StandInService::translationAnswer(QStringLiteral("slowly but surely")) << ok
        << "slowly but surely" << QString();
    // The cause quotes the status line only; the body "gone" does not appear in it.
    QTest::newRow("404") << int(Raw) << answer("HTTP/1.1 404 Not Found", "gone") << failed << ParseError
                         << Here + " answered \"HTTP/1.1 404 Not Found\".";
    QTest::newRow("429 with a hint")
        << int(Raw) << answer("HTTP/1.1 429 Too Many Requests", "") << failed << ParseError
        << Here +
               " answered \"HTTP/1.1 429 Too Many Requests\". The service gets too many requests from this "
               "address: try again later.";
    QTest::newRow("403 with a hint") << int(Raw) << answer("HTTP/1.1 403 Forbidden", "") << failed
                                     << ParseError
                                     << Here + " answered \"HTTP/1.1 403 Forbidden\". The service refuses "
                                               "requests from this address or program.";
    QTest::newRow("407 with a hint")
        << int(Raw) << answer("HTTP/1.1 407 Proxy Authentication Required", "") << failed << ParseError
        << Here + " answered \"HTTP/1.1 407 Proxy Authentication Required\". The proxy wants a user name and "
                  "password: check them in Help > Options.";
    // The redirect is not followed: the cause reports the 302 itself and not an attempt to reach
    // the address in Location.
    QTest::newRow("302") << int(Raw) << answer("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/", "")
                         << failed << ParseError << Here + " answered \"HTTP/1.1 302 Found\".";
    // The one row whose text is ClosedError. A reset or a close in the middle of the body gives
    // the general ParseError instead.
    QTest::newRow("closed at once") << int(CloseAtOnce) << QByteArray() << failed << ClosedError
                                    << Here + " closed the connection without an answer.";
    QTest::newRow("reset") << int(Reset) << QByteArray() << failed << ParseError
                           << "Connection reset by " + here + ".";
    // A status of 200 is not enough: the body has to hold a translation.
    QTest::newRow("not a translation")
        << int(Raw) << answer("HTTP/1.1 200 OK", "<html>sorry</html>") << failed << ParseError
        << "The answer from " + here + " holds no translation.";
    // 100 bytes are announced and only the 6 of the fragment arrive, so the close cannot be taken
    // for the normal end of the body.
    QTest::newRow("closed mid-body") << int(Raw)
                                     << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"sent")
                                     << failed << ParseError
                                     << "The connection closed before the whole answer arrived. (" + here +
                                            ")";
    // The limit set in outcomes() is 300 ms, yet the message says 1 seconds: a part of a second is
    // not rounded down to 0.
    QTest::newRow("stall") << int(Stall) << QByteArray() << failed << ParseError
                           << "Timed out: no answer from 127.0.0.1:%1 for 1 seconds.";
    const QString exchangeTimedOut =
        QStringLiteral("Timed out: the exchange with 127.0.0.1:%1 did not end within 3 seconds.");
    // Something arrives every 50 ms, so the read time-out of 300 ms never runs out. Only the limit
    // on the whole exchange can end this.
    QTest::newRow("endless interim answers end with the exchange")
        << int(EndlessInterim) << QByteArray() << failed << ParseError << exchangeTimedOut;
    // At one byte every 250 ms each read succeeds within 300 ms, but 3 seconds are enough for only
    // about 12 bytes, fewer than the answer has.
    QTest::newRow("a byte just within each read time-out ends with the exchange")
        << int(SlowDrip) << StandInService::translationAnswer(QStringLiteral("slowly")) << failed
        << ParseError << exchangeTimedOut;
    // With the length announced the client can refuse from the header; in the next row it has to
    // count what arrives. Both have to give the same cause.
    QTest::newRow("too large, announced")
        << int(LargeAnnounced) << QByteArray() << failed << ParseError
        << "Answer too large: The answer from 127.0.0.1:%1 is larger than 1000 bytes.";
    QTest::newRow("too large, to the end of the stream")
        << int(LargeStreamed) << QByteArray() << failed << ParseError
        << "Answer too large: The answer from 127.0.0.1:%1 is larger than 1000 bytes.";
}

void TestTranslation::outcomes() {
    QFETCH(int, fault);
    QFETCH(QByteArray, raw);
    QFETCH(int, result);
    QFETCH(QString, text);
    QFETCH(QString, cause);
    StandInService service;
    switch (Fault(fault)) {
    case Raw:
        service.enqueueRaw(raw);
        break;
    case CloseAtOnce:
        service.enqueueCloseAtOnce();
        break;
    case Reset:
        service.enqueueReset();
        break;
    case Stall:
        service.enqueueStall();
        break;
    case Drip:
        // Longer in all than the read time-out, but never a gap as long.
        service.enqueueDrip(raw, 20);
        break;
    case SlowDrip:
        service.enqueueDrip(raw, 250);
        break;
    case EndlessInterim:
        // Nothing is sent in front, and the interim answer is then repeated.
        service.enqueueEndless(QByteArray(), "HTTP/1.1 100 Continue\r\n\r\n", 50);
        break;
    case LargeAnnounced:
    case LargeStreamed:
        // One byte more than the limit of 1000 set below, the smallest body that has to be
        // refused.
        service.enqueueLargeBody(1001, fault == LargeAnnounced);
        break;
    }
    HttpClient http;
    // The read time-out covers a single wait and the exchange time-out the whole call. The second
    // has to be the longer one, or the stall would be reported as an exchange that did not end.
    http.ReadTimeout = std::chrono::milliseconds(300);
    http.ExchangeTimeout = std::chrono::seconds(3);
    http.MaxAnswerBytes = 1000;
    const TranslationOutcome outcome =
        Translate(http, QStringLiteral("Hello"), "en", "ar", nullptr, service.url());
    QCOMPARE(int(outcome.result), result);
    QCOMPARE(outcome.text, text);
    // Only causes with a placeholder go through arg(), which prints a warning when there is
    // nothing to replace.
    QCOMPARE(outcome.cause, cause.contains(QLatin1String("%1")) ? cause.arg(service.port()) : cause);
    // What the user sees of a failure is the text and the cause on separate lines.
    if (result == int(Result::Failed))
        QCOMPARE(outcome.ShownText(), outcome.text + '\n' + outcome.cause);
    // The client has to let go of the connection whatever the outcome, even when the server has
    // not finished sending.
    QVERIFY(service.waitForNoConnection(5000));
    // The client stays usable after a failure.
    QVERIFY(Translate(http, QStringLiteral("Hello"), "en", "ar", nullptr, service.url()).Translated());
}

void TestTranslation::defaultAnswerLimit_data() {
    QTest::addColumn<bool>("announced");
    QTest::newRow("announced") << true;
    QTest::newRow("to the end of the stream") << false;
}

// 64 MiB and one byte, with the client's own limit.
void TestTranslation::defaultAnswerLimit() {
    QFETCH(bool, announced);
    StandInService service;
    // The limit itself is 67108864 bytes, so this body of 67108865 is the first size to be
    // refused.
    service.enqueueLargeBody(HttpClient::DefaultMaxAnswerBytes + 1, announced);
    HttpClient http;
    const TranslationOutcome outcome =
        Translate(http, QStringLiteral("Hello"), "en", "ar", nullptr, service.url());
    QCOMPARE(outcome.text, ParseError);
    // A limit of whole mebibytes is worded as "64 MiB", whereas the limit of 1000 in outcomes() is
    // given in bytes.
    QCOMPARE(outcome.cause,
             QStringLiteral("Answer too large: The answer from 127.0.0.1:%1 is larger than 64 MiB.")
                 .arg(service.port()));
}

void TestTranslation::refusedConnection() {
    QUrl closed;
    {
        StandInService gone;
        closed = gone.url();
    }
    HttpClient http;
    const TranslationOutcome outcome = Translate(http, QStringLiteral("Hello"), "en", "ar", nullptr, closed);
    QCOMPARE(outcome.text, ParseError);
    QCOMPARE(outcome.cause,
             QStringLiteral("Connection refused by the service at 127.0.0.1:%1.").arg(closed.port()));
}

// A listener that never accepts, its queue filled: further connection attempts go unanswered.
void TestTranslation::connectTimeOut() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one when binding; getsockname then tells which,
    // and has to come after bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
    // A backlog of 0 asks for the shortest queue, so that a few connections are enough to fill it.
    QVERIFY(::listen(listener, 0) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    // These sockets hold the places in the queue, so they have to stay open until Translate has
    // returned.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise hang the test
        // itself. The results of connect do not matter here.
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), length);
    }
    HttpClient http;
    http.ConnectTimeout = std::chrono::milliseconds(300);
    const auto started = std::chrono::steady_clock::now();
    // The port is stored in network byte order and has to be converted before it goes into the
    // address.
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port)));
    const TranslationOutcome outcome = Translate(http, QStringLiteral("Hello"), "en", "ar", nullptr, url);
    // Measured before the sockets are closed, so that only the call counts.
    const auto took = std::chrono::steady_clock::now() - started;
    for (const int fd : fillers)
        ::close(fd);
    ::close(listener);
    // As with the read time-out, 300 ms is reported as 1 seconds.
    QCOMPARE(outcome.cause,
             QStringLiteral("Timed out: no connection to 127.0.0.1:%1 within 1 seconds.").arg(url.port()));
    // Leaves room for a slow machine but still fails if the client were to wait for the system's
    // own, far longer connect time-out.
    QVERIFY(took < std::chrono::seconds(5));
}

// Through a proxy the cause names the proxy; no password, cookie or header value appears.
void TestTranslation::causeThroughProxyKeepsSecrets() {
    StandInService proxy;
    // The first exchange is there to hand the client a cookie; its "{}" holds no translation, and
    // its outcome is not looked at.
    proxy.enqueueRaw("HTTP/1.1 200 OK\r\nSet-Cookie: NID=cookievalue\r\nContent-Length: 2\r\n\r\n{}");
    proxy.enqueueRaw(answer("HTTP/1.1 429 Too Many Requests\r\nX-Secret: headervalue", "no"));
    HttpClient http;
    http.Proxy = {QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("zuser"),
                  QStringLiteral("s3cret")};
    const QUrl plain(QStringLiteral("http://translate.google.com"));
    Translate(http, QStringLiteral("Hello"), "en", "ar", nullptr, plain);
    const TranslationOutcome outcome = Translate(http, QStringLiteral("Hello"), "en", "ar", nullptr, plain);
    // The wording differs from a direct answer: it names the proxy and not the service, since the
    // proxy may have written the answer itself.
    QCOMPARE(outcome.cause,
             QStringLiteral("The answer through the proxy 127.0.0.1:%1 was \"HTTP/1.1 429 Too Many "
                            "Requests\". The service gets too many requests from this address: try "
                            "again later.")
                 .arg(proxy.port()));
    // Proves that the second request really carried the cookie. Otherwise its absence from the
    // shown text would mean nothing.
    QVERIFY(proxy.requests().last().contains("Cookie: NID=cookievalue"));
    // The secrets cover the proxy's password and user name, the cookie and a header of the answer;
    // on failure the message shows which one appeared.
    for (const char* secret : {"s3cret", "zuser", "cookievalue", "headervalue"})
        QVERIFY2(!outcome.ShownText().contains(QLatin1String(secret)), secret);
}

void TestTranslation::cancelBeforeTheExchange() {
    StandInService service;
    CancelFlag cancel;
    // The flag is set before the call, so Translate has to look at it before it sends anything.
    cancel.Cancel();
    HttpClient http;
    const TranslationOutcome outcome =
        Translate(http, QStringLiteral("Hello"), "en", "ar", &cancel, service.url());
    QCOMPARE(int(outcome.result), int(Result::Cancelled));
    // A cancelled translation shows this one line and no cause.
    QCOMPARE(outcome.ShownText(), QStringLiteral("Translation cancelled."));
    QVERIFY(!service.waitForRequests(1, 100));
    // A new flag, a new exchange: nothing of the cancel is left in the client.
    QVERIFY(Translate(http, QStringLiteral("Hello"), "en", "ar", nullptr, service.url()).Translated());
}

void TestTranslation::cancelDuringAStall() {
    StandInService service;
    service.enqueueStall();
    HttpClient http;
    CancelFlag cancel;
    TranslationOutcome outcome;
    // Translate blocks on the stall, so it runs on a thread of its own. The outcome is captured by
    // reference and must not be read before the join.
    std::thread exchange(
        [&] { outcome = Translate(http, QStringLiteral("Hello"), "en", "ar", &cancel, service.url()); });
    // Without this wait the cancel could come before the request, which is the case of the
    // previous test.
    QVERIFY(service.waitForRequests(1, 5000));
    const auto cancelled = std::chrono::steady_clock::now();
    cancel.Cancel();
    exchange.join();
    // The cancel has to wake a read that is already waiting; if it were noticed only after a
    // time-out, this would take longer.
    QVERIFY(std::chrono::steady_clock::now() - cancelled < std::chrono::seconds(1));
    QCOMPARE(int(outcome.result), int(Result::Cancelled));
    // The socket was closed: the stand-in sees the client go.
    QVERIFY(service.waitForNoConnection(5000));
    QVERIFY(Translate(http, QStringLiteral("Hello"), "en", "ar", nullptr, service.url()).Translated());
}

void TestTranslation::unescapeSequences_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // In order these stand for less-than, greater-than, double quote, ampersand, equals sign and
    // apostrophe.
    QTest::newRow("all six") << "\\u0026lt;\\u0026gt;\\u0026quot;\\u0026amp;\\u003d\\u0026#39;"
                             << "<>\"&='";
    // Case is ignored both in the escape and in the entity name.
    QTest::newRow("upper case") << "say \\U0026QUOT;hi\\U0026Quot;"
                                << "say \"hi\"";
    QTest::newRow("adjacent") << "\\u0026lt;\\u0026lt;\\u0026lt;x"
                              << "<<<x";
    // The ampersand that comes out is not combined with the "lt;" behind it: the result is not
    // read a second time, so "&lt;" stays.
    QTest::newRow("amp before lt stays an entity") << "a \\u0026amp;lt; b"
                                                   << "a &lt; b";
    QTest::newRow("over lines") << "x\\u003d1\r\ny\\u003d2"
                                << "x=1\r\ny=2";
    QTest::newRow("no sequence") << "plain text"
                                 << "plain text";
    // Without the semicolon or the last digit a sequence is not complete, and its characters stay
    // as they are.
    QTest::newRow("incomplete") << "\\u0026lt \\u003"
                                << "\\u0026lt \\u003";
}

void TestTranslation::unescapeSequences() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(UnescapeSequences(text), expected);
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "test_translation.moc"
