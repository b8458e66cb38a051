/*
 * Tests the lookup one level above the client: Define takes a configuration, a text and a
 * direction, tries the configured servers in order and sums up what happened in a
 * DictionaryOutcome. Ordinary lookups use one Dictd server, started before the first test and
 * shared by the tests, while a missing database, a broken answer or a refused connection gets a
 * server of its own. The checks cover the result, the entries or suggestions, the cause of a
 * failure and the plain text made from them. The rule for which texts count as dictionary lookups
 * is tested on its own, without a server.
 */
#include "dictionary/Dictionary.h"
#include "support/Dictd.h"
#include "support/StandInDictServer.h"
#include "translation/CancelFlag.h"

#include <QtTest>

#include <memory>

using Result = DictionaryOutcome::Result;
constexpr TranslationDirection EnglishToArabic = TranslationDirection::EnglishToArabic;
constexpr TranslationDirection ArabicToEnglish = TranslationDirection::ArabicToEnglish;

namespace {

// Replaces the server list and leaves the database names at the defaults that defaults() pins
// down.
DictionaryConfig configFor(const QStringList& servers) {
    DictionaryConfig config;
    config.servers = servers;
    return config;
}

// A loopback address where nothing listens.
QString closedServer() {
    // The address is read before the server is destroyed at the end of the function, so the caller
    // gets a well-formed address that refuses connections.
    StandInDictServer gone;
    return gone.url();
}

// Stands on a line of its own after the causes when the result is NoDictionary.
const QString Hint = QString::fromLatin1(DictionaryOutcome::InstallHint);

} // namespace

class TestDictionary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void defaults();
    void define_data();
    void define();
    void noEntry();
    void databaseMissing();
    void noServer();
    void serversInOrder_data();
    void serversInOrder();
    void badAddress();
    void failureOtherThanMissing();
    void cancelled();
    void isDictionaryText_data();
    void isDictionaryText();
    void plainText();

private:
    // Created in initTestCase and not with the object, so that a server that fails to start is
    // reported as a test failure with its own error text.
    std::unique_ptr<Dictd> m_dictd;
};

void TestDictionary::initTestCase() {
    m_dictd = std::make_unique<Dictd>();
    // When initTestCase fails, QtTest does not run the test functions, so they can rely on a
    // running server.
    QVERIFY2(m_dictd->startError().isEmpty(), qPrintable(m_dictd->startError()));
}

void TestDictionary::cleanupTestCase() {
    m_dictd.reset();
}

void TestDictionary::defaults() {
    const DictionaryConfig config;
    QCOMPARE(config.servers, QStringList{"dict://localhost:2628"});
    QCOMPARE(config.Database(EnglishToArabic), QStringLiteral("fd-eng-ara"));
    QCOMPARE(config.Database(ArabicToEnglish), QStringLiteral("fd-ara-eng"));
}

// The headword column shows how the text is tidied before or during the lookup: outer blanks go,
// inner runs of blanks and line ends shrink to one blank, and capitals do not matter. So "Ku
// Klux\nKlan" finds "ku klux klan".
void TestDictionary::define_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<TranslationDirection>("direction");
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("sense");
    QTest::addColumn<bool>("rightToLeft");

    QTest::newRow("English word") << "book" << EnglishToArabic << "book" << QString::fromUtf8("الكتاب")
                                  << true;
    QTest::newRow("capitals and blanks around")
        << "\n  Book\t" << EnglishToArabic << "book" << QString::fromUtf8("الكتاب") << true;
    QTest::newRow("Arabic word") << QString::fromUtf8("كتاب") << ArabicToEnglish << QString::fromUtf8("كتاب")
                                 << "Casebook" << false;
    QTest::newRow("English phrase of three words, blanks collapsed")
        << "Ku  Klux\nKlan" << EnglishToArabic << "ku klux klan" << QString::fromUtf8("كلان") << true;
    QTest::newRow("Arabic phrase of three words") << QString::fromUtf8("آدمي من آدم") << ArabicToEnglish
                                                  << QString::fromUtf8("آدمي من آدم") << "Adamic" << false;
}

void TestDictionary::define() {
    QFETCH(QString, text);
    QFETCH(TranslationDirection, direction);
    QFETCH(QString, headword);
    QFETCH(QString, sense);
    QFETCH(bool, rightToLeft);
    const DictionaryOutcome outcome = Define(configFor({m_dictd->url()}), text, direction);
    QCOMPARE(int(outcome.result), int(Result::Found));
    QCOMPARE(outcome.server, QStringLiteral("127.0.0.1:%1").arg(m_dictd->port()));
    QCOMPARE(outcome.entries.size(), 1);
    const DictionaryEntry& entry = outcome.entries.first();
    QCOMPARE(entry.headword, headword);
    QCOMPARE(entry.database, direction == EnglishToArabic ? "fd-eng-ara" : "fd-ara-eng");
    QVERIFY2(entry.description.contains("FreeDict"), qPrintable(entry.description));
    // Drops the first line, which holds the headword, and searches the rest. For "Book
    // /b/\nالكتاب" only "الكتاب" is searched, so the sense has to be in the translation itself.
    QVERIFY2(entry.text.section(QLatin1Char('\n'), 1).contains(sense), qPrintable(entry.text));
    QCOMPARE(entry.rightToLeft, rightToLeft);
    QVERIFY(outcome.cause.isEmpty());
}

void TestDictionary::noEntry() {
    const DictionaryOutcome outcome =
        Define(configFor({m_dictd->url()}), QStringLiteral("bookx"), EnglishToArabic);
    QCOMPARE(int(outcome.result), int(Result::NoEntry));
    QVERIFY(outcome.entries.isEmpty());
    // With no entry, the outcome offers close headwords from the same database. The word that was
    // asked for must not be among them.
    QVERIFY2(outcome.suggestions.contains("book"), qPrintable(outcome.suggestions.join(',')));
    QVERIFY(!outcome.suggestions.contains("bookx"));
    QVERIFY(outcome.cause.isEmpty());
    // Only the start is compared, because the list of headwords that follows depends on the
    // installed database.
    QVERIFY(outcome.PlainText().startsWith("No entry for \"bookx\" in fd-eng-ara.\nClose headwords: "));

    // With no suggestions the line with close headwords is left out altogether, so here the whole
    // text can be compared.
    const DictionaryOutcome nothingClose =
        Define(configFor({m_dictd->url()}), QStringLiteral("xyzzyq"), EnglishToArabic);
    QCOMPARE(int(nothingClose.result), int(Result::NoEntry));
    QVERIFY(nothingClose.suggestions.isEmpty());
    QCOMPARE(nothingClose.PlainText(), QStringLiteral("No entry for \"xyzzyq\" in fd-eng-ara."));
}

void TestDictionary::databaseMissing() {
    // Serves a single database, so the server is reachable but cannot answer the English
    // direction.
    Dictd arabicOnly({{QStringLiteral("fd-ara-eng"), QStringLiteral("freedict-ara-eng")}});
    QVERIFY2(arabicOnly.startError().isEmpty(), qPrintable(arabicOnly.startError()));
    const DictionaryOutcome outcome =
        Define(configFor({arabicOnly.url()}), QStringLiteral("book"), EnglishToArabic);
    QCOMPARE(int(outcome.result), int(Result::NoDictionary));
    // A server without the database counts as a missing dictionary, just like no server at all,
    // and both get the hint.
    QCOMPARE(outcome.cause,
             QStringLiteral("The dictionary server at 127.0.0.1:%1 has no database \"fd-eng-ara\".\n")
                     .arg(arabicOnly.port()) +
                 Hint);
    QCOMPARE(outcome.PlainText(), outcome.cause);
    // The other direction is there.
    QCOMPARE(int(Define(configFor({arabicOnly.url()}), QString::fromUtf8("كتاب"), ArabicToEnglish).result),
             int(Result::Found));
}

void TestDictionary::noServer() {
    const QString address = closedServer();
    const DictionaryOutcome outcome = Define(configFor({address}), QStringLiteral("book"), EnglishToArabic);
    QCOMPARE(int(outcome.result), int(Result::NoDictionary));
    QCOMPARE(outcome.cause, QStringLiteral("No dictionary server at %1: the connection was refused.\n")
                                    .arg(address.mid(int(strlen("dict://")))) +
                                Hint);
    // With no servers configured nothing is tried, and the result is still a missing dictionary
    // and not a failure.
    QCOMPARE(int(Define(configFor({}), QStringLiteral("book"), EnglishToArabic).result),
             int(Result::NoDictionary));
}

void TestDictionary::serversInOrder_data() {
    QTest::addColumn<bool>("firstHasNoDatabase");
    QTest::newRow("the first refuses") << false;
    QTest::newRow("the first lacks the database") << true;
}

// Either kind of miss, a refused connection or an absent database, must make Define go on to the
// next server. The outcome then names the server that answered.
void TestDictionary::serversInOrder() {
    QFETCH(bool, firstHasNoDatabase);
    Dictd englishOnly({{QStringLiteral("fd-eng-ara"), QStringLiteral("freedict-eng-ara")}});
    QVERIFY2(englishOnly.startError().isEmpty(), qPrintable(englishOnly.startError()));
    const QString first = firstHasNoDatabase ? englishOnly.url() : closedServer();
    const DictionaryOutcome outcome =
        Define(configFor({first, m_dictd->url()}), QString::fromUtf8("كتاب"), ArabicToEnglish);
    QCOMPARE(int(outcome.result), int(Result::Found));
    QCOMPARE(outcome.server, QStringLiteral("127.0.0.1:%1").arg(m_dictd->port()));
}

// One address has the wrong scheme and the other has none. Both are reported, one line each in the
// configured order, so a bad address does not stop the search. The result is Failed, and the hint
// is not added.
void TestDictionary::badAddress() {
    const DictionaryOutcome outcome = Define(configFor({"http://127.0.0.1:2628", "localhost:2628"}),
                                             QStringLiteral("book"), EnglishToArabic);
    QCOMPARE(int(outcome.result), int(Result::Failed));
    QCOMPARE(
        outcome.cause,
        QStringLiteral("The dictionary server \"http://127.0.0.1:2628\" is not an address of the form "
                       "dict://host:port.\nThe dictionary server \"localhost:2628\" is not an address of the "
                       "form dict://host:port."));
}

// A server that is there but fails is not a missing dictionary: no hint to install it, and
// every server's cause in the order tried.
void TestDictionary::failureOtherThanMissing() {
    StandInDictServer broken;
    broken.addClientReply();
    // The text breaks off after "Bo" and the connection closes, so this server has the database
    // but gives no complete answer.
    broken.addReplyAndClose("150 1\r\n151 \"book\" fd-eng-ara \"x\"\r\nBo");
    const QString missing = closedServer();
    DictionaryConfig config = configFor({missing, broken.url()});
    const DictionaryOutcome outcome = Define(config, QStringLiteral("book"), EnglishToArabic);
    // One server is missing and one has failed: a single real failure is enough to make the whole
    // result Failed instead of NoDictionary.
    QCOMPARE(int(outcome.result), int(Result::Failed));
    QCOMPARE(outcome.cause,
             QStringLiteral("No dictionary server at 127.0.0.1:%1: the connection was refused.\n"
                            "The dictionary server at 127.0.0.1:%2 closed the connection in the "
                            "middle of a definition.")
                 .arg(QUrl(missing).port())
                 .arg(broken.port()));
}

void TestDictionary::cancelled() {
    StandInDictServer server;
    CancelFlag cancel;
    cancel.Cancel();
    const DictionaryOutcome outcome =
        Define(configFor({server.url(), m_dictd->url()}), QStringLiteral("book"), EnglishToArabic, &cancel);
    QCOMPARE(int(outcome.result), int(Result::Cancelled));
    // Cancelling has a result of its own, with a single sentence as its text, although two servers
    // were configured.
    QCOMPARE(outcome.PlainText(), QStringLiteral("The dictionary lookup was cancelled."));
    QVERIFY(outcome.entries.isEmpty());
}

void TestDictionary::isDictionaryText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // The letter takes two bytes in UTF-8. Repeated 128 times it makes 256 bytes, which is still
    // accepted; 129 times makes 258, which is not. Each of these is a single word, so the size
    // alone decides.
    const QString alef(QChar(0x627));

    QTest::newRow("one word") << "book" << true;
    QTest::newRow("blanks and line ends around") << "\r\n  book \t\n" << true;
    QTest::newRow("three words") << "ku klux klan" << true;
    // Words are counted across line ends, and the empty line in between does not count as one.
    QTest::newRow("three words over lines") << "ku\nklux\r\n\r\nklan" << true;
    QTest::newRow("four words") << "the ku klux klan" << false;
    QTest::newRow("Arabic, three words") << QString::fromUtf8("آدمي من آدم") << true;
    QTest::newRow("Arabic, four words") << QString::fromUtf8("آدمي من آدم هنا") << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << " \t\r\n " << false;
    QTest::newRow("256 bytes") << alef.repeated(128) << true;
    QTest::newRow("258 bytes") << alef.repeated(129) << false;
}

void TestDictionary::isDictionaryText() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsDictionaryText(text), expected);
}

// An entry with a description is headed by it, with the database in brackets; one with an empty
// description is headed by the database name alone. Text lines are indented by two blanks, an
// empty line separates the entries, and nothing follows the last line.
void TestDictionary::plainText() {
    StandInDictServer server;
    server.addClientReply();
    server.addReply("150 2\r\n151 \"book\" fd-eng-ara \"English-Arabic\"\r\nBook /b/\r\n" +
                    QString::fromUtf8("الكتاب").toUtf8() +
                    "\r\n.\r\n151 \"book\" mine \"\"\r\nOne\r\n.\r\n250 ok\r\n");
    const DictionaryOutcome outcome =
        Define(configFor({server.url()}), QStringLiteral("book"), EnglishToArabic);
    QCOMPARE(int(outcome.result), int(Result::Found));
    QCOMPARE(outcome.PlainText(), QString::fromUtf8("From English-Arabic [fd-eng-ara]:\n"
                                                    "\n"
                                                    "  Book /b/\n"
                                                    "  الكتاب\n"
                                                    "\n"
                                                    "From mine:\n"
                                                    "\n"
                                                    "  One"));
    QCOMPARE(outcome.entries[0].rightToLeft, true);
    // Both entries come from the same English-to-Arabic lookup, yet this one is not right-to-left.
    // The flag belongs to the single entry and does not follow from the direction alone.
    QCOMPARE(outcome.entries[1].rightToLeft, false);
}

// Creates a QCoreApplication and no GUI, so the tests also run on a machine without a display.
QTEST_GUILESS_MAIN(TestDictionary)
#include "test_dictionary.moc"
