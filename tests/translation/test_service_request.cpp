#include "support/StandInService.h"
#include "translation/HttpClient.h"
#include "translation/ServiceRequest.h"

#include <QtTest>

namespace {

// The expected line in full, with its line end. Its value alone is 115 bytes long, the size that
// prepareRequestDropsEarlierFields checks.
const QByteArray UserAgentLine =
    "User-Agent: Mozilla/5.0 (Windows; U; Windows NT 6.1; en-US) AppleWebKit/534.13 "
    "(KHTML, like Gecko) Chrome/9.0.597.67 Safari/534\r\n";

// Builds a string from one code point. Above U+FFFF that takes two UTF-16 units, so 0x1F600
// becomes the pair D83D DE00, which a single QChar cannot hold.
QString fromUcs4(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

} // namespace

class TestServiceRequest : public QObject {
    Q_OBJECT

private slots:
    void formEncode_data();
    void formEncode();
    void decodeAnswer_data();
    void decodeAnswer();
    void requestBytes_data();
    void requestBytes();
    void methodByEncodedLength_data();
    void methodByEncodedLength();
    void prepareRequestDropsEarlierFields_data();
    void prepareRequestDropsEarlierFields();
};

void TestServiceRequest::formEncode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    // Since a blank turns into a plus sign, a real plus sign has to be escaped, as a row below
    // expects, or the two could not be told apart.
    QTest::newRow("space becomes +") << "Hello world" << QByteArray("Hello+world");
    QTest::newRow("comma") << "," << QByteArray("%2C");
    // Escaped although URL syntax counts the tilde as unreserved, so a general URL encoder would
    // not give the same bytes.
    QTest::newRow("tilde") << "~" << QByteArray("%7E");
    QTest::newRow("ampersand equals percent") << "&=%" << QByteArray("%26%3D%25");
    QTest::newRow("plus hash slash question") << "+#/?" << QByteArray("%2B%23%2F%3F");
    QTest::newRow("CR LF") << "\r\n" << QByteArray("%0D%0A");
    QTest::newRow("tab and DEL") << "\t\x7f" << QByteArray("%09%7F");
    // These pass unescaped although several of them are reserved in URLs. Escaping them would also
    // lengthen the text and move the boundary between GET and POST.
    QTest::newRow("kept characters") << "!$'()*-.@_" << QByteArray("!$'()*-.@_");
    QTest::newRow("letters and digits") << "AZaz09" << QByteArray("AZaz09");
    // Characters outside ASCII are turned into UTF-8 first and then escaped byte by byte: U+00E9
    // is C3 A9, hence six characters.
    QTest::newRow("e acute") << QString(QChar(0xE9)) << QByteArray("%C3%A9");
    QTest::newRow("alef") << QString(QChar(0x0627)) << QByteArray("%D8%A7");
    QTest::newRow("euro sign, three bytes") << QString(QChar(0x20AC)) << QByteArray("%E2%82%AC");
    // The surrogate pair has to be joined before encoding; taken singly, its halves would give six
    // bytes instead of four.
    QTest::newRow("U+1F600 as four bytes") << fromUcs4(0x1F600) << QByteArray("%F0%9F%98%80");
    // Half a pair has no UTF-8 form, so U+FFFD, the bytes EF BF BD, takes its place, and the
    // letter after it is kept.
    QTest::newRow("lone high surrogate") << QString(QChar(0xD83D)) + "a" << QByteArray("%EF%BF%BDa");
    QTest::newRow("lone low surrogate") << QString(QChar(0xDE00)) << QByteArray("%EF%BF%BD");
    QTest::newRow("high surrogate at the end") << "a" + QString(QChar(0xD83D)) << QByteArray("a%EF%BF%BD");
    // The explicit length 5 gets the NUL into the string; without it the string would end at "ab"
    // and the row would show nothing.
    QTest::newRow("stops at NUL") << QString::fromUtf8("ab\0cd", 5) << QByteArray("ab");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestServiceRequest::formEncode() {
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(FormEncode(text), encoded);
}

void TestServiceRequest::decodeAnswer_data() {
    // One invalid sequence empties the whole text, so the result for a broken body equals that for
    // an empty one.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("{\"a\":1}") << "{\"a\":1}";
    QTest::newRow("two bytes") << QByteArray("caf\xC3\xA9") << QString("caf") + QChar(0xE9);
    QTest::newRow("Arabic") << QByteArray("\xD8\xA7\xD9\x84") << QString(QChar(0x627)) + QChar(0x644);
    QTest::newRow("three bytes") << QByteArray("\xE2\x82\xAC") << QString(QChar(0x20AC));
    QTest::newRow("four bytes") << QByteArray("x\xF0\x9F\x98\x80y") << "x" + fromUcs4(0x1F600) + "y";
    QTest::newRow("U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << fromUcs4(0x10FFFF);
    // The mark stays in the text as U+FEFF, so whoever reads the text has to cope with it.
    QTest::newRow("byte order mark kept") << QByteArray("\xEF\xBB\xBFok") << QString(QChar(0xFEFF)) + "ok";
    QTest::newRow("long ASCII run then Arabic")
        << QByteArray(20, 'a') + "\xD8\xA7" << QString(20, 'a') + QChar(0x627);
    QTest::newRow("empty body") << QByteArray() << QString();
    // C3 announces one continuation byte, but "(" is 0x28 and not in the range 80 to BF. The valid
    // "ok" in front is lost too.
    QTest::newRow("wrong continuation") << QByteArray("ok\xC3(") << QString();
    QTest::newRow("missing continuation at the end") << QByteArray("ok\xE2\x82") << QString();
    QTest::newRow("lead byte at the end") << QByteArray("ok\xD8") << QString();
    QTest::newRow("continuation byte as lead, missing its own") << QByteArray("ok\x80") << QString();
    // Beyond valid four-byte sequences the reading is the plain two- and three-byte rule, even
    // where it accepts what stricter readers refuse.
    QTest::newRow("C0 lead read as two bytes") << QByteArray("\xC0\xAF") << "/";
    // The payload bits are 0, 0 and 0x2F, which add up to 0x2F, the slash, although one byte would
    // have been enough.
    QTest::newRow("E0 lead read as three bytes") << QByteArray("\xE0\x80\xAF") << "/";
    // ED A0 BD gives D83D and ED B8 80 gives DE00. Side by side in the string these two units are
    // the pair for U+1F600.
    QTest::newRow("surrogate pair in three-byte halves")
        << QByteArray("\xED\xA0\xBD\xED\xB8\x80") << fromUcs4(0x1F600);
    // This is not a valid four-byte form, so F0 80 80 is taken as three bytes. AF is then left as
    // a lead with nothing behind it, which empties the text.
    QTest::newRow("overlong four bytes: three, then a lead without continuation")
        << QByteArray("\xF0\x80\x80\xAF") << QString();
    // The bytes would stand for U+110000, one past the last code point. F4 90 80 is taken as three
    // bytes, and the final 80 has no continuation.
    QTest::newRow("beyond U+10FFFF: three, then a lead without continuation")
        << QByteArray("\xF4\x90\x80\x80") << QString();
    // F0 9F 98 read as three bytes gives 0x1F * 64 + 0x18 = 0x7D8. The literal is split because
    // "A" would otherwise be read as a further digit of the hex escape.
    QTest::newRow("broken four bytes: three, then ASCII") << QByteArray("\xF0\x9F\x98"
                                                                        "A")
                                                          << QString(QChar(0x07D8)) + "A";
    QTest::newRow("invalid far behind valid text") << QByteArray(100, 'a') + "\xFF" << QString();
}

void TestServiceRequest::decodeAnswer() {
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QCOMPARE(DecodeAnswer(body), text);
}

void TestServiceRequest::requestBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sourceCode");
    QTest::addColumn<QString>("targetCode");
    // The request line carries the whole query for GET; for POST it is only the path, and the
    // query moves to the body.
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<QByteArray>("body");

    const QByteArray target = "/translate_a/t?client=o&hl=en&multires=1&ie=UTF-8&oe=UTF-8&text=Hello+world";
    QTest::newRow("GET English to Arabic") << "Hello world"
                                           << "en"
                                           << "ar"
                                           << "GET " + target + "&sl=en&tl=ar HTTP/1.1\r\n"
                                           << QByteArray();
    QTest::newRow("GET Arabic to English") << "Hello world"
                                           << "ar"
                                           << "en"
                                           << "GET " + target + "&sl=ar&tl=en HTTP/1.1\r\n"
                                           << QByteArray();

    // Each "a," becomes "a%2C", so 980 characters grow to 4 * 490 = 1960, just enough for a POST.
    const QString longText = QString("a,").repeated(490); // 1960 encoded characters
    const QByteArray fixed =
        "client=o&hl=en&multires=1&ie=UTF-8&oe=UTF-8&text=" + QByteArray("a%2C").repeated(490);
    const QByteArray postLine = "POST /translate_a/t HTTP/1.1\r\n";
    // The POST body ends with an "&" after the target language, which the GET query lacks. It
    // counts towards Content-Length.
    QTest::newRow("POST English to Arabic") << longText << "en"
                                            << "ar" << postLine << fixed + "&sl=en&tl=ar&";
    QTest::newRow("POST Arabic to English") << longText << "ar"
                                            << "en" << postLine << fixed + "&sl=ar&tl=en&";
}

void TestServiceRequest::requestBytes() {
    QFETCH(QString, text);
    QFETCH(QString, sourceCode);
    QFETCH(QString, targetCode);
    QFETCH(QByteArray, requestLine);
    QFETCH(QByteArray, body);

    StandInService service;
    service.enqueueTranslation(QStringLiteral("Hallo"));
    HttpClient http;
    PrepareRequest(http);
    // What comes back is the decoded body, still JSON; taking the translation out of it is not
    // part of this call.
    QCOMPARE(RequestTranslation(http, text, sourceCode, targetCode, service.url()),
             QStringLiteral("{\"sentences\":[{\"trans\":\"Hallo\"}]}"));

    // Only a request with a body has this line. A GET leaves it out altogether and does not send a
    // length of 0.
    const QByteArray contentLength =
        body.isEmpty() ? QByteArray() : "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Order and spelling of the header lines are part of the comparison, and Content-Type is sent
    // with a GET as well. The Host line names the server actually addressed, although
    // PrepareRequest by itself leaves ServiceHost in that field.
    const QByteArray expected = requestLine +
                                "Connection: close\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n" +
                                contentLength +
                                "Cache-control: no-cache\r\n"
                                "Pragma: no-cache\r\n"
                                "Host: 127.0.0.1:" +
                                QByteArray::number(service.port()) +
                                "\r\n"
                                "Accept: */*\r\n"
                                "Accept-Language: en\r\n"
                                "Referer: http://www.zarnovel.example/\r\n" +
                                UserAgentLine + "\r\n" + body;
    // Comparing with a list of one also proves that no second request was sent.
    QCOMPARE(service.requests(), QList<QByteArray>{expected});
}

void TestServiceRequest::methodByEncodedLength_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("method");
    QTest::newRow("1959 characters go by GET") << QString(1959, 'a') << QByteArray("GET ");
    QTest::newRow("1960 characters go by POST") << QString(1960, 'a') << QByteArray("POST ");
    // An alef takes six characters once encoded, as %D8%A7: 326 * 6 = 1956 stays below 1960, and
    // 327 * 6 = 1962 goes past it.
    QTest::newRow("326 alefs (1956) go by GET") << QString(326, QChar(0x627)) << QByteArray("GET ");
    QTest::newRow("327 alefs (1962) go by POST") << QString(327, QChar(0x627)) << QByteArray("POST ");
    // The text has 1959 characters, which would mean GET if they were counted before encoding. The
    // comma becomes three, and 1958 + 3 = 1961 makes it a POST.
    QTest::newRow("1958 + one comma (1961) go by POST") << QString(1958, 'a') + ',' << QByteArray("POST ");
}

void TestServiceRequest::methodByEncodedLength() {
    QFETCH(QString, text);
    QFETCH(QByteArray, method);
    StandInService service;
    HttpClient http;
    PrepareRequest(http);
    QCOMPARE(RequestTranslation(http, text, "en", "ar", service.url()),
             QStringLiteral("{\"sentences\":[{\"trans\":\"OK\"}]}"));
    QCOMPARE(service.requests().size(), 1);
    const QByteArray request = service.requests().first();
    // On failure only the first 20 bytes are printed, enough to see the method without the long
    // text.
    QVERIFY2(request.startsWith(method), request.left(20).constData());
    // The complete encoded text has to be there, uncut. What follows the target code tells the
    // forms apart: a blank before the HTTP version for GET, an "&" for POST.
    QVERIFY(request.contains("text=" + FormEncode(text) +
                             (method == "GET " ? "&sl=en&tl=ar " : "&sl=en&tl=ar&")));
}

using RequestField = QByteArray HttpClient::RequestFields::*;
// Lets a pointer to a member be used as a column type in addColumn and QFETCH. The macro
// specialises a Qt template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(RequestField)

void TestServiceRequest::prepareRequestDropsEarlierFields_data() {
    QTest::addColumn<RequestField>("field");
    using F = HttpClient::RequestFields;
    // The list is kept by hand: a field added to RequestFields gets its own row only when it is
    // entered here too.
    const std::pair<const char*, RequestField> fields[] = {{"Connection", &F::Connection},
                                                           {"ContentType", &F::ContentType},
                                                           {"CacheControl", &F::CacheControl},
                                                           {"Pragma", &F::Pragma},
                                                           {"Host", &F::Host},
                                                           {"Accept", &F::Accept},
                                                           {"AcceptLanguage", &F::AcceptLanguage},
                                                           {"Referer", &F::Referer},
                                                           {"UserAgent", &F::UserAgent}};
    for (const auto& [name, field] : fields)
        QTest::newRow(name) << field;
}

// Whatever a field held from an earlier request, the prepared fields are those of a client that
// never held anything.
void TestServiceRequest::prepareRequestDropsEarlierFields() {
    QFETCH(RequestField, field);
    HttpClient fresh;
    PrepareRequest(fresh);
    HttpClient used;
    // Only one field is filled per row, so a failing row names the field that PrepareRequest left
    // as it was.
    used.Request.*field = "left over";
    PrepareRequest(used);
    // The single field is compared first because QCOMPARE prints both values; the comparison of
    // the whole set then catches side effects on the others.
    QCOMPARE(used.Request.*field, fresh.Request.*field);
    QVERIFY(used.Request == fresh.Request);
    // Fixed values are needed as well, since two clients prepared in the same wrong way would
    // still equal each other.
    QCOMPARE(used.Request.Referer, QByteArray("http://www.zarnovel.example/"));
    QCOMPARE(used.Request.Host, QByteArray(ServiceRequest::ServiceHost));
    QCOMPARE(used.Request.UserAgent.size(), 115);
}

QTEST_GUILESS_MAIN(TestServiceRequest)
#include "test_service_request.moc"
