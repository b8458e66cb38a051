/*
 * Checks the answer reader against a second reading of the same body built on QJsonDocument.
 * throughQJsonDocument gives the expected result and text, ParseAnswerBody reads the body whole,
 * and inPieces feeds it to AnswerReader in parts; all must agree, on broken bodies too. The bodies
 * are fixed rows, random mutations of the seeds and one long string. A deliberate change in what
 * the reader accepts therefore has to be made in throughQJsonDocument as well.
 */
#include "translation/AnswerReader.h"
#include "translation/ResultParser.h"
#include "translation/ServiceRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// What QJsonDocument makes of a body: the translation as the reader is to find it, read from the
// whole body at once. Text after the first value is ignored; a body that is not strict UTF-8 is
// read through the answer decoder.
bool throughQJsonDocument(QByteArray body, QString& text) {
    text.clear();
    QString decoded = QString::fromUtf8(body);
    // Invalid bytes decode to U+FFFD and do not come back the same: "\xC3(" returns as EF BF BD
    // 28. A body that really contains U+FFFD survives the round trip, so it is looked for
    // separately.
    if (decoded.toUtf8() != body || decoded.contains(QChar::ReplacementCharacter)) {
        decoded = DecodeAnswer(body);
        MendLoneSurrogates(decoded);
        body = decoded.toUtf8();
    }
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // The offset marks where the extra text begins. The second parse overwrites error, so the
    // check below judges the value alone.
    if (error.error == QJsonParseError::GarbageAtEnd)
        document = QJsonDocument::fromJson(body.left(error.offset), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    // Appends the first element of every entry that starts with a string and skips the others. An
    // empty string still counts as found, so [[[""]]] gives true with an empty text.
    const auto joinFirstStrings = [&text](const QJsonValue& entries) {
        bool found = false;
        for (const QJsonValue& entry : entries.toArray()) {
            if (entry.isArray() && entry[0].isString()) {
                text += entry[0].toString();
                found = true;
            }
        }
        return found;
    };
    bool found = false;
    if (document.isObject()) {
        // Of duplicate keys QJsonDocument keeps the last, so the last seed yields "d". An array of
        // sentences counts as found even when no trans in it is a string.
        const QJsonValue sentences = document.object().value(QLatin1String("sentences"));
        found = sentences.isArray();
        for (const QJsonValue& sentence : sentences.toArray()) {
            const QJsonValue trans = sentence.toObject().value(QLatin1String("trans"));
            if (trans.isString())
                text += trans.toString();
        }
    } else {
        // The nested shape is tried only when the plain one finds no string. In
        // [[[[["B"]]],["A"]]] the entry ["A"] matches first, so the text is "A" and "B" is never
        // read.
        const QJsonValue top(document.array());
        found = joinFirstStrings(top[0]) || joinFirstStrings(top[0][0][0]);
    }
    if (!found)
        text.clear();
    // Runs on the joined text, so surrogate halves that end one entry and begin the next already
    // stand side by side.
    MendLoneSurrogates(text);
    return found;
}

// The reader fed the body in pieces of the given sizes, taken in turn.
bool inPieces(const QByteArray& body, const QList<int>& sizes, QString& text) {
    AnswerReader reader;
    // The step moves on by the size just used and then turns to the next one; the last piece is
    // cut to what is left. Ten bytes with sizes 4 and 7 go in as 4 and 6. Sizes must be positive
    // and the list not empty. An empty body is never added, so Finish alone decides on it.
    for (qsizetype offset = 0, i = 0; offset < body.size(); offset += sizes[i++ % sizes.size()])
        reader.Add(body.constData() + offset, qMin(qsizetype(sizes[i % sizes.size()]), body.size() - offset));
    return reader.Finish(text);
}

// A translation beside a member nested `depth` levels deep.
QByteArray nested(int depth) {
    // The outer object is a level too, so nested(1023) reaches 1024 levels, the deepest
    // QJsonDocument accepts, and nested(1024) goes one beyond.
    return R"({"sentences":[{"trans":"a"}],"deep":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

// Well-formed answers in the object shape and both array shapes, with escapes, raw UTF-8 and
// duplicate keys. Rows below pick seeds 0 and 1 by index, and changing the list changes the bodies
// that the mutation test makes.
const QList<QByteArray> Seeds = {
    R"({"sentences":[{"trans":"Hello ","orig":"x"},{"trans":"W\u00f6rld\n","n":[1,2.5,-3e2,true,false,null]}]})",
    R"([[["Selam D\u00fcnya. ","hello world. ",null,null,1],["Nas\u0131ls\u0131n?","How are you?"]],null,"en"])",
    R"([[[[["Hola Mundo"]],null,"en"]]])",
    "{\"sentences\":[{\"trans\":\"\xD8\xA7\xD9\x84\xF0\x9F\x98\x80\"}],\"src\":\"ar\"}",
    R"({"sentences":[{"trans":"a","trans":"b"},{"trans":"c","trans":1}],"sentences":[{"trans":"d"}]})",
};

} // namespace

// QtTest runs the private slots in this order and calls asQJsonDocument once for each row of its
// _data slot.
class TestAnswerReader : public QObject {
    Q_OBJECT

private slots:
    void asQJsonDocument_data();
    void asQJsonDocument();
    void mutatedAsQJsonDocument();
    void largeStringInPieces();
};

// Each row is read as QJsonDocument reads it, whole and one byte at a time.
void TestAnswerReader::asQJsonDocument_data() {
    QTest::addColumn<QByteArray>("body");
    // Puts the case in the place of the trans value, so a malformed one spoils the whole body.
    const auto row = [](const char* name, const QByteArray& inside) {
        QTest::newRow(name) << R"({"sentences":[{"trans":)" + inside + "}]}";
    };
    // Each number stands in an array, which is no string and adds no text. What these rows compare
    // is acceptance: a valid number gives true with an empty text, a malformed one false.
    for (const char* number : {"0",
                               "-0",
                               "12",
                               "01",
                               "-",
                               "-.5",
                               ".5",
                               "1.",
                               "1.0",
                               "1.5e",
                               "1e5",
                               "1E+5",
                               "1e-5",
                               "1e999",
                               "-1e999",
                               "9223372036854775807",
                               "9223372036854775808",
                               "1x",
                               "+1",
                               "0x10",
                               "1.e5",
                               "00",
                               "-01",
                               "1e5.5",
                               "2.50"})
        row(qPrintable(QStringLiteral("number %1").arg(QLatin1String(number))),
            QByteArray("[") + number + "]");
    for (const char* literal : {"null", "nul", "nulll", "true", "tru", "false", "fals", "False", "nUll"})
        row(qPrintable(QStringLiteral("literal %1").arg(QLatin1String(literal))),
            QByteArray("[") + literal + "]");
    // These carry their own quotes, so that a row can leave a string open: the unterminated one
    // takes in the closing "}]}" that row() appends.
    const char* const strings[] = {R"("\q\a\'")",
                                   R"("\u12")",
                                   R"("\u12345")",
                                   R"("\uD83D\uDE00")",
                                   R"("\ud83d")",
                                   R"("\uDE00x")",
                                   "\"\\\xC3\xA9\"",
                                   "\"a\x01\x1F\x7F\"",
                                   "\"\xEF\xBF\xBE\xEF\xBF\xBF\"",
                                   "\"a\x00z\"",
                                   R"("\u0000")",
                                   R"("\/\b\f\n\r\t")",
                                   R"("unterminated)",
                                   "\"\\",
                                   "\"\xED\xA0\xBD\xED\xB8\x80\"",
                                   "\"\xC0\x80\"",
                                   "\"\xF8\x88\x80\"",
                                   "\"\xC3(\""};
    for (const char* string : strings)
        row(qPrintable(QStringLiteral("string %1").arg(QString::fromLatin1(string))), string);
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF") + Seeds[0];
    QTest::newRow("BOM alone") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("two BOMs") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + Seeds[0];
    QTest::newRow("white space around") << " \t\r\n" + Seeds[1] + " \n";
    QTest::newRow("form feed is no white space") << "\f" + Seeds[1];
    QTest::newRow("garbage after") << Seeds[0] + "}}x[";
    // The bad byte lies after the value, yet it sends the whole body through the decoder before
    // the garbage is cut off.
    QTest::newRow("invalid UTF-8 in the garbage") << Seeds[0] + "\xC3(";
    QTest::newRow("surrogate halves in the garbage") << Seeds[0] + "\xED\xA0\xBD";
    QTest::newRow("a scalar") << QByteArray("\"text\"");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("nesting of 1024") << nested(1023);
    QTest::newRow("nesting of 1025") << nested(1024);
    QTest::newRow("trailing comma in an array") << QByteArray(R"({"sentences":[{"trans":"a"},]})");
    QTest::newRow("trailing comma in an object") << QByteArray(R"({"sentences":[{"trans":"a",}]})");
    QTest::newRow("missing colon") << QByteArray(R"({"sentences" [{"trans":"a"}]})");
    QTest::newRow("escaped key") << QByteArray(R"({"sentence\u0073":[{"tr\u0061ns":"a"}]})");
    QTest::newRow("last sentences not an array")
        << QByteArray(R"({"sentences":[{"trans":"a"}],"sentences":1})");
    QTest::newRow("array entries and nested shape") << QByteArray(R"([[[[["B"]]],["A"]]])");
    // The plain shape finds no string here, as its entries begin with an array and with 1, so the
    // nested entries are joined to "BC".
    QTest::newRow("nested shape only") << QByteArray(R"([[[[["B"],["C",1]]],[1]]])");
    QTest::newRow("entry of an empty string") << QByteArray(R"([[[""]]])");
    QTest::newRow("second root element") << QByteArray(R"([1,[["A"]]])");
    for (int i = 0; i < Seeds.size(); ++i)
        QTest::addRow("seed %d", i) << Seeds[i];
}

// The text is compared after a failed read as well, where it has to be empty. Pieces of one byte
// put a cut at every possible place, inside escapes, numbers and UTF-8 sequences.
void TestAnswerReader::asQJsonDocument() {
    QFETCH(QByteArray, body);
    QString expected;
    const bool found = throughQJsonDocument(body, expected);
    QString text;
    QCOMPARE(ParseAnswerBody(body, text), found);
    QCOMPARE(text, expected);
    // The text still holds the result of the whole read, so this also requires the reader to
    // replace it, not add to it.
    QCOMPARE(inPieces(body, {1}, text), found);
    QCOMPARE(text, expected);
}

// Bodies made from the seeds by random cuts, copies and bytes that matter to JSON and UTF-8, read
// whole and in random pieces.
void TestAnswerReader::mutatedAsQJsonDocument() {
    static const QByteArray Bytes = "{}[]\",:\\u0aE.-+ne1\xC3\xA9\xED\xA0\xBD\x80\xF0\x9F";
    // A fixed seed makes the same bodies on every run, so a failure can be repeated.
    QRandomGenerator random(20240519);
    for (int round = 0; round < 20000; ++round) {
        QByteArray body = Seeds[random.bounded(int(Seeds.size()))];
        for (int edits = 1 + random.bounded(3); edits > 0; --edits) {
            // The upper bound is exclusive, so + 1 allows a position at the very end and keeps the
            // bound above zero when earlier edits have emptied the body.
            const int at = random.bounded(int(body.size()) + 1);
            switch (random.bounded(3)) {
            case 0:
                body.insert(at, Bytes[random.bounded(int(Bytes.size()))]);
                break;
            case 1:
                body.remove(at, 1 + random.bounded(3));
                break;
            default:
                // Copies up to 7 bytes from one place to another, which can double brackets and
                // quotes or split an escape; a length of 0 changes nothing.
                body.insert(at, body.mid(random.bounded(int(body.size()) + 1), random.bounded(8)));
                break;
            }
        }
        QString expected;
        const bool found = throughQJsonDocument(body, expected);
        QString whole;
        QString pieces;
        const QList<int> sizes = {1 + random.bounded(5), 1 + random.bounded(9), 1 + random.bounded(2)};
        // Compared by hand instead of with QCOMPARE, so that the message can show the body itself;
        // percent encoding keeps control and invalid bytes legible.
        if (ParseAnswerBody(body, whole) != found || whole != expected ||
            inPieces(body, sizes, pieces) != found || pieces != expected)
            QFAIL(qPrintable(
                QStringLiteral("read otherwise: %1").arg(QString::fromLatin1(body.toPercentEncoding()))));
    }
}

// A translation longer than a piece, with escapes and sequences across the pieces' ends.
void TestAnswerReader::largeStringInPieces() {
    // The unit is 39 bytes long and the body about 780,000. None of the sizes below is a multiple
    // of 39, so the cuts fall at changing places in the unit: 65536 is 1680 units and 16 bytes,
    // which moves each cut 16 bytes further on.
    const QByteArray unit = "Hello \\u0026 \xD8\xA7\xD9\x84 \\ud83d\\ude00 \xF0\x9F\x98\x80 \\\" ";
    const QByteArray body = R"({"sentences":[{"trans":")" + unit.repeated(20000) + R"("}]})";
    QString expected;
    QVERIFY(throughQJsonDocument(body, expected));
    QString text;
    for (const QList<int>& sizes : {QList<int>{65536}, QList<int>{4093, 7, 1}, QList<int>{100001}}) {
        QVERIFY(inPieces(body, sizes, text));
        QCOMPARE(text, expected);
    }
}

// Creates a QCoreApplication, so the test runs without a display. The moc output is included after
// it because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAnswerReader)
#include "test_answer_reader.moc"
