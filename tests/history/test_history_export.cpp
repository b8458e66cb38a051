/*
 * Checks the CSV that HistoryStore writes, byte for byte, and what is left in the target folder
 * when an export fails. init() opens a new store in a temporary folder and makes an empty `out`
 * folder beside its data; the tests then add entries, export into `out` and read the file back.
 * The failure test lowers the file size limit of the process through FileSizeLimit, or picks a
 * target that cannot be written. That limit may begin only after the entries are stored, as it
 * would hold for the database files too.
 */
#include "history/HistoryStore.h"

#include "HistoryFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

using namespace HistoryFixture;

namespace {

// While it lives, no file of this process may grow past `bytes`, and a write beyond fails with
// EFBIG instead of ending the process: a full disk or quota in the middle of a write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Ignored before the limit is lowered: a write beyond it raises SIGXFSZ, whose default
        // action ends the process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // The copy keeps the hard limit. Only the soft one goes down, so the destructor may raise
        // it again without special rights.
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        // The limit goes back first; until then the signal must stay ignored.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // False when setrlimit() refused, for example because `bytes` is above the hard limit; writes
    // are then not cut.
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

} // namespace

class TestHistoryExport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void writesCsvForSpreadsheets();
    void cellThatAFormulaWouldBeIsText_data();
    void cellThatAFormulaWouldBeIsText();
    void emptyHistoryGivesTheHeader();
    void failedExportLeavesNoTornFile_data();
    void failedExportLeavesNoTornFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so that on destruction the store goes before the folder its file is
    // in.
    std::unique_ptr<HistoryStore> m_store;
};

// Qt Test calls this before each test function and each data row, so a row starts with no entries.
// The `data` folder is not made here: Open() has to make it.
void TestHistoryExport::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<HistoryStore>(m_dir->filePath(QStringLiteral("data/history.sqlite")));
    QVERIFY2(m_store->Open(), qPrintable(m_store->error()));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("out")));
}

void TestHistoryExport::writesCsvForSpreadsheets() {
    // Added oldest first, while the expected file lists the newest first.
    QVERIFY(m_store->Add({0, "He said \"hi\", then left", QStringLiteral("قال \"مرحبا\"، ثم غادر"), 0,
                          "Google", QDateTime(QDate(2024, 3, 1), QTime(8, 30, 15), Qt::UTC)}));
    QVERIFY(m_store->Add(
        {0, "line one\r\nline two", "a\nb\rc", 1, {}, QDateTime(QDate(2024, 3, 2), QTime(9, 0), Qt::UTC)}));
    // The 999 milliseconds are cut off, not rounded: 23:59:59.999 is written as 23:59:59 and stays
    // on the same day.
    QVERIFY(m_store->Add({0,
                          "plain",
                          QStringLiteral("عادي"),
                          0,
                          {},
                          QDateTime(QDate(2024, 3, 3), QTime(23, 59, 59, 999), Qt::UTC)}));
    const QString target = m_dir->filePath(QStringLiteral("out/history.csv"));

    QCOMPARE(m_store->ExportCsv(target), QString());
    // Rows end in CRLF, the last one too. A cell with a comma, a quote or a line break stands in
    // quotes, with its own quotes doubled; line breaks inside a cell stay as they were, be they
    // CRLF, LF or a lone CR.
    const QByteArray expected =
        QStringLiteral("\uFEFFTime (UTC),Direction,Source,Result,Service\r\n"
                       "2024-03-03 23:59:59,English to Arabic,plain,عادي,\r\n"
                       "2024-03-02 09:00:00,Arabic to English,\"line one\r\nline two\",\"a\nb\rc\",\r\n"
                       "2024-03-01 08:30:15,English to Arabic,\"He said \"\"hi\"\", then left\","
                       "\"قال \"\"مرحبا\"\"، ثم غادر\",Google\r\n")
            .toUtf8();
    QCOMPARE(Contents(target), expected);
    QVERIFY(Contents(target).startsWith("\xEF\xBB\xBF"));
}

void TestHistoryExport::cellThatAFormulaWouldBeIsText_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("result");
    // The source and result cells as they stand in the file, with the comma between them.
    QTest::addColumn<QByteArray>("cells");
    QTest::newRow("a sum") << "=1+2" << QStringLiteral("=١+٢") << QByteArray("'=1+2,'=١+٢");
    // The apostrophe goes before the text first and the quoting comes after, so it stands inside
    // the quotes: "'=HYPERLINK(...
    QTest::newRow("a link with a quote in it")
        << "=HYPERLINK(\"http://x.example\",\"y\")"
        << "+SUM(A1)" << QByteArray("\"'=HYPERLINK(\"\"http://x.example\"\",\"\"y\"\")\",'+SUM(A1)");
    QTest::newRow("minus and at") << "-2"
                                  << "@cmd" << QByteArray("'-2,'@cmd");
    // A tab at the start gets the apostrophe but needs no quotes; the line break needs both.
    QTest::newRow("a tab and a line break first") << "\tx"
                                                  << "\r\ny" << QByteArray("'\tx,\"'\r\ny\"");
    QTest::newRow("inside a cell is harmless") << "a=b"
                                               << "x-y+z@w" << QByteArray("a=b,x-y+z@w");
}

void TestHistoryExport::cellThatAFormulaWouldBeIsText() {
    QFETCH(QString, source);
    QFETCH(QString, result);
    QFETCH(QByteArray, cells);
    QVERIFY(m_store->Add({0, source, result, 0, {}, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)}));
    const QString target = m_dir->filePath(QStringLiteral("out/formula.csv"));

    QCOMPARE(m_store->ExportCsv(target), QString());
    QCOMPARE(Contents(target), "\xEF\xBB\xBFTime (UTC),Direction,Source,Result,Service\r\n"
                               "2024-05-06 07:08:09,English to Arabic," +
                                   cells + ",\r\n");
}

void TestHistoryExport::emptyHistoryGivesTheHeader() {
    const QString target = m_dir->filePath(QStringLiteral("out/empty.csv"));
    QCOMPARE(m_store->ExportCsv(target), QString());
    QCOMPARE(Contents(target), QByteArray("\xEF\xBB\xBFTime (UTC),Direction,Source,Result,Service\r\n"));
}

void TestHistoryExport::failedExportLeavesNoTornFile_data() {
    QTest::addColumn<QString>("target");
    // In bytes; 0 sets no limit, and the target itself makes the export fail.
    QTest::addColumn<int>("sizeLimit");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full in the middle") << "out/history.csv" << 16384 << "File too large";
    QTest::newRow("disk full within the first buffer") << "out/history.csv" << 100 << "File too large";
    QTest::newRow("a folder of that name") << "out/folder.csv" << 0 << "";
    QTest::newRow("a folder that does not exist") << "out/missing/history.csv" << 0 << "No such file";
}

void TestHistoryExport::failedExportLeavesNoTornFile() {
    QFETCH(QString, target);
    QFETCH(int, sizeLimit);
    QFETCH(QString, reason);
    // 2000 sources of at least 45 bytes make over 90,000 bytes, so a limit of 16384 is reached
    // partway through the export.
    for (int n = 0; n < 2000; ++n)
        QVERIFY(m_store->Add(Entry(QStringLiteral("Sentence number %1, long enough to fill a file").arg(n),
                                   QStringLiteral("الجملة رقم %1").arg(n))));
    const QString path = m_dir->filePath(target);
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir(out).mkdir(QStringLiteral("folder.csv")));
    QVERIFY(Put(m_dir->filePath(QStringLiteral("out/history.csv")), "the export of last week\r\n"));
    // Hidden files are listed too, so a temporary file left behind under a dotted name would show
    // in the comparison below.
    const QStringList before = QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    std::optional<FileSizeLimit> limit;
    if (sizeLimit > 0) {
        limit.emplace(rlim_t(sizeLimit));
        QVERIFY(limit->isSet());
    }
    const QString message = m_store->ExportCsv(path);
    // Ended before the checks, because it holds for anything this process writes, the test log
    // included.
    limit.reset();
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    // The earlier export must survive whole, also in the rows where it was the target.
    QCOMPARE(Contents(m_dir->filePath(QStringLiteral("out/history.csv"))),
             QByteArray("the export of last week\r\n"));
    QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("out/folder.csv"))).isDir());
}

QTEST_GUILESS_MAIN(TestHistoryExport)
#include "test_history_export.moc"
