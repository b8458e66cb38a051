/*
 * Checks the text rules of the dictionary protocol without a server: how a string is quoted for a
 * command, and how a received line is split into parameters. The two directions are tied together,
 * since each quoted text is also read back with the splitting function and must come out as
 * exactly one parameter. Arguments such as database names have a rule of their own, which leaves
 * plain names bare.
 */
#include "dictionary/DictSyntax.h"

#include <QtTest>

class TestDictSyntax : public QObject {
    Q_OBJECT

private slots:
    void quoted_data();
    void quoted();
    void argument_data();
    void argument();
    void parameters_data();
    void parameters();
};

void TestDictSyntax::quoted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("plain word") << "book" << QByteArray("\"book\"") << "book";
    QTest::newRow("phrase") << "ku klux klan" << QByteArray("\"ku klux klan\"") << "ku klux klan";
    QTest::newRow("double quote") << "a\"b" << QByteArray("\"a\\\"b\"") << "a\"b";
    QTest::newRow("single quote") << "it's" << QByteArray("\"it's\"") << "it's";
    QTest::newRow("backslash") << "a\\b" << QByteArray("\"a\\\\b\"") << "a\\b";
    // Without its own backslash, the last character would escape the closing quote and the
    // parameter would run on.
    QTest::newRow("backslash at the end") << "a\\" << QByteArray("\"a\\\\\"") << "a\\";
    QTest::newRow("CR LF cannot end the line")
        << "a\"\r\nQUIT" << QByteArray("\"a\\\"  QUIT\"") << "a\"  QUIT";
    // The length 6 is given because the NUL in the middle would otherwise end the string at
    // "a\tb". Tab, NUL and DEL each become one blank.
    QTest::newRow("tab, NUL and DEL")
        << QString::fromLatin1("a\tb\0c\x7F", 6) << QByteArray("\"a b c \"") << "a b c ";
    // The character U+0085 takes two bytes in UTF-8 but yields one blank, so control characters
    // are replaced before the text is encoded.
    QTest::newRow("C1 control") << QString(QChar(0x85)) + "x" << QByteArray("\" x\"") << " x";
    QTest::newRow("Arabic as UTF-8") << QString::fromUtf8("كتاب")
                                     << "\"" + QString::fromUtf8("كتاب").toUtf8() + "\""
                                     << QString::fromUtf8("كتاب");
    QTest::newRow("empty") << "" << QByteArray("\"\"") << "";
}

void TestDictSyntax::quoted() {
    QFETCH(QString, text);
    QFETCH(QByteArray, wire);
    QFETCH(QString, readBack);
    const QByteArray quotedText = DictQuoted(text);
    QCOMPARE(quotedText, wire);
    // What a server reads is one parameter: the text with its control characters as blanks.
    QCOMPARE(DictParameters(quotedText), QStringList{readBack});
}

void TestDictSyntax::argument_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("database name") << "fd-eng-ara" << QByteArray("fd-eng-ara");
    QTest::newRow("every database") << "*" << QByteArray("*");
    QTest::newRow("default strategy") << "." << QByteArray(".");
    // A blank, a control character or a quote brings in the quotes; names without them, and the
    // signs * and ., go out as they are.
    QTest::newRow("blank inside") << "my db" << QByteArray("\"my db\"");
    QTest::newRow("line break inside") << "db\r\nQUIT" << QByteArray("\"db  QUIT\"");
    QTest::newRow("quote inside") << "d\"b" << QByteArray("\"d\\\"b\"");
    // An empty argument still needs its pair of quotes: sent bare it would vanish, and the next
    // parameter would take its place.
    QTest::newRow("empty") << "" << QByteArray("\"\"");
}

void TestDictSyntax::argument() {
    QFETCH(QString, text);
    QFETCH(QByteArray, wire);
    QCOMPARE(DictArgument(text), wire);
}

void TestDictSyntax::parameters_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("definition header")
        << QByteArray("\"book\" fd-eng-ara \"English-Arabic FreeDict Dictionary ver. 0.6.3\"")
        << QStringList{"book", "fd-eng-ara", "English-Arabic FreeDict Dictionary ver. 0.6.3"};
    QTest::newRow("single quotes and tabs") << QByteArray("'a b'\tdb") << QStringList{"a b", "db"};
    QTest::newRow("escaped quotes") << QByteArray("\"say \\\"hi\\\"\" 'it\\'s'")
                                    << QStringList{"say \"hi\"", "it's"};
    // Inside one kind of quotes the other kind is an ordinary character and needs no backslash.
    QTest::newRow("a quote of the other kind")
        << QByteArray("\"it's\" 'a\"b'") << QStringList{"it's", "a\"b"};
    // Only a blank outside quotes ends a parameter. So ab, "c d" and 'e' run together into "abc
    // de".
    QTest::newRow("pieces written together") << QByteArray("ab\"c d\"'e'") << QStringList{"abc de"};
    // A quote that is never closed reaches to the end of the line instead of being an error.
    QTest::newRow("unclosed quote") << QByteArray("\"open ended") << QStringList{"open ended"};
    QTest::newRow("blanks around") << QByteArray("  one   two  ") << QStringList{"one", "two"};
    // Quotes with nothing between them count as a parameter, whereas an empty line, in the last
    // row, gives none.
    QTest::newRow("empty quoted") << QByteArray("\"\" x") << QStringList{"", "x"};
    QTest::newRow("UTF-8") << QString::fromUtf8("\"كتاب\" fd-ara-eng").toUtf8()
                           << QStringList{QString::fromUtf8("كتاب"), "fd-ara-eng"};
    QTest::newRow("nothing") << QByteArray("") << QStringList{};
}

void TestDictSyntax::parameters() {
    QFETCH(QByteArray, line);
    QFETCH(QStringList, expected);
    QCOMPARE(DictParameters(line), expected);
}

QTEST_GUILESS_MAIN(TestDictSyntax)
#include "test_dict_syntax.moc"
