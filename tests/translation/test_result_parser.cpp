/*
 * Checks how an answer of the translation service becomes text or an error, without any network.
 * Hand-written JSON and recorded sample files go through ParseTranslation, which fills a result
 * and an error string; raw bytes go through ParseAnswerBody, which returns whether it could parse
 * them. The samples are bytes, so they pass through DecodeAnswer first. The output strings of the
 * two hand-written tables start with old content, so a parser that leaves one untouched fails the
 * test.
 */
#include "support/TestFiles.h"
#include "translation/ResultParser.h"
#include "translation/ServiceRequest.h"

#include <QtTest>

namespace {

// The error expected for an answer that has none of the known shapes.
const QString ParseError = QString::fromLatin1(ResultParser::ParseError);

} // namespace

// Each test takes its rows from the `_data` slot of the same name, and every row starts with fresh
// output strings.
class TestResultParser : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void fixtures_data();
    void fixtures();
    void answerBody_data();
    void answerBody();
};

// At most one of `result` and `error` is filled in a row. Both may be empty: an answer can be well
// formed and hold no text.
void TestResultParser::parse_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    QTest::newRow("two sentences concatenated") << R"({"sentences":[{"trans":"Hello "},{"trans":"World"}]})"
                                                << "Hello World" << QString();
    // `orig` and `n` inside the sentence and `src` and `x` beside the list must neither add text
    // nor cause an error.
    QTest::newRow("other members ignored")
        << R"({"src":"en","sentences":[{"orig":"x","trans":"A","n":[1,{}]}],"x":null})"
        << "A" << QString();
    // An empty list is a valid answer with an empty translation, unlike a missing or mistyped
    // `sentences`.
    QTest::newRow("empty sentences") << R"({"sentences":[]})" << QString() << QString();
    QTest::newRow("escape u00e9") << R"({"sentences":[{"trans":"caf\u00e9"}]})"
                                  << QString("caf") + QChar(0xE9) << QString();
    QTest::newRow("escaped backslash stays literal") << R"({"sentences":[{"trans":"\\u0026lt;"}]})"
                                                     << R"(\u0026lt;)" << QString();
    // The halves D83D and DE00 join into the one character U+1F600, whose UTF-8 bytes are expected
    // here.
    QTest::newRow("surrogate pair escapes") << R"({"sentences":[{"trans":"\ud83d\ude00"}]})"
                                            << QString::fromUtf8("\xF0\x9F\x98\x80") << QString();
    QTest::newRow("control escapes") << R"({"sentences":[{"trans":"\b\f\n\r\t\"\\\/"}]})"
                                     << "\b\f\n\r\t\"\\/" << QString();
    // Reading stops at the end of the first JSON value, so the second object adds no "B".
    QTest::newRow("text after the first value ignored")
        << R"({"sentences":[{"trans":"A"}]} trailing {"sentences":[{"trans":"B"}]})"
        << "A" << QString();
    // Of the seven elements only the first and the last have a string `trans`. The others are
    // passed over without an error and without a gap between "A" and "B".
    QTest::newRow("element without string trans skipped")
        << R"({"sentences":[{"trans":"A"},{"orig":"x"},{"trans":null},{"trans":5},"s",[],{"trans":"B"}]})"
        << "AB" << QString();
    // `Trans` is not `trans`, so the element is skipped and the result is empty without an error.
    // The same slip in `Sentences` is an error, because then the list itself is missing.
    QTest::newRow("name matched with case") << R"({"sentences":[{"Trans":"A"}]})" << QString() << QString();

    const QString closed = QString::fromLatin1(ResultParser::ConnectionClosedError);
    // This sentence has an error of its own, but only when it is the entire answer, letter for
    // letter. The next two rows differ by a line break and by case and get the general error.
    QTest::newRow("connection closed") << "Connection Closed Gracefully." << QString() << closed;
    QTest::newRow("connection closed plus line break") << "Connection Closed Gracefully.\r\n"
                                                       << QString() << ParseError;
    QTest::newRow("connection closed other case")
        << "connection closed gracefully." << QString() << ParseError;
    QTest::newRow("empty answer") << QString() << QString() << ParseError;
    QTest::newRow("status line") << "HTTP/1.1 404 Not Found" << QString() << ParseError;
    // The right object wrapped in an array is not accepted: the array shapes hold arrays, not
    // objects.
    QTest::newRow("array of objects") << R"([{"sentences":[]}])" << QString() << ParseError;
    // The two array shapes the service also sends (the first from the body of sample 08,
    // completed, since the sample is cut off).
    QTest::newRow("array: translation entries joined")
        << QString::fromUtf8(R"([[["Selam Dünya. ","hello world. ",null,null,1],["Nasılsın?","How are you?",)"
                             R"(null,null,3],[null,null,"translit"]],null,"en"])")
        << QString::fromUtf8("Selam Dünya. Nasılsın?") << QString();
    // The text lies five arrays deep here, against three in the row before, so the two shapes have
    // to be told apart by their nesting.
    QTest::newRow("array: nested shape") << R"([[[[["Hola Mundo"]],null,"en"]]])"
                                         << "Hola Mundo" << QString();
    QTest::newRow("array: empty") << "[]" << QString() << ParseError;
    // An array without any string is an error, whereas a `sentences` list without one gives an
    // empty result.
    QTest::newRow("array: entries without a string") << "[[[1,2],[null]]]" << QString() << ParseError;
    QTest::newRow("array: of strings") << R"(["a","b"])" << QString() << ParseError;
    QTest::newRow("array: nested without a string") << "[[[[[1]]]]]" << QString() << ParseError;
    // A surrogate half without its partner, as a JSON escape, shows as the replacement character.
    QTest::newRow("lone high surrogate escape")
        << R"({"sentences":[{"trans":"a\ud83db"}]})" << QString("a") + QChar(0xFFFD) + "b" << QString();
    // The half stands alone in the string, so the result is the replacement character and nothing
    // else.
    QTest::newRow("lone low surrogate escape")
        << R"({"sentences":[{"trans":"\ude00"}]})" << QString(QChar(0xFFFD)) << QString();
    QTest::newRow("Sentences in capitals") << R"({"Sentences":[{"trans":"A"}]})" << QString() << ParseError;
    QTest::newRow("sentences null") << R"({"sentences":null})" << QString() << ParseError;
    QTest::newRow("sentences an object") << R"({"sentences":{"trans":"A"}})" << QString() << ParseError;
    QTest::newRow("sentences a string") << R"({"sentences":"A"})" << QString() << ParseError;
    // The first sentence is complete, but the list and the object are never closed. The "A"
    // already read must not come out as a result.
    QTest::newRow("truncated JSON") << R"({"sentences":[{"trans":"A"})" << QString() << ParseError;
    QTest::newRow("garbage first") << R"(x{"sentences":[]})" << QString() << ParseError;
}

// Both strings start as "left over", so the comparisons also prove that success clears the error
// and failure clears the result.
void TestResultParser::parse() {
    QFETCH(QString, answer);
    QFETCH(QString, result);
    QFETCH(QString, error);
    QString resultText = QStringLiteral("left over");
    QString errorText = QStringLiteral("left over");
    ParseTranslation(answer, resultText, errorText);
    QCOMPARE(resultText, result);
    QCOMPARE(errorText, error);
}

void TestResultParser::fixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    QTest::newRow("01") << "01-translate_a-t-multisentence-zh.json"
                        << QString::fromUtf8("世界，你好！认识你很高兴。") << QString();
    // The line breaks, placeholders such as {3} and quotation marks of a long text must survive
    // the joining of its sentences.
    QTest::newRow("02")
        << "02-translate_a-t-client-j-multiline-de.json"
        << QString::fromUtf8(
               "Sehr geehrte {3} {4},\r\n\r\n"
               "Ihr Passwort zu von produkt Ihrem Administrator zurückgesetzt wurde.\r\n"
               "Ihr Benutzername und Passwort sind temporäre unten. "
               "Beachten Sie, dass Passwörter und Kleinschreibung. "
               "Bitte loggen Sie sich ein, um produkt mit diesem Passwort und ändern Sie über den "
               "Menübefehl \"Passwort-Management\" unter \"Security\"-Menü.\r\n\r\n"
               "Benutzername: {1}\r\nTemporäre Passwort: {2}\r\n\r\nDanke.")
        << QString();
    QTest::newRow("03") << "03-translate_a-t-client-j-single-es.json" << QString::fromUtf8("¿Quién es usted?")
                        << QString();
    QTest::newRow("04") << "04-translate_a-t-client-firefox-a-dict-zh.json"
                        << "HELLO" << QString();
    QTest::newRow("05") << "05-translate_a-single-dj1-model-tracking-zh-en.json"
                        << "Women's shoes" << QString();
    // Refusals, captcha pages and a sample that is cut off: none holds a complete answer, so they
    // share one expectation. The row is named after the first two characters of the file, "06" for
    // instance.
    const QStringList failing = {"06-sorry-captcha-translate_a-single-gtx-dj1.html",
                                 "07-sorry-text-translate_a-t-client-t-2015.txt",
                                 "08-http-200-headers-chunked-translate_a-single-gtx-2020.txt",
                                 "09-http-403-no-browser-ua-translate_a-t-2015.txt",
                                 "10-http-429-gtx-blocked-client-matrix-2026.txt",
                                 "11-http-429-captcha-html-translate_a-single-webapp-2020.txt"};
    for (const QString& file : failing)
        QTest::newRow(qPrintable(file.left(2))) << file << QString() << ParseError;
    // A recorded answer in one of the array shapes, with the same text as the "nested shape" row
    // in parse_data().
    QTest::newRow("12") << "12-clients5-translate_a-t-dict-chrome-ex-array-2021.json"
                        << "Hola Mundo" << QString();
}

void TestResultParser::fixtures() {
    QFETCH(QString, file);
    QFETCH(QString, result);
    QFETCH(QString, error);
    const QString answer = DecodeAnswer(ServiceSample(file));
    // An empty answer yields ParseError too, so without this check the six failing rows would pass
    // even if their samples held nothing.
    QVERIFY(!answer.isEmpty());
    QString resultText;
    QString errorText;
    ParseTranslation(answer, resultText, errorText);
    QCOMPARE(resultText, result);
    QCOMPARE(errorText, error);
}

// The body as it comes from the client: UTF-8, or bytes only the answer decoder accepts.
void TestResultParser::answerBody_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("result");
    // Raw literals know no hex escapes, so the bytes stand in an ordinary literal between two raw
    // ones.
    QTest::newRow("UTF-8") << QByteArray(R"({"sentences":[{"trans":")"
                                         "\xD8\xA7\xF0\x9F\x98\x80"
                                         R"("}]})")
                           << true << QString::fromUtf8("\xD8\xA7\xF0\x9F\x98\x80");
    // ED A0 BD is the surrogate D83D written as three bytes, which strict UTF-8 forbids. It is
    // still accepted and becomes one replacement character. The literal has to end before the "b",
    // which is a hex digit and would otherwise be taken into the last escape.
    QTest::newRow("surrogate half as three bytes") << QByteArray(R"({"sentences":[{"trans":"a)"
                                                                 "\xED\xA0\xBD"
                                                                 R"(b"}]})")
                                                   << true << QString("a") + QChar(0xFFFD) + "b";
    // C3 opens a two-byte character, but `(` cannot continue it. Such a body is rejected as a
    // whole, and the "a" before it is not returned.
    QTest::newRow("invalid UTF-8") << QByteArray(R"({"sentences":[{"trans":"a)"
                                                 "\xC3("
                                                 R"("}]})")
                                   << false << QString();
    QTest::newRow("empty") << QByteArray() << false << QString();
}

// The result is compared after a refusal as well: ParseAnswerBody must then empty the string and
// not leave the old text in it.
void TestResultParser::answerBody() {
    QFETCH(QByteArray, body);
    QFETCH(bool, parsed);
    QFETCH(QString, result);
    QString resultText = QStringLiteral("left over");
    QCOMPARE(ParseAnswerBody(body, resultText), parsed);
    QCOMPARE(resultText, result);
}

// Creates a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestResultParser)
#include "test_result_parser.moc"
