/*
 * Checks the shortened reading of the history against a real SQLite file in a temporary folder.
 * Entries go in through Add(), come back through SearchSummaries(), and are compared with the text
 * that was added or with what Search() and Entry() return. QtTest runs init() before each test
 * function and each data row, so a row sees just the entries it added itself.
 */
#include "history/HistoryStore.h"

#include "HistoryFixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace HistoryFixture;

// What a list of the history reads: the beginning of each text, cut where SQLite counts
// characters, and one whole entry by its id.
class TestHistorySummaries : public QObject {
    Q_OBJECT

private:
    // Declared before the store, so the store is destroyed first and the folder that holds its
    // file last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HistoryStore> m_store;

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<HistoryStore>(m_dir->filePath(QStringLiteral("history.sqlite")));
        QVERIFY2(m_store->Open(), qPrintable(m_store->error()));
    }

    // The rows lie on both sides of the limit, and a character of two UTF-16 units is put at the
    // cut, where counting units instead of characters would give another result.
    void beginningOfEachText_data() {
        constexpr int length = HistoryStore::SummaryLength;
        const QString a(length, QLatin1Char('a'));
        const QString face = QStringLiteral("😀"); // one character, two UTF-16 units
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("beginning");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << "two words"
                               << "two words" << false;
        QTest::newRow("as long as a summary") << a << a << false;
        QTest::newRow("one character longer") << a + "b" << a << true;
        // SummaryLength characters but one UTF-16 unit more: nothing may be cut.
        QTest::newRow("ends on a character of two units")
            << a.chopped(1) + face << a.chopped(1) + face << false;
        // One character too many. The beginning keeps the first face whole, so it is SummaryLength
        // + 1 units long.
        QTest::newRow("cut after a character of two units")
            << a.chopped(1) + face + face << a.chopped(1) + face << true;
        QTest::newRow("cut before a character of two units") << a + face << a << true;
        // Each character here is one UTF-16 unit, so left() cuts where SQLite does.
        QTest::newRow("Arabic, several lines")
            << QStringLiteral("سطر أول\n").repeated(100)
            << QStringLiteral("سطر أول\n").repeated(100).left(length) << true;
    }
    void beginningOfEachText() {
        QFETCH(QString, text);
        QFETCH(QString, beginning);
        QFETCH(bool, cut);
        // The prefix makes the result six characters longer than the source, so the two are cut
        // independently: in the row "as long as a summary" the source is whole and the result is
        // cut.
        QVERIFY(m_store->Add(Entry(text, QStringLiteral("ترجمة ") + text, 1, QStringLiteral("Google"))));
        const std::optional<QList<HistorySummary>> found = m_store->SearchSummaries(QString());
        QVERIFY(found);
        QCOMPARE(found->size(), 1);
        const HistorySummary& summary = found->constFirst();
        QCOMPARE(summary.source, beginning);
        QCOMPARE(summary.sourceCut, cut);
        const QString result = QStringLiteral("ترجمة ") + text;
        // toUcs4() gives one element for each character, while size() of the string itself would
        // count a face twice.
        QCOMPARE(summary.resultCut, result.toUcs4().size() > HistoryStore::SummaryLength);
        QCOMPARE(summary.result, result.left(summary.result.size()));
        QCOMPARE(summary.direction, 1);
        QCOMPARE(summary.service, QStringLiteral("Google"));
        const std::optional<HistoryEntry> whole = m_store->Entry(summary.id);
        QVERIFY(whole);
        QCOMPARE(whole->id, summary.id);
        QCOMPARE(whole->source, text);
        QCOMPARE(whole->time, summary.time);
    }

    // The same entries, in the same order, as the search of whole entries finds.
    void findsWhatTheSearchFinds_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("blank") << "  ";
        QTest::newRow("a word begun") << "mor";
        QTest::newRow("an Arabic word without its marks") << QStringLiteral("مرحبا");
        // An unclosed quote and an operator must be searched as plain text: both searches have to
        // return a list, not fail.
        QTest::newRow("query syntax") << "\"good OR";
        QTest::newRow("nowhere") << "zebra";
    }
    void findsWhatTheSearchFinds() {
        QFETCH(QString, typed);
        for (const HistoryEntry& entry :
             {Entry("good morning", QStringLiteral("صباح الخير")), Entry("more tea", QStringLiteral("شاي")),
              Entry(QStringLiteral("مَرْحَبًا"), "hello", 1), Entry("morning again", "صباح")})
            QVERIFY(m_store->Add(entry));
        const std::optional<QList<HistoryEntry>> entries = m_store->Search(typed);
        const std::optional<QList<HistorySummary>> summaries = m_store->SearchSummaries(typed);
        // Finding nothing is a list without entries, not an empty optional, so this holds for
        // "zebra" too.
        QVERIFY(entries && summaries);
        QList<qint64> entryIds;
        QList<qint64> summaryIds;
        for (const HistoryEntry& entry : *entries)
            entryIds << entry.id;
        for (const HistorySummary& summary : *summaries)
            summaryIds << summary.id;
        // Lists are compared, not sets, so a different order fails as well.
        QCOMPARE(summaryIds, entryIds);
    }

    // Reading an id that was removed succeeds: the optional holds an entry, and its id of 0 says
    // that there is none. A caller has to look at both.
    void anEntryNoLongerThere() {
        QVERIFY(m_store->Add(Entry("one", "١")));
        const qint64 id = m_store->SearchSummaries(QString()).value().constFirst().id;
        QVERIFY(m_store->Remove(id));
        const std::optional<HistoryEntry> gone = m_store->Entry(id);
        QVERIFY(gone);
        QCOMPARE(gone->id, 0);
    }
};

QTEST_GUILESS_MAIN(TestHistorySummaries)
#include "test_history_summaries.moc"
