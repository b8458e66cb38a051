#include "support/StandInService.h"
#include "support/Tinyproxy.h"
#include "translation/HttpClient.h"
#include "translation/ServiceRequest.h"

#include <QtTest>

#include <memory>
#include <thread>

namespace {

const QString Translated = QStringLiteral("{\"sentences\":[{\"trans\":\"OK\"}]}");

QByteArray answerWithHeader(const QByteArray& headerLine) {
    return "HTTP/1.1 200 OK\r\n" + headerLine + "\r\nContent-Length: 2\r\n\r\nok";
}

// PrepareRequest() goes before each RequestTranslation(); endlessHeaderBytes() calls the two
// itself to measure memory between them.
QString translate(HttpClient& http, const QUrl& service, const QString& text = QStringLiteral("Hello")) {
    PrepareRequest(http);
    return RequestTranslation(http, text, "en", "ar", service);
}

// A head of exactly `size` bytes: the status line, filler lines and `last`, then the blank line.
QByteArray headOfSize(const QByteArray& statusLine, const QByteArray& last, qsizetype size) {
    QByteArray head = statusLine + "\r\n";
    const qsizetype fixed = last.size() + 4;
    while (head.size() + fixed < size) {
        // A filler line has 10 bytes besides its value: sizeof gives 11 with the closing zero,
        // which the + 1 takes back. For size 100 with the chunked header, 17 bytes of status line
        // and 30 fixed ones leave 53, so the value gets 43. The cap of 16000 keeps each line below
        // the limit for a single line, so that only the total is tested.
        const qsizetype room = size - head.size() - fixed - int(sizeof("X-Fill: \r\n")) + 1;
        head += "X-Fill: " + QByteArray(qBound(qsizetype(1), room, qsizetype(16000)), 'v') + "\r\n";
    }
    return head + last + "\r\n\r\n";
}

// The resident memory of the process in KiB: "VmRSS:", or "VmHWM:" for its peak since
// resetPeak().
long memoryKb(const char* field) {
    // Gives -1 when the file cannot be read or has no such field. A line such as "VmRSS:   5120
    // kB" is cut behind the field, trimmed and split, which leaves 5120.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// Brings the peak down to the present size, so that memory used by earlier tests does not count.
bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Looks at the head only, so text in a body is never taken for a header. The name must match in
// case, the first match wins, and a missing header gives a null array, which compares equal to an
// empty one.
QByteArray headerValue(const QByteArray& request, const QByteArray& name) {
    for (const QByteArray& line : request.left(request.indexOf("\r\n\r\n")).split('\n'))
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2).trimmed();
    return QByteArray();
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void headerBytesInAll_data();
    void headerBytesInAll();
    void endlessHeaderBytes_data();
    void endlessHeaderBytes();
    void manyDistinctCookies();
    void refusedConnection();
    void stallEndsWithTheService();
    void cookiesGoBack();
    void cookiesByPathWithoutQuery();
    void throughProxy_data();
    void throughProxy();
    void throughTinyproxy_data();
    void throughTinyproxy();
};

void TestHttpClient::answers_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("answerText");
    // sizeof counts the closing zero, hence the + 1: 8 bytes of name and 16376 of value make a
    // line of exactly 16384.
    const QByteArray longValue(HttpClient::MaxLineLength - int(sizeof("X-Long: ")) + 1, 'v');

    QTest::newRow("body to end of stream") << QByteArray("HTTP/1.1 200 OK\r\n\r\nplain") << "plain";
    // The chunks of 4, 6, 3 and 4 bytes break inside words and join to one object; the fourth
    // holds a line feed of its own, which stays in the body.
    QTest::newRow("chunked") << QByteArray(
                                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                    "4\r\n{\"se\r\n6\r\nntence\r\n3\r\ns\":\r\n4\r\n[]}\n\r\n0\r\n\r\n")
                             << "{\"sentences\":[]}\n";
    QTest::newRow("non-ASCII body") << QByteArray(
                                           "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n\xD8\xA7\xD9\x84")
                                    << QString(QChar(0x627)) + QChar(0x644);
    QTest::newRow("202 is a success")
        << QByteArray("HTTP/1.1 202 Accepted\r\nContent-Length: 1\r\n\r\nx") << "x";
    QTest::newRow("header line of 16384 characters") << answerWithHeader("X-Long: " + longValue) << "ok";
    QTest::newRow("closed before the status line") << QByteArray() << "Connection Closed Gracefully.";
    QTest::newRow("closed inside the status line")
        << QByteArray("HTTP/1.1 2") << "Connection Closed Gracefully.";
    QTest::newRow("closed inside the header")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-")
        << "The connection closed before the answer's header was complete.";
    QTest::newRow("closed mid-body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"sent")
                                     << "The connection closed before the whole answer arrived.";
    // The chunk size is hexadecimal, so 10 promises 16 bytes, of which 2 come.
    QTest::newRow("closed mid-chunk")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nab")
        << "The connection closed before the whole answer arrived.";
    // On an error status the text is the status line, not the body.
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot here.")
                         << "HTTP/1.1 404 Not Found";
    QTest::newRow("302 is not followed")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n")
        << "HTTP/1.1 302 Found";
    QTest::newRow("status line kept as received")
        << QByteArray("HTTP/1.0 503 Busy  Now\r\n\r\n") << "HTTP/1.0 503 Busy  Now";
    const QString tooLong =
        QStringLiteral("The server sent a status or header line longer than 16384 characters.");
    QTest::newRow("header line of 16385 characters")
        << answerWithHeader("X-Long: " + longValue + "v") << tooLong;
    QTest::newRow("status line over 16384 characters")
        << "HTTP/1.1 200 " + QByteArray(HttpClient::MaxLineLength, 'K') + "\r\n\r\n"
        << tooLong;
    // No line end ever comes, so the length has to be checked while the line is still being read.
    QTest::newRow("endless header line") << "HTTP/1.1 200 OK\r\nX: " + QByteArray(100000, 'x') << tooLong;
    // C3 opens a two-byte sequence that the bracket cannot finish. The result is empty, without
    // even the valid ab before it, and so looks the same as the empty body below.
    QTest::newRow("invalid UTF-8 empties the answer")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab\xC3(c") << QString();
    QTest::newRow("four-byte UTF-8 decodes")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n\xF0\x9F\x98\x80")
        << QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("empty body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n") << QString();
}

void TestHttpClient::answers() {
    QFETCH(QByteArray, raw);
    QFETCH(QString, answerText);
    StandInService service;
    if (raw.isEmpty())
        service.enqueueCloseAtOnce();
    else
        service.enqueueRaw(raw);
    HttpClient http;
    QCOMPARE(translate(http, service.url()), answerText);
    // The client stays usable after a failure.
    QCOMPARE(translate(http, service.url()), Translated);
}

void TestHttpClient::headerBytesInAll_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("accepted");
    const int max = HttpClient::MaxHeaderBytes;
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const QByteArray chunked = headOfSize("HTTP/1.1 200 OK", "Transfer-Encoding: chunked", 100);
    // Counts only the extensions, from the semicolon on, towards the size; the size digit, line
    // ends and data come on top. With a limit of 65536 and the head of 100 bytes, 65436 are left:
    // 65 chunks with 1000 bytes each and one with 436, of which 433 are the value.
    const auto extended = [&](qsizetype extensionBytes) {
        QByteArray chunks;
        for (; extensionBytes > 0; extensionBytes -= 1000) {
            const QByteArray value(qMin(extensionBytes, qsizetype(1000)) - 3, 'e');
            chunks += "1;e=" + value + "\r\nk\r\n";
        }
        return chunked + chunks + "0\r\n\r\n";
    };
    // Each shape is built twice, exactly at the limit and one byte past it, so a count that is off
    // by one fails a row.
    for (const int extra : {0, 1}) {
        const bool accepted = extra == 0;
        const char* const verdict = accepted ? "64 KiB" : "64 KiB and one byte";
        QTest::addRow("head of %s", verdict)
            << headOfSize("HTTP/1.1 200 OK", "Content-Length: 2", max + extra) + "ok" << accepted;
        // Each interim answer has 25 bytes, so the final head is made 50 smaller to keep the sum.
        QTest::addRow("interim answers and head of %s", verdict)
            << interim + interim +
                   headOfSize("HTTP/1.1 200 OK", "Content-Length: 2", max + extra - 2 * interim.size()) + "ok"
            << accepted;
        QTest::addRow("head and chunk extensions of %s", verdict)
            << extended(max + extra - chunked.size()) << accepted;
    }
}

// Every head, interim answers included, and every chunk extension count against one limit.
void TestHttpClient::headerBytesInAll() {
    QFETCH(QByteArray, raw);
    QFETCH(bool, accepted);
    StandInService service;
    service.enqueueRaw(raw);
    HttpClient http;
    const QString answer = translate(http, service.url());
    // The rows do not say which body they hold: it is either ok, or one k for each chunk, which
    // the count of chunk bodies in raw gives.
    if (accepted)
        QVERIFY2(answer == "ok" || answer == QString(raw.count("\r\nk\r\n"), 'k'), qPrintable(answer));
    else
        QCOMPARE(answer,
                 QStringLiteral("The header lines of the answer from 127.0.0.1:%1 are larger than 64 KiB.")
                     .arg(service.port()));
}

void TestHttpClient::endlessHeaderBytes_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("repeated");
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    QTest::newRow("header lines") << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray("X-A: 1\r\n");
    QTest::newRow("interim answers") << QByteArray() << QByteArray("HTTP/1.1 100 Continue\r\n\r\n");
    QTest::newRow("chunk extension") << chunked + "1;e=" << QByteArray("v");
    QTest::newRow("chunk extensions") << chunked << QByteArray("1;e=vvvvvvvvvvvvvvvvvvvvvvvvvvvvvv\r\nk\r\n");
    // Leading zeros never change the value, so the number cannot overflow and only the count of
    // its bytes can end the reading.
    QTest::newRow("chunk size") << chunked << QByteArray("0");
    // The body is whole by then, but the answer is still refused: lines after the last chunk count
    // too.
    QTest::newRow("trailer") << chunked + "2\r\nok\r\n0\r\n" << QByteArray("X-T: 1\r\n");
}

// An answer whose header bytes never end fails with its cause, and memory stays near idle.
void TestHttpClient::endlessHeaderBytes() {
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, repeated);
    StandInService service;
    service.enqueueEndless(start, repeated);
    HttpClient http;
    PrepareRequest(http);
    // Taken after PrepareRequest(), so that what preparing costs is part of the idle value; the
    // peak is then reset so that it covers just the exchange.
    const long idleKb = memoryKb("VmRSS:");
    QVERIFY(resetPeak());
    const QString answer = RequestTranslation(http, QStringLiteral("Hello"), "en", "ar", service.url());
    const long aboveIdleKb = memoryKb("VmHWM:") - idleKb;
    QCOMPARE(answer,
             QStringLiteral("The header lines of the answer from 127.0.0.1:%1 are larger than 64 KiB.")
                 .arg(service.port()));
    QVERIFY2(aboveIdleKb < 8 * 1024, qPrintable(QString::number(aboveIdleKb)));
}

// More cookies than the header limit allows are refused as a whole; as many as it allows all
// come back.
void TestHttpClient::manyDistinctCookies() {
    int count = 0;
    // Writes cookies until the lines reach the given size and leaves their number in count, which
    // the checks below use after the second call. One line has 25 bytes plus the digits of its
    // number, so 60000 bytes take 2108 cookies.
    const auto cookies = [&count](qsizetype bytes) {
        QByteArray lines;
        for (count = 0; lines.size() < bytes; ++count)
            lines += "Set-Cookie: c" + QByteArray::number(count) + "=v; Path=/\r\n";
        return lines;
    };
    StandInService service;
    service.enqueueRaw("HTTP/1.1 200 OK\r\n" + cookies(1 << 20) + "Content-Length: 2\r\n\r\nok");
    HttpClient http;
    QCOMPARE(translate(http, service.url()),
             QStringLiteral("The header lines of the answer from 127.0.0.1:%1 are larger than 64 KiB.")
                 .arg(service.port()));
    service.enqueueRaw("HTTP/1.1 200 OK\r\n" + cookies(60000) + "Content-Length: 2\r\n\r\nok");
    QCOMPARE(translate(http, service.url()), QStringLiteral("ok"));
    // This request followed the refused answer and carries no cookie, so none of the lines read
    // before the refusal was kept.
    QCOMPARE(headerValue(service.requests().last(), "Cookie"), QByteArray());
    QVERIFY2(count > 2000, qPrintable(QString::number(count)));
    translate(http, service.url());
    const QByteArray sent = headerValue(service.requests().last(), "Cookie");
    // Joined cookies have one semicolon fewer than there are cookies.
    QCOMPARE(sent.count(';'), count - 1);
    QVERIFY2(sent.startsWith("c0=v; c1=v;") && sent.endsWith("; c" + QByteArray::number(count - 1) + "=v"),
             sent.left(80).constData());
}

void TestHttpClient::refusedConnection() {
    QUrl closed;
    {
        // The service holds a port only within this block. After it the address is still well
        // formed, but nobody listens there, so the connection is refused.
        StandInService gone;
        closed = gone.url();
    }
    HttpClient http;
    const QString answer = translate(http, closed);
    QCOMPARE(
        answer,
        QStringLiteral("Could not connect to 127.0.0.1:%1: the connection was refused.").arg(closed.port()));
}

void TestHttpClient::stallEndsWithTheService() {
    auto service = std::make_unique<StandInService>();
    service->enqueueStall();
    HttpClient http;
    QString answer;
    std::thread client([&] { answer = translate(http, service->url()); });
    // The request must have arrived before the service goes away, or the test could meet a refused
    // connection instead. By then the client thread has also finished reading the address through
    // the pointer that reset() clears.
    QVERIFY(service->waitForRequests(1, 5000));
    service.reset();
    client.join();
    QCOMPARE(answer, QStringLiteral("Connection Closed Gracefully."));
}

void TestHttpClient::cookiesGoBack() {
    StandInService service;
    // Only two of these may return: the path /elsewhere does not match the request, while SID
    // names no path and goes back to the path it came from.
    service.enqueueRaw(
        "HTTP/1.1 200 OK\r\nSet-Cookie: NID=abc; Path=/\r\nSet-Cookie: other=1; Path=/elsewhere\r\n"
        "Set-Cookie: SID=x\r\nContent-Length: 2\r\n\r\n{}");
    // Cookies of an error answer are kept as well; late=2 must be in the third request.
    service.enqueueRaw("HTTP/1.1 404 Not Found\r\nSet-Cookie: late=2; Path=/\r\n\r\n");
    HttpClient http;
    QCOMPARE(translate(http, service.url()), QStringLiteral("{}"));
    QCOMPARE(translate(http, service.url()), QStringLiteral("HTTP/1.1 404 Not Found"));
    QCOMPARE(translate(http, service.url(), QString(1960, 'a')), Translated);

    const QList<QByteArray> requests = service.requests();
    QCOMPARE(requests.size(), 3);
    QVERIFY(!requests[0].contains("Cookie:"));
    // In byte order, as the sort below leaves them: capitals come before small letters. The first
    // request has no entry, hence i - 1.
    const QList<QByteArray> expected[] = {{"NID=abc", "SID=x"}, {"NID=abc", "SID=x", "late=2"}};
    for (int i = 1; i < 3; ++i) {
        const QByteArray header = requests[i].left(requests[i].indexOf("\r\n\r\n"));
        // The Cookie line has to be the last of the head, whatever order the cookies in it have.
        const QByteArray lastLine = header.mid(header.lastIndexOf("\r\n") + 2);
        QVERIFY2(lastLine.startsWith("Cookie: "), lastLine.constData());
        QList<QByteArray> cookies = lastLine.mid(8).split(';');
        for (QByteArray& cookie : cookies)
            cookie = cookie.trimmed();
        std::sort(cookies.begin(), cookies.end());
        QCOMPARE(cookies, expected[i - 1]);
    }
}

// A request target without a query still has its path, against which cookie paths are matched.
void TestHttpClient::cookiesByPathWithoutQuery() {
    StandInService service;
    service.enqueueRaw("HTTP/1.1 200 OK\r\nSet-Cookie: P=1; Path=/p\r\nContent-Length: 2\r\n\r\nok");
    HttpClient http;
    QUrl url = service.url();
    // /p covers /p/x, so the cookie must come back although the target has no question mark to end
    // the path at.
    url.setPath(QStringLiteral("/p/x"));
    QCOMPARE(http.Get(url), QByteArray("ok"));
    http.Get(url);
    const QList<QByteArray> requests = service.requests();
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests[0].startsWith("GET /p/x HTTP/1.1\r\n"));
    QCOMPARE(headerValue(requests[1], "Cookie"), QByteArray("P=1"));
}

void TestHttpClient::throughProxy_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("authorization");
    // The password goes out as UTF-8 and may hold a colon, since Basic credentials split at the
    // first one.
    QTest::newRow("with a user name") << "user" << QString::fromUtf8("p\xC3\xA4ss:word")
                                      << "Basic " + QByteArray("user:p\xC3\xA4ss:word").toBase64();
    QTest::newRow("without a user name") << QString() << "ignored" << QByteArray();
}

void TestHttpClient::throughProxy() {
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QByteArray, authorization);
    StandInService proxy;
    HttpClient http;
    http.Proxy = {QStringLiteral("127.0.0.1"), proxy.port(), username, password};
    QCOMPARE(translate(http, QUrl("http://translate.google.com"), "Hi"), Translated);
    QCOMPARE(translate(http, QUrl("http://translate.google.com:8080"), QString(1960, 'a')), Translated);

    const QList<QByteArray> requests = proxy.requests();
    QCOMPARE(requests.size(), 2);
    // A proxy gets the whole address in the request line. The default port is left out there and
    // in Host, and 8080 stays in both.
    QVERIFY(requests[0].startsWith("GET http://translate.google.com/translate_a/t?client=o&hl=en&multires=1"
                                   "&ie=UTF-8&oe=UTF-8&text=Hi&sl=en&tl=ar HTTP/1.1\r\n"));
    QVERIFY(requests[1].startsWith("POST http://translate.google.com:8080/translate_a/t HTTP/1.1\r\n"));
    QCOMPARE(headerValue(requests[0], "Host"), QByteArray("translate.google.com"));
    QCOMPARE(headerValue(requests[1], "Host"), QByteArray("translate.google.com:8080"));
    for (const QByteArray& request : requests) {
        QCOMPARE(headerValue(request, "Proxy-Authorization"), authorization);
        // The credentials must be the last line of the head, in the GET and the POST.
        if (!authorization.isEmpty())
            QVERIFY(request.contains("Safari/534\r\nProxy-Authorization: " + authorization + "\r\n\r\n"));
    }
    http.ClearProxy();
    QVERIFY(http.Proxy.Server.isEmpty() && http.Proxy.Password.isEmpty() && http.Proxy.Port == 0);
}

void TestHttpClient::throughTinyproxy_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("answerText");
    QTest::newRow("accepted credentials") << "s3cret" << Translated;
    // tinyproxy words its refusal this way.
    QTest::newRow("refused credentials") << "wrong"
                                         << "HTTP/1.0 401 Unauthorized";
}

// A real proxy with Basic authentication, in front of the stand-in service.
void TestHttpClient::throughTinyproxy() {
    QFETCH(QString, password);
    QFETCH(QString, answerText);
    Tinyproxy proxy(QStringLiteral("zuser"), QStringLiteral("s3cret"));
    QVERIFY2(proxy.startError().isEmpty(), qPrintable(proxy.startError()));

    StandInService service;
    HttpClient http;
    http.Proxy = {QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("zuser"), password};
    const QString answer = translate(http, service.url(), QStringLiteral("Hi"));
    QCOMPARE(answer, answerText);
    if (answerText == Translated) {
        // The service sees the path alone: tinyproxy has turned the whole address into it.
        QCOMPARE(service.requests().size(), 1);
        QVERIFY(service.requests().first().startsWith("GET /translate_a/t?client=o&hl=en&multires=1&ie=UTF-8"
                                                      "&oe=UTF-8&text=Hi&sl=en&tl=ar HTTP/1.1\r\n"));
    }
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_http_client.moc"
