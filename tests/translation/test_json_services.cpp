#include "support/LibreTranslateStandIn.h"
#include "support/LingvaStandIn.h"
#include "translation/CancelFlag.h"
#include "translation/HttpClient.h"
#include "translation/LibreTranslate.h"
#include "translation/Lingva.h"
#include "translation/ResultParser.h"

#include <QtTest>

#include <chrono>
#include <thread>

namespace {

using Result = TranslationOutcome::Result;
const QString ParseError = QString::fromLatin1(ResultParser::ParseError);

// Goes through the test table as int, like Result, so that the two need no meta-type of their own
// for QFETCH.
enum class Api { Libre, Lingva };

QByteArray answer(const QByteArray& statusLine, const QByteArray& body) {
    return statusLine +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

void configure(HttpClient& http) {
    // Tight limits make the fault rows quick: a stall ends after 300 ms, and a body a little over
    // 1000 bytes is already too large.
    http.ReadTimeout = std::chrono::milliseconds(300);
    http.ExchangeTimeout = std::chrono::seconds(3);
    http.MaxAnswerBytes = 1000;
}

} // namespace

class TestJsonServices : public QObject {
    Q_OBJECT

private slots:
    void libreTranslateRequest_data();
    void libreTranslateRequest();
    void lingvaRequest_data();
    void lingvaRequest();
    void answers_data();
    void answers();
    void faults_data();
    void faults();
    void keyNeverShown();
    void cancelDuringAStall();
};

void TestJsonServices::libreTranslateRequest_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    // An empty prefix and the "/" below lead to the same path. The comparison is byte for byte, so
    // the order of the members counts, and api_key is absent when the key is empty.
    QTest::newRow("no key") << ""
                            << "Hello"
                            << "" << QByteArray("/translate")
                            << QByteArray(R"({"q":"Hello","source":"en","target":"ar","format":"text"})");
    // Quotes, carriage return, line feed, tab and backslash must be escaped in the text, and the
    // quote in the key as well, while the Arabic letters stay plain UTF-8.
    QTest::newRow("key, quotes, lines, Arabic")
        << "/"
        << "Say \"hi\"\r\n\tمرحبا\\"
        << "k-1\"2" << QByteArray("/translate")
        << QByteArray(R"({"q":"Say \"hi\"\r\n\tمرحبا\\","source":"en","target":"ar","format":"text",)"
                      R"("api_key":"k-1\"2"})");
    // The slash at the end of the prefix is not doubled, and & and = stay as they are because the
    // body is JSON and not a form.
    QTest::newRow("server under a prefix")
        << "/lt/"
        << "a&b=c"
        << "" << QByteArray("/lt/translate")
        << QByteArray(R"({"q":"a&b=c","source":"en","target":"ar","format":"text"})");
}

void TestJsonServices::libreTranslateRequest() {
    QFETCH(QString, prefix);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    LibreTranslateStandIn server;
    server.enqueueTranslation(QStringLiteral("مرحبا"));
    HttpClient http;
    QUrl address = server.url();
    address.setPath(prefix);
    const TranslationOutcome outcome = LibreTranslate::Translate(http, address, key, text, "en", "ar");
    QCOMPARE(outcome.text, QStringLiteral("مرحبا"));
    QVERIFY(outcome.Translated());
    // value(0) gives an empty array when no request came, so the comparison fails where an index
    // would be out of range.
    QCOMPARE(server.requests().value(0), server.expectedRequest(body, path));
}

void TestJsonServices::lingvaRequest_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("words") << ""
                           << "Hello world" << QByteArray("/api/v1/en/ar/Hello%20world");
    // An unescaped slash would open a new segment, ? and # would end the path, and a plain % could
    // be read as an escape.
    QTest::newRow("slash, query and escapes stay in the segment")
        << ""
        << "a/b?c#d%e+f" << QByteArray("/api/v1/en/ar/a%2Fb%3Fc%23d%25e%2Bf");
    // Each letter takes two bytes in UTF-8 and is escaped byte by byte; the line feed becomes %0A.
    QTest::newRow("Arabic and a line break")
        << "/lingva/"
        << "سلام\n"
        << QByteArray("/lingva/api/v1/en/ar/%D8%B3%D9%84%D8%A7%D9%85%0A");
    QTest::newRow("unreserved kept") << "/x"
                                     << "A-z_0.9~" << QByteArray("/x/api/v1/en/ar/A-z_0.9~");
    // A segment of one or two dots would name this folder or the one above.
    QTest::newRow("one dot") << ""
                             << "." << QByteArray("/api/v1/en/ar/%2E");
    QTest::newRow("two dots") << ""
                              << ".." << QByteArray("/api/v1/en/ar/%2E%2E");
    QTest::newRow("three dots are a name") << ""
                                           << "..." << QByteArray("/api/v1/en/ar/...");
}

void TestJsonServices::lingvaRequest() {
    QFETCH(QString, prefix);
    QFETCH(QString, text);
    QFETCH(QByteArray, target);
    LingvaStandIn server;
    server.enqueueTranslation(QStringLiteral("done"));
    HttpClient http;
    QUrl address = server.url();
    address.setPath(prefix);
    const TranslationOutcome outcome = Lingva::Translate(http, address, text, "en", "ar");
    QCOMPARE(outcome.text, QStringLiteral("done"));
    QCOMPARE(server.requests().value(0), server.expectedRequest(target));
}

void TestJsonServices::answers_data() {
    QTest::addColumn<int>("api");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cause");

    const int libre = int(Api::Libre);
    const int lingva = int(Api::Lingva);
    const int ok = int(Result::Translated);
    const int failed = int(Result::Failed);
    // The message is put into the JSON as it stands, so it must already be escaped: the backslash
    // and n in a row below turn into a line feed only when the client parses them.
    const auto libreError = [](int status, const char* message) {
        return LibreTranslateStandIn::Answer(status, QByteArray(R"({"error":")") + message + "\"}");
    };
    const QString none = QStringLiteral("The answer from the service at 127.0.0.1:%1 holds no translation.");
    QTest::newRow("libre: translation")
        << libre
        << LibreTranslateStandIn::Answer(200, R"({"translatedText":"\u0645\u0631\u062d\u0628\u0627 <b>"})")
        << ok << "مرحبا <b>" << QString();
    QTest::newRow("libre: 400") << libre << libreError(400, "Invalid request: missing q parameter") << failed
                                << ParseError << "Invalid request: missing q parameter";
    QTest::newRow("libre: 403") << libre << libreError(403, "Invalid API key") << failed << ParseError
                                << "Invalid API key";
    QTest::newRow("libre: 429") << libre << libreError(429, "Too many request limits violations") << failed
                                << ParseError << "Too many request limits violations";
    // The line feed and the two spaces become one space, which keeps the cause on one line.
    QTest::newRow("libre: 500, its words on one line")
        << libre << libreError(500, "Cannot translate text:\\n  model missing") << failed << ParseError
        << "Cannot translate text: model missing";
    // Only a string counts as the service's words; an object makes the cause fall back to the
    // status line.
    QTest::newRow("libre: error that is no text")
        << libre << LibreTranslateStandIn::Answer(500, R"({"error":{"code":7}})") << failed << ParseError
        << "The service at 127.0.0.1:%1 answered \"HTTP/1.1 500 INTERNAL SERVER ERROR\".";
    // Blanks alone are no words either. The status 429 then adds the advice to try later, which
    // the row with words does not get.
    QTest::newRow("libre: empty error") << libre << libreError(429, " ") << failed << ParseError
                                        << "The service at 127.0.0.1:%1 answered \"HTTP/1.1 429 TOO MANY "
                                           "REQUESTS\". The service gets too many "
                                           "requests from this address: try again later.";
    QTest::newRow("libre: a proxy's HTML page")
        << libre << answer("HTTP/1.1 502 Bad Gateway", "<html><body>bad gateway</body></html>") << failed
        << ParseError << "The service at 127.0.0.1:%1 answered \"HTTP/1.1 502 Bad Gateway\".";
    // Here the status is a success, so there is no status line to blame: the cause says that the
    // answer holds no translation. The same goes for a wrong type, for no JSON and for cut JSON.
    QTest::newRow("libre: no translatedText")
        << libre << LibreTranslateStandIn::Answer(200, R"({"translation":"x"})") << failed << ParseError
        << none;
    QTest::newRow("libre: translatedText not a string")
        << libre << LibreTranslateStandIn::Answer(200, R"({"translatedText":["x"]})") << failed << ParseError
        << none;
    QTest::newRow("libre: not JSON") << libre << answer("HTTP/1.1 200 OK", "<html>captcha</html>") << failed
                                     << ParseError << none;
    QTest::newRow("libre: text after the object is ignored")
        << libre << LibreTranslateStandIn::Answer(200, R"({"translatedText":"ok"} trailing)") << ok << "ok"
        << QString();
    QTest::newRow("libre: cut JSON") << libre << LibreTranslateStandIn::Answer(200, R"({"translatedText":"o)")
                                     << failed << ParseError << none;
    QTest::newRow("lingva: translation")
        << lingva << LingvaStandIn::Answer(200, R"({"translation":"Hello\nworld"})") << ok << "Hello\nworld"
        << QString();
    QTest::newRow("lingva: 404") << lingva
                                 << LingvaStandIn::Answer(404, R"({"error":"Invalid target language"})")
                                 << failed << ParseError << "Invalid target language";
    QTest::newRow("lingva: 500")
        << lingva
        << LingvaStandIn::Answer(500, R"({"error":"An error occurred while retrieving the translation"})")
        << failed << ParseError << "An error occurred while retrieving the translation";
    // Valid JSON, but a translation is looked for in an object only.
    QTest::newRow("lingva: an array")
        << lingva << LingvaStandIn::Answer(200, R"(["x"])") << failed << ParseError << none;
}

void TestJsonServices::answers() {
    QFETCH(int, api);
    QFETCH(QByteArray, raw);
    QFETCH(int, result);
    QFETCH(QString, text);
    QFETCH(QString, cause);
    StandInService server;
    server.enqueueRaw(raw);
    HttpClient http;
    configure(http);
    const TranslationOutcome outcome =
        api == int(Api::Libre) ? LibreTranslate::Translate(http, server.url(), QString(), "Hi", "en", "ar")
                               : Lingva::Translate(http, server.url(), "Hi", "en", "ar");
    QCOMPARE(int(outcome.result), result);
    QCOMPARE(outcome.text, text);
    // arg() warns when the text has no marker, and the causes in the service's own words have
    // none.
    QCOMPARE(outcome.cause, cause.contains(QLatin1String("%1")) ? cause.arg(server.port()) : cause);
    // The client reads no refusal body for the web service afterwards.
    QVERIFY(!http.ReadErrorBody);
}

void TestJsonServices::faults_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("stall");
    QTest::addColumn<QString>("cause");
    const QByteArray refusal = LibreTranslateStandIn::Answer(429, R"({"error":"Slow down"})");
    // The last 4 bytes are missing although Content-Length promised them, so the words received
    // are not used and the status line takes their place.
    QTest::newRow("refusal cut mid-body") << refusal.left(refusal.size() - 4) << false
                                          << "The service at 127.0.0.1:%1 answered \"HTTP/1.1 429 TOO MANY "
                                             "REQUESTS\". The service gets too many requests from this "
                                             "address: try again later.";
    // The body has 1012 bytes against a limit of 1000. A refusal keeps its status line as the
    // cause; the row below, a success of 1021 bytes, reports the size instead.
    QTest::newRow("refusal body over the limit")
        << answer("HTTP/1.1 500 INTERNAL SERVER ERROR", R"({"error":")" + QByteArray(1000, 'x') + "\"}")
        << false << "The service at 127.0.0.1:%1 answered \"HTTP/1.1 500 INTERNAL SERVER ERROR\".";
    QTest::newRow("answer over the limit")
        << answer("HTTP/1.1 200 OK", R"({"translatedText":")" + QByteArray(1000, 'x') + "\"}") << false
        << "Answer too large: The answer from 127.0.0.1:%1 is larger than 1000 bytes.";
    // 9 bytes of the promised 100 come, then silence. The status is already known, so the refusal
    // is reported and not a timeout.
    QTest::newRow("refusal whose body stalls")
        << QByteArray("HTTP/1.1 429 TOO MANY REQUESTS\r\nContent-Length: 100\r\n\r\n{\"error\":") << true
        << "The service at 127.0.0.1:%1 answered \"HTTP/1.1 429 TOO MANY REQUESTS\". The service gets too "
           "many "
           "requests from this address: try again later.";
    // Nothing was received, so this is the one row that reports a timeout; the 300 ms of
    // configure() appear as 1 seconds.
    QTest::newRow("no answer at all")
        << QByteArray() << true << "Timed out: no answer from 127.0.0.1:%1 for 1 seconds.";
}

void TestJsonServices::faults() {
    QFETCH(QByteArray, raw);
    QFETCH(bool, stall);
    QFETCH(QString, cause);
    StandInService server;
    if (stall)
        server.enqueueStall(raw);
    else
        server.enqueueRaw(raw);
    HttpClient http;
    configure(http);
    const TranslationOutcome outcome =
        LibreTranslate::Translate(http, server.url(), QString(), "Hi", "en", "ar");
    QCOMPARE(outcome.text, ParseError);
    QCOMPARE(outcome.cause, cause.arg(server.port()));
}

// The key goes in the body only; a server that repeats it does not get it shown, and nothing
// of the exchange is logged.
void TestJsonServices::keyNeverShown() {
    // Static, so that the handler can reach it without a capture: only a lambda without one
    // converts to the function pointer that Qt takes. Cleared because it outlives the call.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
    const QString key = QStringLiteral("sk-7f3a9c");
    LibreTranslateStandIn server;
    server.enqueueError(403, QStringLiteral("API key sk-7f3a9c is not valid"));
    StandInService proxy;
    // This refusal has the key twice and a line break, so each occurrence has to be replaced and
    // the lines joined.
    proxy.enqueueRaw(LibreTranslateStandIn::Answer(400, R"({"error":"bad sk-7f3a9c\nagain sk-7f3a9c"})"));
    HttpClient http;
    configure(http);
    const TranslationOutcome refused = LibreTranslate::Translate(http, server.url(), key, "Hi", "en", "ar");
    http.Proxy = {QStringLiteral("127.0.0.1"), proxy.port(), QString(), QString()};
    const TranslationOutcome viaProxy = LibreTranslate::Translate(http, server.url(), key, "Hi", "en", "ar");
    // Put back before the first check: a check that fails returns at once and would leave the
    // handler in place.
    qInstallMessageHandler(before);
    QCOMPARE(refused.cause, QStringLiteral("API key (key) is not valid"));
    QCOMPARE(viaProxy.cause, QStringLiteral("bad (key) again (key)"));
    QVERIFY(server.requests().value(0).contains("\"api_key\":\"sk-7f3a9c\""));
    // The key must not be moved into the query of the address either.
    QVERIFY(!server.requests().value(0).startsWith("POST /translate?"));
    QVERIFY2(logged.filter(key).isEmpty(), qPrintable(logged.join('\n')));
}

void TestJsonServices::cancelDuringAStall() {
    LingvaStandIn server;
    server.service().enqueueStall();
    // configure() is not called here, so its 300 ms limit cannot end the stall before the cancel
    // does.
    HttpClient http;
    CancelFlag cancel;
    TranslationOutcome outcome;
    std::thread exchange([&] { outcome = Lingva::Translate(http, server.url(), "Hi", "en", "ar", &cancel); });
    // Cancelling only after the request has arrived makes sure the exchange is waiting for its
    // answer, not still connecting.
    QVERIFY(server.service().waitForRequests(1, 5000));
    cancel.Cancel();
    exchange.join();
    QCOMPARE(int(outcome.result), int(Result::Cancelled));
    // The cancelled exchange must also let go of its connection, not just return.
    QVERIFY(server.service().waitForNoConnection(5000));
}

QTEST_GUILESS_MAIN(TestJsonServices)
#include "test_json_services.moc"
