/*
 * Runs HistoryStore against real SQLite files in a temporary folder and checks what it stores,
 * finds, drops and erases. Most tests open a store on path(), add entries built with Entry, and
 * compare the texts that Sources takes from a Search, newest first. Some look past the store's own
 * interface: they read the raw bytes of the database and its write-ahead log, or build a database
 * with plain SQL before the store opens it. The tests share nothing but the folder, which is
 * replaced before each run, so none depends on what another has stored.
 */
#include "history/HistoryStore.h"

#include "HistoryFixture.h"

#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

using namespace HistoryFixture;

// Qt Test runs each private slot as a test, except init and the slots ending in _data, which
// supply the rows for the test of the same name. A new test must therefore be declared among the
// slots, while helpers belong in the plain private part.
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
    void deletedTextIsGoneFromTheFile_data();
    void deletedTextIsGoneFromTheFile();
    void limitHoldsWithEntriesRemovedBetween();
    void findsWhatTheUserMeans_data();
    void findsWhatTheUserMeans();
    void historyOfTheOldIndexIsSearchable();

private:
    // Gives the same file throughout one test, so a second HistoryStore made with it opens the
    // history the first one wrote.
    QString path() const { return m_dir->filePath(QStringLiteral("history.sqlite")); }
    void addSearchFixture(HistoryStore& store);

    // Held by pointer so that init can replace it. Replacing it deletes the previous folder with
    // its databases; the stores are local to the tests and are closed by then.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before every test and, for a test with data, before every row. Each row thus
// begins with no history at all, and the exact counts and lists below rely on that. A failure here
// keeps the test itself from running.
void TestHistoryStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestHistoryStore::defaultPathIsInTheUsersDataFolder() {
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", m_dir->path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")).toLocal8Bit());
    // With both variables set, XDG_DATA_HOME decides and HOME is not used.
    const QString chosen = HistoryStore::DefaultPath();
    qunsetenv("XDG_DATA_HOME");
    // Without XDG_DATA_HOME the path falls back to .local/share below HOME.
    const QString byDefault = HistoryStore::DefaultPath();
    // The environment is put back before anything is compared: a failing QCOMPARE returns at once
    // and would leave the temporary home to the tests that follow.
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", dataHome);
    QCOMPARE(chosen, m_dir->filePath(QStringLiteral("data/Zarnovel/history.sqlite")));
    QCOMPARE(byDefault, m_dir->filePath(QStringLiteral(".local/share/Zarnovel/history.sqlite")));
}

void TestHistoryStore::storesAndReadsBack() {
    // Neither of the two folders exists yet, so Open has to create them both.
    HistoryStore store(m_dir->filePath(QStringLiteral("new folder/deeper/history.sqlite")));
    QVERIFY2(store.Open(), qPrintable(store.error()));
    QVERIFY(store.notice().isEmpty());
    // The 250 milliseconds matter: a store that kept whole seconds would fail the comparison of
    // the times below.
    const QDateTime time(QDate(2024, 3, 1), QTime(8, 30, 15, 250), Qt::UTC);
    // The id of 0 is only a placeholder. The store assigns its own, as the comparison of the two
    // ids at the end shows.
    QVERIFY(store.Add({0, "Good morning", QStringLiteral("صباح الخير"), 0, "Google", time}));
    // No service and no valid time are given: the service comes back empty and the time is that of
    // the adding. The carriage return must survive too, so line ends may not be normalised.
    QVERIFY(store.Add({0, QStringLiteral("شكرا\r\nجزيلا"), "Thank you\nvery much", 1, {}, {}}));

    const std::optional<QList<HistoryEntry>> entries = store.Search({});
    QVERIFY(entries);
    QCOMPARE(entries->size(), 2);
    const HistoryEntry& newest = entries->at(0);
    QCOMPARE(newest.source, QStringLiteral("شكرا\r\nجزيلا"));
    QCOMPARE(newest.result, "Thank you\nvery much");
    QCOMPARE(newest.direction, 1);
    QCOMPARE(newest.service, QString());
    QCOMPARE(newest.time.timeSpec(), Qt::UTC);
    // The time was taken inside Add, so only its closeness to now can be checked; a minute leaves
    // room for a slow machine.
    QVERIFY(qAbs(newest.time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    const HistoryEntry& oldest = entries->at(1);
    QCOMPARE(oldest.source, "Good morning");
    QCOMPARE(oldest.result, QStringLiteral("صباح الخير"));
    QCOMPARE(oldest.direction, 0);
    QCOMPARE(oldest.service, "Google");
    QCOMPARE(oldest.time, time);
    QVERIFY(newest.id > oldest.id);
    QCOMPARE(store.Count(), 2);
}

// The inner block closes the first store before the second opens. The entry is then looked up by a
// word of its result, which shows that the search index was kept as well as the entry.
void TestHistoryStore::keepsEntriesAcrossOpenings() {
    {
        HistoryStore store(path());
        QVERIFY(store.Open());
        QVERIFY(store.Add(Entry("kept", QStringLiteral("محفوظ"))));
    }
    HistoryStore store(path());
    QVERIFY(store.Open());
    QCOMPARE(Sources(store.Search(QStringLiteral("محفوظ")).value()), QStringList{"kept"});
}

// Two translations are the same when source, result and direction agree, with case counting and
// the service ignored. Only the newest entry is compared: adding Hello, Bye, Hello stores 3,
// because Bye is the newest when Hello comes again.
void TestHistoryStore::sameAsNewestIsNotStoredAgain_data() {
    QTest::addColumn<QList<HistoryEntry>>("added");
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
    QTest::newRow("same as an older one") << QList<HistoryEntry>{hello, Entry("Bye", "x"), hello} << 3;
    QTest::newRow("case counts") << QList<HistoryEntry>{hello, Entry("hello", QStringLiteral("مرحبا"))} << 2;
}

void TestHistoryStore::sameAsNewestIsNotStoredAgain() {
    QFETCH(QList<HistoryEntry>, added);
    QFETCH(int, stored);
    HistoryStore store(path());
    QVERIFY(store.Open());
    // Add has to report success for a repeated entry too; only the count tells that it was not
    // stored.
    for (const HistoryEntry& entry : added)
        QVERIFY2(store.Add(entry), qPrintable(store.error()));
    QCOMPARE(store.Count(), stored);
}

void TestHistoryStore::limitDropsTheOldest() {
    HistoryStore store(path());
    QVERIFY(store.Open());
    QCOMPARE(store.limit(), 10000);
    // With room for 3, adding five words drops alpha when delta comes and bravo when echo comes.
    QVERIFY(store.SetLimit(3));
    for (const char* word : {"alpha", "bravo", "charlie", "delta", "echo"})
        QVERIFY(store.Add(Entry(word, QString(word).toUpper())));
    QCOMPARE(Sources(store.Search({}).value()), (QStringList{"echo", "delta", "charlie"}));
    // Dropped entries must leave the search index as well, both the words of the source and those
    // of the result. BRAVO is how the result was written, though search ignores case.
    QCOMPARE(store.Search(QStringLiteral("alpha")).value().size(), 0);
    QCOMPARE(store.Search(QStringLiteral("BRAVO")).value().size(), 0);

    // Lowering the limit takes effect at once, without waiting for the next Add.
    QVERIFY(store.SetLimit(1));
    QCOMPARE(Sources(store.Search({}).value()), QStringList{"echo"});
    QCOMPARE(store.Search(QStringLiteral("delta")).value().size(), 0);
    // A limit of 0 is raised to 1, so the newest entry stays.
    QVERIFY(store.SetLimit(0));
    QCOMPARE(store.limit(), 1);
    QCOMPARE(store.Count(), 1);
}

// Added in this order: the newest is the last.
void TestHistoryStore::addSearchFixture(HistoryStore& store) {
    // These nine entries serve several tests, which count on 9 entries, on their order and on cats
    // occurring in just one of them. A new entry must also be added to the full list in
    // search_data and checked against the other rows. No two neighbours are equal, or Add would
    // skip the second.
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

// The last word typed matches as a beginning until something ends it, such as a blank; the words
// before it must match whole. Every word has to occur, in the source or the result. So "book"
// finds book and books, while "book " leaves out the entry that has only books.
void TestHistoryStore::search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QString newBook = QStringLiteral("كِتابٌ جديد");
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
    // Blanks count as nothing typed and list everything, unlike the signs in the last row, which
    // hold no word and find nothing.
    QTest::newRow("blanks typed") << QStringLiteral("  \t") << all;
    QTest::newRow("a word being typed is a beginning")
        << "book" << QStringList{newBook, "The books are on the table", "I read a book yesterday"};
    QTest::newRow("a word typed to its end") << "book " << QStringList{newBook, "I read a book yesterday"};
    QTest::newRow("another case") << "BOOK " << QStringList{newBook, "I read a book yesterday"};
    QTest::newRow("a word of the result") << "reads" << QStringList{QStringLiteral("أحمد يقرأ")};
    // Vowel marks are ignored on both sides. The first entry is found because its word has one
    // letter more than the one typed, which is still a beginning; the next row ends the word with
    // a blank and loses that entry.
    QTest::newRow("Arabic word, with and without vowel marks")
        << QStringLiteral("كتاب") << QStringList{newBook, "I read a book yesterday"};
    QTest::newRow("Arabic word typed to its end") << QStringLiteral("كتاب ") << QStringList{newBook};
    // The second entry has its word with the article, so it is found only because words are also
    // indexed without it.
    QTest::newRow("Arabic beginning, also of a word with the article")
        << QStringLiteral("كت")
        << QStringList{newBook, "The books are on the table", "I read a book yesterday"};
    QTest::newRow("Arabic word with the article")
        << QStringLiteral("الكتب") << QStringList{"The books are on the table"};
    QTest::newRow("Arabic vowel marks typed")
        << QStringLiteral("كِتَاب") << QStringList{newBook, "I read a book yesterday"};
    QTest::newRow("alef without hamza finds it with")
        << QStringLiteral("احمد") << QStringList{QStringLiteral("أحمد يقرأ")};
    QTest::newRow("alef with hamza typed") << QStringLiteral("أمس") << QStringList{"I read a book yesterday"};
    QTest::newRow("Latin letter without its accent") << "cafe" << QStringList{QStringLiteral("Café au lait")};
    // Here table must match whole while book, being last, may be a beginning: it matches books.
    QTest::newRow("every word must occur") << "table book" << QStringList{"The books are on the table"};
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
    // An empty optional means that the search failed, with the reason in error(); a search that
    // finds nothing returns an empty list.
    const std::optional<QList<HistoryEntry>> entries = store.Search(text);
    QVERIFY2(entries, qPrintable(store.error()));
    QCOMPARE(Sources(*entries), found);
}

// Quotation marks, asterisks, colons, braces, carets, parentheses and words such as AND are syntax
// in an FTS5 query. Here the signs merely separate words and the operators are looked for as
// words, so each row's result differs from a syntax error or from what the operator would give.
void TestHistoryStore::searchTextIsNeverQuerySyntax_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QString cats = "Cats and dogs";
    QTest::newRow("a quotation mark") << "\"" << QStringList{};
    QTest::newRow("unbalanced quotation mark") << "\"hello" << QStringList{"Say \"hello\" * 2"};
    QTest::newRow("an asterisk") << "*" << QStringList{};
    // The asterisk ends the word just as a blank does, so this finds book but not books. As FTS5
    // syntax it would mean the opposite, a beginning.
    QTest::newRow("an asterisk ends a word")
        << "book*" << QStringList{QStringLiteral("كِتابٌ جديد"), "I read a book yesterday"};
    QTest::newRow("AND alone is a word") << "AND" << QStringList{cats};
    QTest::newRow("AND between words") << "cats AND dogs" << QStringList{cats};
    // As an operator this would find the entries with cats and those with table. As words, no
    // entry has all three.
    QTest::newRow("OR is a word, not a choice") << "cats OR table" << QStringList{};
    QTest::newRow("NOT is a word") << "NOT cats" << QStringList{};
    QTest::newRow("NEAR(") << "NEAR(" << QStringList{"He stood near the door"};
    // As a group this would match "stood near the door", which has two words between stood and
    // door. As plain words it also needs a 2, which that entry lacks.
    QTest::newRow("NEAR group") << "NEAR(stood door, 2)" << QStringList{};
    QTest::newRow("column filter") << "source:cats" << QStringList{};
    QTest::newRow("column set") << "{source result}: cats" << QStringList{};
    QTest::newRow("initial token") << "^cats" << QStringList{cats};
    QTest::newRow("parentheses") << "(cats)" << QStringList{cats};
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
    // All nine entries are still there, and the next search shows that the index still works, so
    // nothing in the text was run as a statement.
    QCOMPARE(store.Count(), 9);
    QCOMPARE(store.Search(QStringLiteral("cats")).value().size(), 1);
}

// Fills the history exactly up to the default limit, so nothing is dropped and the first entries
// must still be found. One rare word is in a source, another in a result, to cover both indexed
// columns at full size.
void TestHistoryStore::findsAWordInOneOf10000Entries() {
    HistoryStore store(path());
    QVERIFY(store.Open());
    for (int n = 0; n < 10000; ++n) {
        // The blank belongs to the extra word, so the other sources end exactly in "weather", as
        // the comparisons below expect.
        const QString extra = n == 7777 ? QStringLiteral(" zanzibar") : QString();
        const QString arabic = n == 1234 ? QStringLiteral(" زنجبار") : QString();
        QVERIFY2(store.Add(Entry(QStringLiteral("Entry %1 about the weather%2").arg(n).arg(extra),
                                 QStringLiteral("المدخل %1 عن الطقس%2").arg(n).arg(arabic))),
                 qPrintable(store.error()));
    }
    QCOMPARE(store.Count(), 10000);
    QCOMPARE(Sources(store.Search(QStringLiteral("zanzibar")).value()),
             QStringList{"Entry 7777 about the weather zanzibar"});
    QCOMPARE(Sources(store.Search(QStringLiteral("زنجب")).value()),
             QStringList{"Entry 1234 about the weather"});
    // The second argument caps the number of results, and the cap keeps the newest: the first of
    // the 25 is entry 9999.
    QCOMPARE(store.Search(QStringLiteral("weather"), 25).value().size(), 25);
    QCOMPARE(store.Search(QStringLiteral("weather"), 25).value().first().source,
             "Entry 9999 about the weather");
}

void TestHistoryStore::removesAndClears() {
    HistoryStore store(path());
    QVERIFY(store.Open());
    addSearchFixture(store);
    // value(0) gives a default entry when nothing is found, where at(0) would abort the whole run;
    // the test then fails at the count.
    const HistoryEntry cats = store.Search(QStringLiteral("cats")).value().value(0);
    QVERIFY(store.Remove(cats.id));
    QCOMPARE(store.Count(), 8);
    QCOMPARE(store.Search(QStringLiteral("cats")).value().size(), 0);
    QCOMPARE(store.Search(QStringLiteral("القطط")).value().size(), 0);
    // Removing an id that is already gone succeeds and changes nothing.
    QVERIFY(store.Remove(cats.id));
    QCOMPARE(store.Count(), 8);

    // Taken before the clearing, since the next id has to be higher than any given so far, even
    // though the table is empty by then.
    const qint64 newest = store.Search({}).value().first().id;
    QVERIFY(store.Clear());
    QCOMPARE(store.Count(), 0);
    QCOMPARE(store.Search(QStringLiteral("book")).value().size(), 0);
    QVERIFY(store.Add(Entry("again", "x")));
    // An id is never given twice: a list shown before the clearing cannot remove the new entry.
    QVERIFY(store.Search({}).value().first().id > newest);
}

// Unique words, each beginning with a letter no other word of the history begins with: the index
// stores a word after one that shares its beginning as the rest only, so the rest is looked for.
const QStringList DeletedWords = {"Zyxwvutq", "Qjxkvbmz", QStringLiteral("ظغضذثخ"),
                                  QStringLiteral("والظغضذ")};

// Deleted before or after the program that stored them was closed, that is when their text is in
// the file itself or still in its write-ahead log.
void TestHistoryStore::deletedTextIsGoneFromTheFile_data() {
    QTest::addColumn<QString>("deletion");
    QTest::addColumn<bool>("reopened");
    QTest::newRow("one entry deleted") << "remove" << false;
    QTest::newRow("one entry deleted after a new start") << "remove" << true;
    QTest::newRow("the history deleted") << "clear" << false;
    QTest::newRow("the history deleted after a new start") << "clear" << true;
    QTest::newRow("a smaller limit") << "limit" << false;
    QTest::newRow("a smaller limit after a new start") << "limit" << true;
}

void TestHistoryStore::deletedTextIsGoneFromTheFile() {
    QFETCH(QString, deletion);
    QFETCH(bool, reopened);
    // Returns those deleted words whose text is still in the bytes, in the order of DeletedWords,
    // so finding all of them compares equal to that list. Leaving out the first letter also makes
    // the search match a lower-case copy: "yxwvutq" is in both Zyxwvutq and zyxwvutq.
    const auto leftIn = [](const QByteArray& bytes) {
        QStringList left;
        for (const QString& word : DeletedWords)
            if (bytes.contains(word.mid(1).toUtf8()))
                left << word;
        return left;
    };
    auto store = std::make_unique<HistoryStore>(path());
    QVERIFY(store->Open());
    QVERIFY(store->Add(Entry("older entry", QStringLiteral("مدخل اقدم"))));
    const QString source = DeletedWords.at(0) + " and " + DeletedWords.at(1);
    QVERIFY(store->Add(Entry(source, DeletedWords.at(2) + " " + DeletedWords.at(3))));
    // Results come newest first, so this is the entry with the words to be deleted.
    const qint64 id = store->Search({}).value().first().id;
    if (reopened) {
        // The assignment destroys the old store before Open is called on the new one. Closing has
        // moved the log into the database, which is why the words are expected in the main file
        // alone.
        store = std::make_unique<HistoryStore>(path());
        QVERIFY(store->Open());
        QCOMPARE(leftIn(Contents(path())), DeletedWords);
    }
    // Makes 52 entries in all, with the one to be deleted second oldest. Removing it leaves 51,
    // and a limit of 50 drops exactly it and the one before it. Changing this number means
    // changing the limit and the counts below.
    for (int n = 0; n < 50; ++n)
        QVERIFY(
            store->Add(Entry(QStringLiteral("kept entry %1").arg(n), QStringLiteral("مدخل باق %1").arg(n))));
    // SQLite keeps the write-ahead log beside the database under this name.
    const QString wal = path() + QStringLiteral("-wal");
    // Proves that the words can be found in the raw bytes before the deletion; without this, the
    // empty results afterwards would say nothing.
    QCOMPARE(leftIn(Contents(path()) + Contents(wal)), DeletedWords);

    if (deletion == "remove")
        QVERIFY(store->Remove(id));
    else if (deletion == "clear")
        QVERIFY(store->Clear());
    else
        QVERIFY(store->SetLimit(50));
    QCOMPARE(store->Search(DeletedWords.at(0)).value().size(), 0);
    QCOMPARE(store->Count(), deletion == "clear" ? 0 : deletion == "remove" ? 51 : 50);
    // Checked while the store is still open: the text has to be gone from the file and the log
    // when the deleting call returns, not only after closing.
    QCOMPARE(leftIn(Contents(path())), QStringList());
    QCOMPARE(leftIn(QFileInfo::exists(wal) ? Contents(wal) : QByteArray()), QStringList());
    // Erasing must leave a history that still takes entries, finds them and passes SQLite's own
    // check.
    QVERIFY(store->Add(Entry("after", QStringLiteral("بعد"))));
    QCOMPARE(Sources(store->Search(QStringLiteral("after")).value()), QStringList{"after"});
    QCOMPARE(IntegrityCheck(path()), "ok");
}

// The limit counts entries, not the distance between ids. With ids 1 to 4 and the middle two
// removed, echo and foxtrot get 5 and 6: four entries remain, so alpha must stay, although its id
// is more than 4 behind the newest.
void TestHistoryStore::limitHoldsWithEntriesRemovedBetween() {
    HistoryStore store(path());
    QVERIFY(store.Open());
    QVERIFY(store.SetLimit(4));
    for (const char* word : {"alpha", "bravo", "charlie", "delta"})
        QVERIFY(store.Add(Entry(word, "x")));
    QVERIFY(store.Remove(store.Search(QStringLiteral("bravo")).value().value(0).id));
    QVERIFY(store.Remove(store.Search(QStringLiteral("charlie")).value().value(0).id));
    QVERIFY(store.Add(Entry("echo", "x")));
    QVERIFY(store.Add(Entry("foxtrot", "x")));
    QCOMPARE(Sources(store.Search({}).value()), (QStringList{"foxtrot", "echo", "delta", "alpha"}));
    // The fifth entry, so now alpha has to go.
    QVERIFY(store.Add(Entry("golf", "x")));
    QCOMPARE(Sources(store.Search({}).value()), (QStringList{"golf", "foxtrot", "echo", "delta"}));
    QVERIFY(store.Clear());
    for (const char* word : {"hotel", "india", "juliett", "kilo", "lima"})
        QVERIFY(store.Add(Entry(word, "x")));
    QCOMPARE(Sources(store.Search({}).value()), (QStringList{"lima", "kilo", "juliett", "india"}));
    // A second store on the same file, open at the same time. Its mike pushes out india and the
    // first store's november pushes out juliett, so the limit holds for the entries of both
    // together.
    HistoryStore other(path());
    QVERIFY(other.Open());
    QVERIFY(other.SetLimit(4));
    QVERIFY(other.Add(Entry("mike", "x")));
    QVERIFY(store.Add(Entry("november", "x")));
    QCOMPARE(Sources(store.Search({}).value()), (QStringList{"november", "mike", "lima", "kilo"}));
}

namespace {

// Text as other programs paste it: a word between directional isolates, the Arabic letter mark
// after a word, a soft hyphen inside one.
const QString Isolated = QStringLiteral("The \u2066Zanzibar\u2069 ferry");
// The mark stands between the last letter and the blank. If it counted as part of the word, a
// search for the whole word would miss it.
const QString Marked = QStringLiteral("قرأت الرواية\u061C أمس");
// With the soft hyphen taken as a word break, this would be two words and "translation" would find
// neither.
const QString Hyphenated = QStringLiteral("A transla\u00ADtion");

// Seven of the entries hold the same Arabic word, bare or with the article or a letter in front;
// the searches below count on that number. The party must stay first, because the last test
// expects it to be the oldest. The three constants above have to be defined before this list,
// which copies them while the program starts.
const QList<HistoryEntry> MeaningFixture = {
    Entry(QStringLiteral("Party 🎉 tonight"), QStringLiteral("حفلة الليلة")),
    Entry("with the article", QStringLiteral("الكتاب")),
    Entry("and with the article", QStringLiteral("والكتاب جديد")),
    Entry("with the book", QStringLiteral("قرأ بالكتاب")),
    Entry("for the book", QStringLiteral("للكتاب")),
    Entry("so a book", QStringLiteral("فكتاب")),
    Entry("like a book", QStringLiteral("ككتاب")),
    Entry("a book", QStringLiteral("كتاب")),
    Entry(Isolated, QStringLiteral("العبارة")),
    Entry("I read the novel", Marked),
    Entry(Hyphenated, QStringLiteral("ترجمة")),
    Entry("The minister", QStringLiteral("وزير الخارجية")),
    Entry("The ball and the wall", QStringLiteral("الكرة والجدار")),
    Entry(QStringLiteral("Thumbs 👍🏽 up, ❤️ and 🥑"), QStringLiteral("نعم")),
};

} // namespace

void TestHistoryStore::findsWhatTheUserMeans_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // The seven forms of the word, newest first, the reverse of the order in which they are added.
    const QStringList anyBook = {"a book",        "like a book",          "so a book",       "for the book",
                                 "with the book", "and with the article", "with the article"};
    QTest::newRow("an emoji") << QStringLiteral("🎉") << QStringList{QStringLiteral("Party 🎉 tonight")};
    QTest::newRow("an emoji typed to its end")
        << QStringLiteral("🎉 ") << QStringList{QStringLiteral("Party 🎉 tonight")};
    // No blank separates the two, so the emoji has to count as a word of its own.
    QTest::newRow("an emoji and a word")
        << QStringLiteral("tonight🎉") << QStringList{QStringLiteral("Party 🎉 tonight")};
    QTest::newRow("an emoji without its variation selector")
        << QStringLiteral("❤") << QStringList{QStringLiteral("Thumbs 👍🏽 up, ❤️ and 🥑")};
    QTest::newRow("an emoji without its skin tone")
        << QStringLiteral("👍 ") << QStringList{QStringLiteral("Thumbs 👍🏽 up, ❤️ and 🥑")};
    QTest::newRow("a newer emoji") << QStringLiteral("🥑")
                                   << QStringList{QStringLiteral("Thumbs 👍🏽 up, ❤️ and 🥑")};
    // Shows that emojis are told apart, not just recognised as some emoji.
    QTest::newRow("an emoji nobody used") << QStringLiteral("🐙") << QStringList{};
    QTest::newRow("an Arabic word with the article or a letter in front")
        << QStringLiteral("كتاب ") << anyBook;
    QTest::newRow("the same word being typed") << QStringLiteral("كتا") << anyBook;
    // What is typed narrows the search: with the article it finds only the forms that contain it,
    // so the bare word and the two with just a letter in front drop out. Typing a further letter,
    // as in the next row, leaves one.
    QTest::newRow("the word with the article")
        << QStringLiteral("الكتاب ")
        << QStringList{"for the book", "with the book", "and with the article", "with the article"};
    QTest::newRow("the word with a letter and the article")
        << QStringLiteral("والكتاب") << QStringList{"and with the article"};
    QTest::newRow("a word with the article among others")
        << QStringLiteral("قرأ كتاب") << QStringList{"with the book"};
    // The first letter here belongs to the word although it can also be a prefix, so the word must
    // be indexed as it stands too.
    QTest::newRow("a word beginning with waw by itself")
        << QStringLiteral("وزير ") << QStringList{"The minister"};
    QTest::newRow("a word wrapped in isolates") << "zanzibar " << QStringList{Isolated};
    QTest::newRow("a word wrapped in isolates, being typed") << "zanzi" << QStringList{Isolated};
    QTest::newRow("isolates typed around the word")
        << QStringLiteral("\u2066Zanzibar\u2069") << QStringList{Isolated};
    QTest::newRow("the letter mark after a word")
        << QStringLiteral("الرواية ") << QStringList{"I read the novel"};
    QTest::newRow("the letter mark after a word, without the article")
        << QStringLiteral("رواية ") << QStringList{"I read the novel"};
    QTest::newRow("a soft hyphen inside a word") << "translation" << QStringList{Hyphenated};
    QTest::newRow("an English word is whole") << "ball " << QStringList{"The ball and the wall"};
    // Ball and wall would both match if a letter were taken off the front, as is done for Arabic
    // words.
    QTest::newRow("no letter is taken off an English word") << "all " << QStringList{};
    QTest::newRow("nor off its beginning") << "al" << QStringList{};
}

void TestHistoryStore::findsWhatTheUserMeans() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    HistoryStore store(path());
    QVERIFY(store.Open());
    for (const HistoryEntry& entry : MeaningFixture)
        QVERIFY2(store.Add(entry), qPrintable(store.error()));
    const std::optional<QList<HistoryEntry>> entries = store.Search(text);
    QVERIFY2(entries, qPrintable(store.error()));
    QCOMPARE(Sources(*entries), found);
}

// A history that an earlier version made, with the index of its time: found as now, and limited.
void TestHistoryStore::historyOfTheOldIndexIsSearchable() {
    {
        // A connection of its own, used inside this block so that the query and the handle are
        // gone before removeDatabase; Qt warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The plain unicode61 tokenizer treats emojis as separators and leaves the Arabic article
        // on its word. This index would find no party and just one of the seven books, so the
        // searches below pass only if the store replaces it.
        for (const char* statement :
             {"PRAGMA journal_mode = WAL",
              "CREATE TABLE entries (id INTEGER PRIMARY KEY AUTOINCREMENT, source TEXT NOT NULL, result TEXT "
              "NOT NULL, direction INTEGER NOT NULL, service TEXT NOT NULL, time INTEGER NOT NULL)",
              "CREATE VIRTUAL TABLE words USING fts5(source, result, tokenize = 'unicode61 remove_diacritics "
              "2')"})
            QVERIFY2(query.exec(QString::fromUtf8(statement)), qPrintable(query.lastError().text()));
        for (const HistoryEntry& entry : MeaningFixture) {
            QVERIFY(
                query.prepare(QStringLiteral("INSERT INTO entries (source, result, direction, service, time) "
                                             "VALUES (?, ?, 0, '', 0)")));
            query.addBindValue(entry.source);
            query.addBindValue(entry.result);
            QVERIFY(query.exec());
            // Read before the query is prepared again, which discards it. The row in the index
            // must carry the id of its entry, as that is the only link between the two tables.
            const QVariant id = query.lastInsertId();
            QVERIFY(
                query.prepare(QStringLiteral("INSERT INTO words (rowid, source, result) VALUES (?, ?, ?)")));
            query.addBindValue(id);
            query.addBindValue(entry.source);
            query.addBindValue(entry.result);
            QVERIFY(query.exec());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    const int size = MeaningFixture.size();

    HistoryStore store(path());
    QVERIFY2(store.Open(), qPrintable(store.error()));
    // An earlier version's index is no damage: nothing to tell.
    QCOMPARE(store.notice(), QString());
    // Replacing the index must not lose an entry.
    QCOMPARE(store.Count(), size);
    QCOMPARE(Sources(store.Search(QStringLiteral("🎉")).value()),
             QStringList{QStringLiteral("Party 🎉 tonight")});
    QCOMPARE(store.Search(QStringLiteral("كتاب ")).value().size(), 7);
    QCOMPARE(Sources(store.Search(QStringLiteral("zanzibar ")).value()), QStringList{Isolated});
    // The limit equals the present count, so the next Add has to drop exactly one entry.
    QVERIFY(store.SetLimit(size));
    QVERIFY(store.Add(Entry(QStringLiteral("New 🎉"), QStringLiteral("جديد"))));
    QCOMPARE(store.Count(), size);
    // The oldest entry made room.
    QCOMPARE(Sources(store.Search(QStringLiteral("🎉")).value()), QStringList{QStringLiteral("New 🎉")});
    // Opens the converted file once more: it must be accepted without a notice and still find all
    // seven forms. The entry dropped above was not one of them.
    HistoryStore again(path());
    QVERIFY(again.Open());
    QCOMPARE(again.notice(), QString());
    QCOMPARE(again.Search(QStringLiteral("كتاب ")).value().size(), 7);
    QCOMPARE(IntegrityCheck(path()), "ok");
}

// Provides a QCoreApplication, which Qt needs to load its SQL driver, without requiring a display.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "test_history_store.moc"
