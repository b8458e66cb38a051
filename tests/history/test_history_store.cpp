/*
 * Exercises the everyday behaviour of HistoryStore: where its file lies, what it stores and reads
 * back, when it skips or drops entries, and how its search matches words. Each test opens a store
 * of its own in a fresh temporary folder, adds entries and judges by Search and Count. The search
 * tests share the nine entries of addSearchFixture and name the expected ones by their source
 * text, newest first. Search returns an optional, which is empty on failure, so a search that
 * finds nothing is still a success with an empty list.
 */
#include "history/HistoryStore.h"

#include "HistoryFixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace HistoryFixture;

class TestHistoryStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void defaultPathIsInTheUsersDataFolder();
    void storesAndReadsBack();
    void keepsEntriesAcrossOpenings();
    void sameAsNewestIsNotStoredAgain_data();
    void sameAsNewestIsNotStoredAgain();
    void limitDropsTheOldest();
    void search_data();
    void search();
    void searchTextIsNeverQuerySyntax_data();
    void searchTextIsNeverQuerySyntax();
    void findsAWordInOneOf10000Entries();
    void removesAndClears();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("history.sqlite")); }
    void addSearchFixture(HistoryStore& store);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHistoryStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestHistoryStore::defaultPathIsInTheUsersDataFolder() {
    // Both variables are put back before the comparisons, because a failed QCOMPARE returns at
    // once and would leave the later tests with a changed environment.
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", m_dir->path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")).toLocal8Bit());
    const QString chosen = HistoryStore::DefaultPath();
    // With the variable gone, the path has to fall back to .local/share under HOME.
    qunsetenv("XDG_DATA_HOME");
    const QString byDefault = HistoryStore::DefaultPath();
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", dataHome);
    QCOMPARE(chosen, m_dir->filePath(QStringLiteral("data/Zarnovel/history.sqlite")));
    QCOMPARE(byDefault, m_dir->filePath(QStringLiteral(".local/share/Zarnovel/history.sqlite")));
}

void TestHistoryStore::storesAndReadsBack() {
    // Neither folder exists yet; Open has to create both.
    HistoryStore store(m_dir->filePath(QStringLiteral("new folder/deeper/history.sqlite")));
    QVERIFY2(store.Open(), qPrintable(store.error()));
    QVERIFY(store.notice().isEmpty());
    // The 250 milliseconds are there to show that the stored time is not cut to whole seconds, as
    // it is in the CSV export.
    const QDateTime time(QDate(2024, 3, 1), QTime(8, 30, 15, 250), Qt::UTC);
    QVERIFY(store.Add({0, "Good morning", QStringLiteral("صباح الخير"), 0, "Google", time}));
    // No time is given here, so the store has to fill in the current one; the check below allows a
    // minute for a slow run.
    QVERIFY(store.Add({0, QStringLiteral("شكرا\r\nجزيلا"), "Thank you\nvery much", 1, {}, {}}));

    const std::optional<QList<HistoryEntry>> entries = store.Search({});
    QVERIFY(entries);
    QCOMPARE(entries->size(), 2);
    const HistoryEntry& newest = entries->at(0);
    QCOMPARE(newest.source, QStringLiteral("شكرا\r\nجزيلا"));
    QCOMPARE(newest.result, "Thank you\nvery much");
    QCOMPARE(newest.direction, 1);
    QCOMPARE(newest.service, QString());
    // The time must come back as UTC and not as local time.
    QCOMPARE(newest.time.timeSpec(), Qt::UTC);
    QVERIFY(qAbs(newest.time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    const HistoryEntry& oldest = entries->at(1);
    QCOMPARE(oldest.source, "Good morning");
    QCOMPARE(oldest.result, QStringLiteral("صباح الخير"));
    QCOMPARE(oldest.direction, 0);
    QCOMPARE(oldest.service, "Google");
    QCOMPARE(oldest.time, time);
    // Later entries get higher ids, which the test of clearing relies on too.
    QVERIFY(newest.id > oldest.id);
    QCOMPARE(store.Count(), 2);
}

void TestHistoryStore::keepsEntriesAcrossOpenings() {
    {
        HistoryStore store(path());
        QVERIFY(store.Open());
        QVERIFY(store.Add(Entry("kept", QStringLiteral("محفوظ"))));
    }
    HistoryStore store(path());
    QVERIFY(store.Open());
    // Searching for a word of the result shows that the words outlive the closing along with the
    // entry.
    QCOMPARE(Sources(store.Search(QStringLiteral("محفوظ")).value()), QStringList{"kept"});
}

void TestHistoryStore::sameAsNewestIsNotStoredAgain_data() {
    QTest::addColumn<QList<HistoryEntry>>("added");
    // Source, result and direction decide whether two entries are the same; the service does not.
    QTest::addColumn<int>("stored");
    const HistoryEntry hello = Entry("Hello", QStringLiteral("مرحبا"), 0, "Google");
    QTest::newRow("the same twice") << QList<HistoryEntry>{hello, hello} << 1;
    QTest::newRow("another service is the same translation")
        << QList<HistoryEntry>{hello, Entry("Hello", QStringLiteral("مرحبا"), 0, "Bing")} << 1;
    QTest::newRow("other direction") << QList<HistoryEntry>{hello, Entry("Hello", QStringLiteral("مرحبا"), 1)}
                                     << 2;
    QTest::newRow("other result") << QList<HistoryEntry>{hello, Entry("Hello", QStringLiteral("أهلا"))} << 2;
    QTest::newRow("other source") << QList<HistoryEntry>{hello, Entry("Hello!", QStringLiteral("مرحبا"))}
                                  << 2;
    // Only the newest entry is compared: with "Bye" in between, the second "Hello" is stored
    // again, which makes 3.
    QTest::newRow("same as an older one") << QList<HistoryEntry>{hello, Entry("Bye", "x"), hello} << 3;
    QTest::newRow("case counts") << QList<HistoryEntry>{hello, Entry("hello", QStringLiteral("مرحبا"))} << 2;
}

void TestHistoryStore::sameAsNewestIsNotStoredAgain() {
    QFETCH(QList<HistoryEntry>, added);
    QFETCH(int, stored);
    HistoryStore store(path());
    QVERIFY(store.Open());
    for (const HistoryEntry& entry : added)
        QVERIFY2(store.Add(entry), qPrintable(store.error()));
    QCOMPARE(store.Count(), stored);
}

void TestHistoryStore::limitDropsTheOldest() {
    HistoryStore store(path());
    QVERIFY(store.Open());
    QCOMPARE(store.limit(), 10000);
    // Five entries follow, so "alpha" goes when "delta" is added and "bravo" when "echo" is.
    QVERIFY(store.SetLimit(3));
    for (const char* word : {"alpha", "bravo", "charlie", "delta", "echo"})
        QVERIFY(store.Add(Entry(word, QString(word).toUpper())));
    QCOMPARE(Sources(store.Search({}).value()), (QStringList{"echo", "delta", "charlie"}));
    // Dropped entries must vanish from the search as well as from the list. "BRAVO" would match
    // both the source and the upper-case result.
    QCOMPARE(store.Search(QStringLiteral("alpha")).value().size(), 0);
    QCOMPARE(store.Search(QStringLiteral("BRAVO")).value().size(), 0);

    // Lowering the limit drops entries at once, without waiting for the next Add.
    QVERIFY(store.SetLimit(1));
    QCOMPARE(Sources(store.Search({}).value()), QStringList{"echo"});
    QCOMPARE(store.Search(QStringLiteral("delta")).value().size(), 0);
    // A limit of 0 is raised to 1 and does not fail, so the newest entry stays.
    QVERIFY(store.SetLimit(0));
    QCOMPARE(store.limit(), 1);
    QCOMPARE(store.Count(), 1);
}

// Added in this order: the newest is the last.
void TestHistoryStore::addSearchFixture(HistoryStore& store) {
    // The expected lists tell entries apart by source, so each source must differ. A new entry
    // here also changes the list of all entries and the counts of 9 and 8 in the tests below.
    const QList<HistoryEntry> entries = {
        Entry("I read a book yesterday", QStringLiteral("قرأت كتابا أمس")),
        Entry("The books are on the table", QStringLiteral("الكتب على الطاولة")),
        Entry(QStringLiteral("كِتابٌ جديد"), "A new book", 1),
        Entry("Cats and dogs", QStringLiteral("القطط والكلاب")),
        Entry("Drop table entries; -- said the admin", QStringLiteral("قال المدير")),
        Entry(QStringLiteral("Café au lait"), QStringLiteral("قهوة بالحليب")),
        Entry(QStringLiteral("أحمد يقرأ"), "Ahmad reads", 1),
        Entry("He stood near the door", QStringLiteral("وقف بالقرب من الباب")),
        Entry("Say \"hello\" * 2", QStringLiteral("قل \"مرحبا\" * 2")),
    };
    for (const HistoryEntry& entry : entries)
        QVERIFY2(store.Add(entry), qPrintable(store.error()));
}

void TestHistoryStore::search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QString newBook = QStringLiteral("كِتابٌ جديد");
    // The fixture in reverse order, since the search gives the newest first.
    const QStringList all = {"Say \"hello\" * 2",
                             "He stood near the door",
                             QStringLiteral("أحمد يقرأ"),
                             QStringLiteral("Café au lait"),
                             "Drop table entries; -- said the admin",
                             "Cats and dogs",
                             newBook,
                             "The books are on the table",
                             "I read a book yesterday"};
    QTest::newRow("nothing typed: all, newest first") << QString() << all;
    // Blanks count as nothing typed, unlike signs without a word, which find nothing (see the last
    // row).
    QTest::newRow("blanks typed") << QStringLiteral("  \t") << all;
    // The last word matches as a beginning while no blank follows it, so "book" also finds
    // "books".
    QTest::newRow("a word being typed is a beginning")
        << "book" << QStringList{newBook, "The books are on the table", "I read a book yesterday"};
    // The blank closes the word: "books" no longer matches and one entry drops out.
    QTest::newRow("a word typed to its end") << "book " << QStringList{newBook, "I read a book yesterday"};
    QTest::newRow("another case") << "BOOK " << QStringList{newBook, "I read a book yesterday"};
    QTest::newRow("a word of the result") << "reads" << QStringList{QStringLiteral("أحمد يقرأ")};
    // Vowel marks are ignored, which finds the new book, and the word is also the beginning of the
    // longer form in the first entry.
    QTest::newRow("Arabic word, with and without vowel marks")
        << QStringLiteral("كتاب") << QStringList{newBook, "I read a book yesterday"};
    QTest::newRow("Arabic word typed to its end") << QStringLiteral("كتاب ") << QStringList{newBook};
    // A beginning is matched at the start of a word only: the entry with "الكتب" holds these
    // letters after the article and is not found.
    QTest::newRow("Arabic beginning")
        << QStringLiteral("كت") << QStringList{newBook, "I read a book yesterday"};
    QTest::newRow("Arabic word with the article")
        << QStringLiteral("الكتب") << QStringList{"The books are on the table"};
    QTest::newRow("Arabic vowel marks typed")
        << QStringLiteral("كِتَاب") << QStringList{newBook, "I read a book yesterday"};
    // The hamza on the alef makes no difference to the match, like the accent in "cafe" below.
    QTest::newRow("alef without hamza finds it with")
        << QStringLiteral("احمد") << QStringList{QStringLiteral("أحمد يقرأ")};
    QTest::newRow("alef with hamza typed") << QStringLiteral("أمس") << QStringList{"I read a book yesterday"};
    QTest::newRow("Latin letter without its accent") << "cafe" << QStringList{QStringLiteral("Café au lait")};
    // "table" alone would also find the entry about dropping a table, but that one has no word
    // beginning with "book".
    QTest::newRow("every word must occur") << "table book" << QStringList{"The books are on the table"};
    // One word stands in the source and the other in the result; together they still count as one
    // entry having both.
    QTest::newRow("words of source and result together")
        << QStringLiteral("cats القطط ") << QStringList{"Cats and dogs"};
    QTest::newRow("no entry has it") << "zebra" << QStringList{};
    QTest::newRow("no word in it") << "?! ، -" << QStringList{};
}

void TestHistoryStore::search() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    HistoryStore store(path());
    QVERIFY(store.Open());
    addSearchFixture(store);
    const std::optional<QList<HistoryEntry>> entries = store.Search(text);
    // Tells a failed search, which has an error to show, from one that found nothing.
    QVERIFY2(entries, qPrintable(store.error()));
    QCOMPARE(Sources(*entries), found);
}

void TestHistoryStore::searchTextIsNeverQuerySyntax_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QString cats = "Cats and dogs";
    // These texts hold signs and words with a meaning in SQLite's full-text query language or in
    // SQL. The search must take the words as plain words and the signs as gaps between them; a
    // sign alone finds nothing.
    QTest::newRow("a quotation mark") << "\"" << QStringList{};
    QTest::newRow("unbalanced quotation mark") << "\"hello" << QStringList{"Say \"hello\" * 2"};
    QTest::newRow("an asterisk") << "*" << QStringList{};
    // As an operator the asterisk would ask for a beginning and find "books" too. Here it closes
    // the word as a blank does.
    QTest::newRow("an asterisk ends a word")
        << "book*" << QStringList{QStringLiteral("كِتابٌ جديد"), "I read a book yesterday"};
    // The word is still open, so it matches as a beginning, and in any case: "and" in the cats
    // entry.
    QTest::newRow("AND alone is a word") << "AND" << QStringList{cats};
    QTest::newRow("AND between words") << "cats AND dogs" << QStringList{cats};
    // As an operator OR would find the cats entry and both entries with a table. As a word it must
    // occur as well, and no entry has all three.
    QTest::newRow("OR is a word, not a choice") << "cats OR table" << QStringList{};
    QTest::newRow("NOT is a word") << "NOT cats" << QStringList{};
    QTest::newRow("NEAR(") << "NEAR(" << QStringList{"He stood near the door"};
    // As a group this would find the entry with "stood near the door". As plain words it also asks
    // for a "2", which that entry lacks.
    QTest::newRow("NEAR group") << "NEAR(stood door, 2)" << QStringList{};
    // No entry contains the word "source", so the name of a column narrows nothing and simply
    // fails to match.
    QTest::newRow("column filter") << "source:cats" << QStringList{};
    QTest::newRow("column set") << "{source result}: cats" << QStringList{};
    QTest::newRow("initial token") << "^cats" << QStringList{cats};
    QTest::newRow("parentheses") << "(cats)" << QStringList{cats};
    // What remains are the words drop, table and entries, which one entry holds.
    QTest::newRow("SQL") << "'; DROP TABLE entries; --"
                         << QStringList{"Drop table entries; -- said the admin"};
    QTest::newRow("SQL on the words table") << "x'); DELETE FROM words; --" << QStringList{};
}

void TestHistoryStore::searchTextIsNeverQuerySyntax() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    HistoryStore store(path());
    QVERIFY(store.Open());
    addSearchFixture(store);
    const std::optional<QList<HistoryEntry>> entries = store.Search(text);
    QVERIFY2(entries, qPrintable(store.error()));
    QCOMPARE(Sources(*entries), found);
    // The text must not have run as a statement: the nine entries are still there, and the search
    // for "cats" shows that their words are too.
    QCOMPARE(store.Count(), 9);
    QCOMPARE(store.Search(QStringLiteral("cats")).value().size(), 1);
}

void TestHistoryStore::findsAWordInOneOf10000Entries() {
    HistoryStore store(path());
    QVERIFY(store.Open());
    // Exactly as many entries as the default limit holds, so none is dropped. One source and one
    // result get a rare word, each in a different entry.
    for (int n = 0; n < 10000; ++n) {
        const QString extra = n == 7777 ? QStringLiteral(" zanzibar") : QString();
        const QString arabic = n == 1234 ? QStringLiteral(" زنجبار") : QString();
        QVERIFY2(store.Add(Entry(QStringLiteral("Entry %1 about the weather%2").arg(n).arg(extra),
                                 QStringLiteral("المدخل %1 عن الطقس%2").arg(n).arg(arabic))),
                 qPrintable(store.error()));
    }
    QCOMPARE(store.Count(), 10000);
    QCOMPARE(Sources(store.Search(QStringLiteral("zanzibar")).value()),
             QStringList{"Entry 7777 about the weather zanzibar"});
    // The Arabic word is typed in part and stands only in the result, so the source that comes
    // back has no trace of it.
    QCOMPARE(Sources(store.Search(QStringLiteral("زنجب")).value()),
             QStringList{"Entry 1234 about the weather"});
    QCOMPARE(store.Search(QStringLiteral("weather"), 25).value().size(), 25);
    // All 10000 entries match, and the 25 returned must begin with the newest: the cut falls on
    // the older ones.
    QCOMPARE(store.Search(QStringLiteral("weather"), 25).value().first().source,
             "Entry 9999 about the weather");
}

void TestHistoryStore::removesAndClears() {
    HistoryStore store(path());
    QVERIFY(store.Open());
    addSearchFixture(store);
    // The id is assigned by the store, so it has to be read back through a search before the entry
    // can be removed.
    const HistoryEntry cats = store.Search(QStringLiteral("cats")).value().value(0);
    QVERIFY(store.Remove(cats.id));
    QCOMPARE(store.Count(), 8);
    QCOMPARE(store.Search(QStringLiteral("cats")).value().size(), 0);
    // A word of the result must be gone too, not just those of the source.
    QCOMPARE(store.Search(QStringLiteral("القطط")).value().size(), 0);
    // Removing an id that is no longer there succeeds and changes nothing, so the caller need not
    // check first.
    QVERIFY(store.Remove(cats.id));
    QCOMPARE(store.Count(), 8);

    // Read before the clearing, because afterwards no entry is left to take the highest id from.
    const qint64 newest = store.Search({}).value().first().id;
    QVERIFY(store.Clear());
    QCOMPARE(store.Count(), 0);
    QCOMPARE(store.Search(QStringLiteral("book")).value().size(), 0);
    QVERIFY(store.Add(Entry("again", "x")));
    // An id is never given twice: a list shown before the clearing cannot remove the new entry.
    QVERIFY(store.Search({}).value().first().id > newest);
}

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "test_history_store.moc"
