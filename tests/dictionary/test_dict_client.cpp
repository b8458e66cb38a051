/*
 * Exercises DictClient over loopback sockets against a server that plays back queued replies and
 * records the bytes it receives. Most checks go through lookUp, which makes one connection and
 * turns the outcome into texts or a DictError, so tests can compare the kind and the full message.
 * Replies are used up in the order queued, so the one for CLIENT comes before those for the
 * lookup's own commands. Received bytes are read after waitForEnded, once the connection is over.
 * The name server test runs this same program again as a child process, where main picks
 * ResolverChild instead of TestDictClient.
 */
#include "dictionary/DictClient.h"
#include "support/StandInDictServer.h"
#include "support/StandInResolver.h"
#include "translation/CancelFlag.h"
#include "translation/HostLookup.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <memory>

#include <optional>
#include <thread>

using Kind = DictError::Kind;

// nameServerThatNeverAnswers passes this to the child process and main looks for it as the first
// argument, so both sides must use the same constant.
const char ResolverArgument[] = "--with-a-name-server-that-never-answers";
using std::chrono::milliseconds;

namespace {

const QString Book = QStringLiteral("book");
const QString EngAra = QStringLiteral("fd-eng-ara");
// The line that opens one definition: word, database and database title. It carries its own CRLF,
// which the lone LF row has to chop off.
const QByteArray Header = "151 \"book\" fd-eng-ara \"English-Arabic FreeDict\"\r\n";
const QByteArray Ok = "250 ok [d/m/c = 1/0/15]\r\n";

// The outcome of one lookup of "book": the definitions' texts, or the failure.
struct Lookup {
    QStringList texts;
    // Empty when the lookup went through, including when it found nothing. A word without a match
    // is thus no error and an empty texts list.
    std::optional<DictError> error;
};

// Runs a whole lookup on the calling thread and returns only when it has ended. Only DictError is
// caught and becomes part of the result.
Lookup lookUp(quint16 port, const QString& word = Book, const DictLimits& limits = DictLimits(),
              CancelFlag* cancel = nullptr) {
    Lookup lookup;
    DictClient client(QStringLiteral("127.0.0.1"), port, limits);
    try {
        // Define takes no flag of its own: the one given here also has to end a wait for the
        // answer to DEFINE, as cancelFromAnotherThread checks. It must therefore outlive the
        // exchange.
        client.Connect(cancel);
        for (const DictDefinition& definition : client.Define(EngAra, word))
            lookup.texts << definition.text;
        // Skipped when Define throws, so a failed lookup ends its connection without a QUIT, and
        // the recorded bytes then stop after DEFINE.
        client.Quit();
    } catch (const DictError& error) {
        lookup.error = error;
    }
    return lookup;
}

QString where(const StandInDictServer& server) {
    return QStringLiteral("127.0.0.1:%1").arg(server.port());
}

} // namespace

// A test that needs a server builds its own, so queued replies, recorded bytes and connection
// counts do not carry over from one test to the next.
class TestDictClient : public QObject {
    Q_OBJECT

private slots:
    void commandsOnTheWire();
    void commandsGoOutBeforeTheGreeting();
    void databases();
    void definitions();
    void answers_data();
    void answers();
    void greetings_data();
    void greetings();
    void injectionStaysOneParameter();
    void tooLongRequestIsNotSent();
    void answerBound();
    void match();
    void refused();
    void silentServer_data();
    void silentServer();
    void wholeExchangeLimit();
    void cancelFromAnotherThread();
    void cancelBeforeConnecting();
    void nameServerThatNeverAnswers();
};

void TestDictClient::commandsOnTheWire() {
    StandInDictServer server;
    server.addClientReply();
    server.addReply("552 no match\r\n");
    // The spaces must not split the word into several parameters: the word goes out in quotes,
    // while the database name goes out bare.
    const Lookup lookup = lookUp(server.port(), QStringLiteral("ku klux klan"));
    QVERIFY(!lookup.error);
    QVERIFY(lookup.texts.isEmpty());
    // QUIT may still be on its way when lookUp returns, so the recorded bytes are complete only
    // once the server has seen the connection end.
    QVERIFY(server.waitForEnded(1, 5000));
    QCOMPARE(server.received(),
             QByteArray("CLIENT Zarnovel\r\nDEFINE fd-eng-ara \"ku klux klan\"\r\nQUIT\r\n"));
}

// The lookup's commands go out together at once, without waiting for the greeting: a command
// written after an answer has been read waits for the server's delayed acknowledgement.
void TestDictClient::commandsGoOutBeforeTheGreeting() {
    StandInDictServer server;
    server.setGreeting(QByteArray());
    DictLimits limits;
    limits.silence = milliseconds(300);
    // The lookup has to fail for want of a greeting, yet the server must already hold both
    // commands. Had the client waited for the greeting, nothing would have been received.
    const Lookup lookup = lookUp(server.port(), Book, limits);
    QVERIFY(lookup.error);
    QCOMPARE(int(lookup.error->kind()), int(Kind::TimedOut));
    QVERIFY(server.waitForEnded(1, 5000));
    QCOMPARE(server.received(), QByteArray("CLIENT Zarnovel\r\nDEFINE fd-eng-ara \"book\"\r\n"));
}

void TestDictClient::databases() {
    StandInDictServer server;
    server.addClientReply();
    server.addReply("110 2 databases present\r\nfd-eng-ara \"English-Arabic FreeDict\"\r\n"
                    "fd-ara-eng \"Arabic-English FreeDict\"\r\n.\r\n250 ok\r\n");
    // The second SHOW DB is answered with 554, which must give an empty list and not an error, and
    // must leave the connection usable for QUIT.
    server.addReply("554 no databases present\r\n");
    DictClient client(QStringLiteral("127.0.0.1"), server.port());
    client.Connect();
    const QList<DictDatabase> expected{{EngAra, "English-Arabic FreeDict"},
                                       {"fd-ara-eng", "Arabic-English FreeDict"}};
    QCOMPARE(client.Databases(), expected);
    // The greeting is kept as text without its status code, and the parts in angle brackets stay
    // in it.
    QCOMPARE(client.Greeting(), QStringLiteral("stand-in dictd <auth> <1.2@stand-in>"));
    QVERIFY(client.Databases().isEmpty());
    client.Quit();
    QVERIFY(server.waitForEnded(1, 5000));
    QCOMPARE(server.received(), QByteArray("CLIENT Zarnovel\r\nSHOW DB\r\nSHOW DB\r\nQUIT\r\n"));
}

void TestDictClient::definitions() {
    StandInDictServer server;
    server.addClientReply();
    // The two definitions differ in form on purpose: the first header has a bare database name,
    // the second a single-quoted word and a quoted database name. The escaped bytes are the UTF-8
    // form of the two phonetic signs expected below. Line ends inside a text become a single LF,
    // and the last one is dropped.
    server.addReply("150 2 definitions retrieved\r\n" + Header + "Book /b\xCB\x88\xCA\x8Ak/\r\n" +
                    QString::fromUtf8("الكتاب").toUtf8() + "\r\n.\r\n" +
                    "151 'books' \"fd-eng-ara\" \"English-Arabic\"\r\nBooks\r\n.\r\n" + Ok);
    DictClient client(QStringLiteral("127.0.0.1"), server.port());
    client.Connect();
    const QList<DictDefinition> definitions = client.Define(EngAra, Book);
    client.Quit();
    const QList<DictDefinition> expected{
        {Book, EngAra, "English-Arabic FreeDict", QString::fromUtf8("Book /bˈʊk/\nالكتاب")},
        {"books", EngAra, "English-Arabic", "Books"}};
    QCOMPARE(definitions, expected);
    QCOMPARE(client.Destination(), where(server));
}

void TestDictClient::answers_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message"); // %1: host:port; empty for a success
    // Fills the kind column for successful rows. It is never compared, as answers() returns early
    // when the message is empty.
    const int none = -1;
    // The limit counts the line end too: 6142 letters and CRLF make exactly 6144 bytes, which must
    // pass. One more letter makes 6145 and must fail.
    const QByteArray lineOfMost(DictClient::MaxLineBytes - 2, 'x');

    QTest::newRow("no match is no definition")
        << QByteArray("552 no match\r\n") << false << QStringList{} << none << QString();
    // One leading dot is removed from a text line: "..hidden" gives ".hidden", "..." gives ".."
    // and ". x" gives " x". The dot at the end of "end." stays, and a line holding just a dot ends
    // the text.
    QTest::newRow("dot-stuffing undone")
        << "150 1\r\n" + Header + "..hidden\r\n...\r\n. x\r\nend.\r\n.\r\n" + Ok << false
        << QStringList{".hidden\n..\n x\nend."} << none << QString();
    QTest::newRow("empty lines kept") << "150 1\r\n" + Header + "a\r\n\r\nb\r\n.\r\n" + Ok << false
                                      << QStringList{"a\n\nb"} << none << QString();
    QTest::newRow("lone LF line ends") << "150 1\n" + Header.chopped(2) + "\nBook\n.\n250 ok\n"
                                       << false << QStringList{"Book"} << none << QString();
    // A definition without any text line still counts, as one empty text, and a bare 250 with
    // nothing after it is a complete status.
    QTest::newRow("status without a text") << "150 1\r\n" + Header + ".\r\n250\r\n"
                                           << false << QStringList{""} << none << QString();
    QTest::newRow("a line of the most bytes")
        << "150 1\r\n" + Header + lineOfMost + "\r\n.\r\n" + Ok << false
        << QStringList{QString::fromLatin1(lineOfMost)} << none << QString();
    QTest::newRow("a line one byte longer")
        << "150 1\r\n" + Header + lineOfMost + "x\r\n.\r\n" + Ok << false << QStringList{}
        << int(Kind::Malformed) << "The dictionary server at %1 sent a line longer than 6144 bytes.";
    // No line end ever comes and the server does not close, so the client has to give up on the
    // length alone instead of collecting bytes until a line is complete.
    QTest::newRow("an endless line") << "150 1\r\n" + Header + QByteArray(100000, 'y') << false
                                     << QStringList{} << int(Kind::Malformed)
                                     << "The dictionary server at %1 sent a line longer than 6144 bytes.";
    // The database named in the message is the one the client asked for; the server's reply does
    // not mention it.
    QTest::newRow("no database") << QByteArray("550 invalid database, use SHOW DB for list\r\n") << false
                                 << QStringList{} << int(Kind::NoDatabase)
                                 << "The dictionary server at %1 has no database \"fd-eng-ara\".";
    // A 420 is Unavailable, apart from the 501 below, which is Refused: the first is about the
    // server's state, the second about the request.
    QTest::newRow("server busy") << QByteArray("420 Server temporarily unavailable\r\n") << true
                                 << QStringList{} << int(Kind::Unavailable)
                                 << "The dictionary server at %1 is unavailable: \"420 Server temporarily "
                                    "unavailable\".";
    QTest::newRow("syntax error") << QByteArray("501 syntax error, illegal parameters\r\n") << false
                                  << QStringList{} << int(Kind::Refused)
                                  << "The dictionary server at %1 refused the request: \"501 syntax error, "
                                     "illegal parameters\".";
    // This row and the next two fix the form of a status: exactly three digits, then a space or
    // the end of the line. A word, "15 " and "150definitions" each break one part of that.
    QTest::newRow("status not a number")
        << QByteArray("OK here it comes\r\n") << false << QStringList{} << int(Kind::Malformed)
        << "The dictionary server at %1 sent a line that is not a status: \"OK "
           "here it comes\".";
    QTest::newRow("status of two digits")
        << QByteArray("15 definitions\r\n") << false << QStringList{} << int(Kind::Malformed)
        << "The dictionary server at %1 sent a line that is not a status: \"15 "
           "definitions\".";
    QTest::newRow("status glued to its text")
        << QByteArray("150definitions\r\n") << false << QStringList{} << int(Kind::Malformed)
        << "The dictionary server at %1 sent a line that is not a status: "
           "\"150definitions\".";
    // 152 is a well-formed status and the right one for MATCH, as the match test shows, so it has
    // to be judged by the command it answers.
    QTest::newRow("a status that is no answer to DEFINE")
        << QByteArray("152 3 matches found\r\n") << false << QStringList{} << int(Kind::Malformed)
        << "The dictionary server at %1 gave an unexpected answer: \"152 3 matches found\".";
    QTest::newRow("unexpected status between definitions")
        << "150 1\r\n" + Header + "Book\r\n.\r\n220 again\r\n"
        << false << QStringList{} << int(Kind::Malformed)
        << "The dictionary server at %1 gave an unexpected answer: \"220 again\".";
    QTest::newRow("closes before answering") << QByteArray() << true << QStringList{} << int(Kind::Closed)
                                             << "The dictionary server at %1 closed the connection before "
                                                "answering.";
    QTest::newRow("closes in the middle of a definition")
        << "150 1\r\n" + Header + "Book /b" << true << QStringList{} << int(Kind::Closed)
        << "The dictionary server at %1 closed the connection in the middle of a definition.";
    // The definition itself is complete, but without the closing 250 the client cannot know that
    // no other follows, so the lookup fails rather than return part of an answer.
    QTest::newRow("closes before the last status")
        << "150 1\r\n" + Header + "Book\r\n.\r\n"
        << true << QStringList{} << int(Kind::Closed)
        << "The dictionary server at %1 closed the connection in the middle of a definition.";
    // The escape byte becomes a space and the printable rest stays, so a server's text cannot send
    // control sequences to wherever the message is printed.
    QTest::newRow("control characters in a status are not shown")
        << QByteArray("599 bad\x1B[2Jthing\r\n") << false << QStringList{} << int(Kind::Refused)
        << "The dictionary server at %1 refused the request: \"599 bad [2Jthing\".";
}

void TestDictClient::answers() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, closes);
    QFETCH(QStringList, texts);
    QFETCH(int, kind);
    QFETCH(QString, message);
    StandInDictServer server;
    server.addClientReply();
    if (closes)
        server.addReplyAndClose(reply);
    else
        server.addReply(reply);
    DictLimits limits;
    limits.silence = milliseconds(10000); // the endless line must fail on its length, not on silence
    const Lookup lookup = lookUp(server.port(), Book, limits);
    // An empty message marks a row that must succeed. Such rows compare the texts, the others the
    // message, the kind and the address.
    if (message.isEmpty()) {
        QVERIFY2(!lookup.error, lookup.error ? qPrintable(lookup.error->message()) : "");
        QCOMPARE(lookup.texts, texts);
        return;
    }
    QVERIFY(lookup.error);
    // The port is known only when the server runs, so the rows hold %1 and the address is filled
    // in here.
    QCOMPARE(lookup.error->message(), message.arg(where(server)));
    QCOMPARE(int(lookup.error->kind()), kind);
    QCOMPARE(lookup.error->where(), where(server));
    // A failure leaves the connection closed.
    QVERIFY(server.waitForEnded(1, 5000));
}

void TestDictClient::greetings_data() {
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    // The server closes after two digits of a status. An unfinished line counts as a closed
    // connection and not as a malformed status.
    QTest::newRow("closed without a greeting")
        << QByteArray("22") << int(Kind::Closed)
        << "The dictionary server at %1 closed the connection without a greeting.";
    QTest::newRow("shutting down")
        << QByteArray("421 Server shutting down at operator request\r\n") << int(Kind::Unavailable)
        << "The dictionary server at %1 is unavailable: \"421 Server shutting down at "
           "operator request\".";
    // Before any command is accepted, 530 gets its own wording, "denies access", although its kind
    // is Refused, the same as for a refused request.
    QTest::newRow("access denied") << QByteArray("530 access denied\r\n") << int(Kind::Refused)
                                   << "The dictionary server at %1 denies access: \"530 access denied\".";
    QTest::newRow("not a dictionary server")
        << QByteArray("SSH-2.0-OpenSSH_9.2\r\n") << int(Kind::Malformed)
        << "The dictionary server at %1 sent a line that is not a status: \"SSH-2.0-OpenSSH_9.2\".";
}

void TestDictClient::greetings() {
    QFETCH(QByteArray, greeting);
    QFETCH(int, kind);
    QFETCH(QString, message);
    StandInDictServer server;
    server.setGreetingAndClose(greeting);
    const Lookup lookup = lookUp(server.port());
    QVERIFY(lookup.error);
    QCOMPARE(lookup.error->message(), message.arg(where(server)));
    QCOMPARE(int(lookup.error->kind()), kind);
}

void TestDictClient::injectionStaysOneParameter() {
    StandInDictServer server;
    server.addClientReply();
    server.addReply("552 no match\r\n");
    // In the word, the quote and the backslash each get a backslash in front, and CR and LF each
    // become a space, hence the two spaces around QUIT. The server must see one DEFINE, and the
    // only QUIT line is the client's own.
    const Lookup lookup = lookUp(server.port(), QStringLiteral("a\"\r\nQUIT\r\nDEFINE * \\x"));
    QVERIFY(!lookup.error);
    QVERIFY(server.waitForEnded(1, 5000));
    QCOMPARE(server.received(), QByteArray("CLIENT Zarnovel\r\n"
                                           "DEFINE fd-eng-ara \"a\\\"  QUIT  DEFINE * \\\\x\"\r\n"
                                           "QUIT\r\n"));
}

void TestDictClient::tooLongRequestIsNotSent() {
    StandInDictServer server;
    server.addClientReply();
    server.addReply("552 no match\r\n");
    // Queued for the second lookup, which does connect: the length is checked for the DEFINE
    // command, not before the connection is made.
    server.addClientReply();
    // The command without its word takes 22 bytes, the sizeof less its terminating zero. That
    // leaves 1002 letters for a total of 1024, and the one letter added below makes 1025.
    const QString word(DictClient::MaxCommandBytes - int(sizeof("DEFINE fd-eng-ara \"\"\r\n") - 1),
                       QLatin1Char('w'));
    QVERIFY(!lookUp(server.port(), word).error); // a command of exactly 1024 bytes goes out
    const Lookup lookup = lookUp(server.port(), word + QLatin1Char('w'));
    QVERIFY(lookup.error);
    QCOMPARE(int(lookup.error->kind()), int(Kind::RequestTooLong));
    QCOMPARE(lookup.error->message(),
             QStringLiteral("The text is too long to look up: a request to a dictionary "
                            "server holds at most 1024 bytes."));
    QVERIFY(server.waitForEnded(2, 5000));
    // The recorded bytes cover both connections, so a single DEFINE means the longer one was held
    // back whole and not sent cut short.
    QCOMPARE(server.received().count("DEFINE"), 1);
}

void TestDictClient::answerBound() {
    StandInDictServer server;
    server.addClientReply();
    QByteArray text;
    // The lines are short, but together they come to 36890 bytes, so the limit of 16384 on the
    // whole answer is what has to stop this lookup, not the limit on a line.
    for (int i = 0; i < 2000; ++i)
        text += "sense number " + QByteArray::number(i) + "\r\n";
    server.addReply("150 1\r\n" + Header + text + ".\r\n" + Ok);
    DictLimits limits;
    limits.maxAnswerBytes = 16384;
    const Lookup lookup = lookUp(server.port(), Book, limits);
    QVERIFY(lookup.error);
    QCOMPARE(int(lookup.error->kind()), int(Kind::TooLarge));
    QCOMPARE(lookup.error->message(),
             QStringLiteral("The answer from the dictionary server at %1 is larger than 16384 bytes.")
                 .arg(where(server)));
}

void TestDictClient::match() {
    StandInDictServer server;
    server.addClientReply();
    // The dots in "..x" are not at the start of the line, so dot-stuffing does not apply and they
    // stay as sent.
    server.addReply("152 3 matches found\r\nfd-eng-ara \"book\"\r\nfd-eng-ara \"book end\"\r\n"
                    "fd-eng-ara \"..x\"\r\n.\r\n250 ok\r\n");
    server.addReply("552 no match\r\n");
    DictClient client(QStringLiteral("127.0.0.1"), server.port());
    client.Connect();
    const QList<DictMatch> expected{{EngAra, Book}, {EngAra, "book end"}, {EngAra, "..x"}};
    QCOMPARE(client.Match(EngAra, QStringLiteral("."), QStringLiteral("bookx")), expected);
    // As with DEFINE, 552 means an empty list and no exception, and the same connection goes on to
    // QUIT.
    QVERIFY(client.Match(EngAra, QStringLiteral("prefix"), QStringLiteral("zzz")).isEmpty());
    client.Quit();
    QVERIFY(server.waitForEnded(1, 5000));
    QCOMPARE(server.received(), QByteArray("CLIENT Zarnovel\r\nMATCH fd-eng-ara . \"bookx\"\r\n"
                                           "MATCH fd-eng-ara prefix \"zzz\"\r\nQUIT\r\n"));
}

void TestDictClient::refused() {
    quint16 port;
    {
        // Lends its port number only: the server is gone at the closing brace, so the lookup meets
        // a port where nothing listens any more.
        StandInDictServer gone;
        port = gone.port();
    }
    const Lookup lookup = lookUp(port);
    QVERIFY(lookup.error);
    QCOMPARE(int(lookup.error->kind()), int(Kind::NoServer));
    QCOMPARE(lookup.error->message(),
             QStringLiteral("No dictionary server at 127.0.0.1:%1: the connection was refused.").arg(port));
}

void TestDictClient::silentServer_data() {
    QTest::addColumn<bool>("greets");
    QTest::newRow("no greeting") << false;
    QTest::newRow("no answer to DEFINE") << true;
}

void TestDictClient::silentServer() {
    QFETCH(bool, greets);
    StandInDictServer server;
    if (greets)
        server.addClientReply();
    else
        server.setGreeting(QByteArray());
    DictLimits limits;
    // The message gives whole seconds rounded up, so a limit of 300 ms reads as "1 second" and not
    // as 0.
    limits.silence = milliseconds(300);
    const Lookup lookup = lookUp(server.port(), Book, limits);
    QVERIFY(lookup.error);
    QCOMPARE(int(lookup.error->kind()), int(Kind::TimedOut));
    QCOMPARE(lookup.error->message(),
             QStringLiteral("No answer from the dictionary server at %1 for 1 second.").arg(where(server)));
    QVERIFY(server.waitForEnded(1, 5000));
}

// A server that keeps sending, one byte at a time, never stays silent long enough for the
// silence limit: the limit on the whole exchange ends it.
void TestDictClient::wholeExchangeLimit() {
    StandInDictServer server;
    server.setGreeting("220 " + QByteArray(1000, 'x') + "\r\n", 20);
    DictLimits limits;
    // Set far above the 600 ms for the exchange, so that only the latter can end the lookup. Both
    // limits give the kind TimedOut, and the message below is what tells them apart; 600 ms is
    // rounded up to 1 second there.
    limits.silence = milliseconds(5000);
    limits.exchange = milliseconds(600);
    const Lookup lookup = lookUp(server.port(), Book, limits);
    QVERIFY(lookup.error);
    QCOMPARE(int(lookup.error->kind()), int(Kind::TimedOut));
    QCOMPARE(lookup.error->message(),
             QStringLiteral("The exchange with the dictionary server at %1 took longer than 1 second.")
                 .arg(where(server)));
}

void TestDictClient::cancelFromAnotherThread() {
    StandInDictServer server;
    server.addClientReply(); // then DEFINE gets no answer
    CancelFlag cancel;
    Lookup lookup;
    std::thread exchange([&] { lookup = lookUp(server.port(), Book, DictLimits(), &cancel); });
    // Cancelling only after DEFINE has reached the server makes sure that the client is waiting
    // for an answer and not still connecting.
    QTRY_VERIFY_WITH_TIMEOUT(server.received().contains("DEFINE"), 5000);
    cancel.Cancel();
    // The other thread writes lookup, so it may be read only after the join.
    exchange.join();
    QVERIFY(lookup.error);
    QCOMPARE(int(lookup.error->kind()), int(Kind::Cancelled));
    QCOMPARE(lookup.error->message(), QStringLiteral("The dictionary lookup was cancelled."));
    QVERIFY(server.waitForEnded(1, 5000));
}

// See ResolverChild: it changes how its process resolves names.
void TestDictClient::nameServerThatNeverAnswers() {
    QProcess child;
    // Merged so that the reason main prints to stderr appears in the output shown when a check
    // below fails.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ResolverArgument)});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // An exit code of 0 alone would not prove that the test ran, so its PASS line is looked for
    // too. Renaming the class or the slot means changing this text.
    QVERIFY2(output.contains("PASS   : ResolverChild::silentNameServerHoldsNoLookup()"), output.constData());
}

void TestDictClient::cancelBeforeConnecting() {
    StandInDictServer server;
    CancelFlag cancel;
    cancel.Cancel();
    const Lookup lookup = lookUp(server.port(), Book, DictLimits(), &cancel);
    QVERIFY(lookup.error);
    QCOMPARE(int(lookup.error->kind()), int(Kind::Cancelled));
    // Gives a connection that was made all the same time to reach the server, so that the count of
    // 0 means something.
    QTest::qWait(100);
    QCOMPARE(server.connections(), 0);
}

namespace {

// Linux lists each thread of the process as a directory here. The count covers the whole process,
// so tests compare it with an earlier count and not with a fixed number.
int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Connect to a server by the name given, on a thread of its own, until cancelled.
struct Connecting {
    CancelFlag cancel;
    std::optional<DictError> error;
    // Set after error has been written. A reader that has seen it true may therefore read error
    // without joining the thread first.
    std::atomic<bool> ended{false};
    std::thread thread;

    // The thread keeps a pointer to this object, which must stay where it is; the vectors hold
    // these by unique_ptr for that reason. It starts in the constructor's body, when all members
    // exist.
    Connecting(const QString& host, quint16 port) {
        thread = std::thread([this, host, port] {
            DictClient client(host, port);
            try {
                client.Connect(&cancel);
            } catch (const DictError& failure) {
                error = failure;
            }
            ended = true;
        });
    }
    ~Connecting() {
        // Cancel comes before the join, as the join would otherwise last until the name server
        // wait ends by itself.
        cancel.Cancel();
        thread.join();
    }
};
} // namespace

// Run by nameServerThatNeverAnswers in a process of its own, whose names resolve through a name
// server on loopback that reads each query and answers none (a query is given up after 4 seconds
// and tried twice).
class ResolverChild : public QObject {
    Q_OBJECT

public:
    explicit ResolverChild(StandInResolver& resolver) : m_resolver(resolver) {}

private:
    StandInResolver& m_resolver;

private slots:
    // A cancel ends a lookup waiting for the name server at once. Lookups of one name share a
    // resolution; a name more than the resolutions allowed fails at once and says why, while an
    // address needs no name server; left alone, the resolutions end.
    void silentNameServerHoldsNoLookup() {
        StandInDictServer server;
        // Taken once the server exists and before any lookup starts, as the number that the
        // process must come back to at the end.
        const int threads = threadCount();
        std::vector<std::unique_ptr<Connecting>> waiting;
        for (int i = 0; i < HostLookup::MostRunning; ++i)
            waiting.push_back(
                std::make_unique<Connecting>(QStringLiteral("dict%1.zarnovel.test").arg(i), 2628));
        // Goes on once the name server has seen at least as many queries as there may be
        // resolutions, so the first batch is under way before its names are asked for again.
        QTRY_VERIFY(m_resolver.queries() >= HostLookup::MostRunning);
        // The same names again: no further thread.
        const int resolving = threadCount();
        for (int i = 0; i < HostLookup::MostRunning; ++i)
            waiting.push_back(
                std::make_unique<Connecting>(QStringLiteral("dict%1.zarnovel.test").arg(i), 2628));
        QTest::qWait(200);
        // Each new Connecting brings one thread of its own. If the repeated names were resolved
        // anew, the count would rise by up to twice as much.
        QCOMPARE(threadCount(), resolving + HostLookup::MostRunning);

        Connecting another(QStringLiteral("another.zarnovel.test"), 2628);
        // A name beyond the limit has to fail within a second instead of queueing behind
        // resolutions that take far longer.
        QTRY_VERIFY_WITH_TIMEOUT(another.ended, 1000);
        QVERIFY(another.error);
        QCOMPARE(another.error->message(),
                 QStringLiteral("The name of the dictionary server at another.zarnovel.test:2628 cannot be "
                                "looked up now: %1 other names still wait for the name server.")
                     .arg(HostLookup::MostRunning));

        server.addClientReply();
        // All resolutions are still taken here, so a connection that succeeds shows that a numeric
        // address does not need one.
        DictClient byAddress(QStringLiteral("127.0.0.1"), server.port());
        byAddress.Connect();
        byAddress.Quit();

        QElapsedTimer cancelled;
        cancelled.start();
        // All are cancelled before the first is waited for, so the elapsed time covers them
        // together. Staying under 1 second shows that none sat out the 4 seconds of a query.
        for (const auto& connecting : waiting)
            connecting->cancel.Cancel();
        for (const auto& connecting : waiting)
            QTRY_VERIFY_WITH_TIMEOUT(connecting->ended, 1000);
        QVERIFY2(cancelled.elapsed() < 1000, qPrintable(QString::number(cancelled.elapsed())));
        for (const auto& connecting : waiting)
            QCOMPARE(int(connecting->error->kind()), int(Kind::Cancelled));
        waiting.clear();
        // Clearing the list has joined the lookups' threads, but the resolutions they left behind
        // run on until they give up. Two tries of 4 seconds take 8, well within the 20 allowed.
        QTRY_VERIFY_WITH_TIMEOUT(threadCount() == threads, 20000);
    }
};

int main(int argc, char** argv) {
    // The name server is set up before the application and the test exist, so every lookup of the
    // child goes through it.
    if (argc > 1 && qstrcmp(argv[1], ResolverArgument) == 0) {
        StandInResolver resolver;
        if (const QString error = resolver.UseInPrivateMounts(4, 2); !error.isEmpty()) {
            std::fprintf(stderr, "no private name server: %s\n", qPrintable(error));
            // Any code but 0 fails the parent's check, which then shows the line printed above.
            return 3;
        }
        QCoreApplication app(argc, argv);
        ResolverChild test(resolver);
        // Passes a count of 1 so that Qt Test does not see the extra argument, which it would
        // reject as an unknown option.
        return QTest::qExec(&test, 1, argv);
    }
    QCoreApplication app(argc, argv);
    TestDictClient test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_dict_client.moc"
