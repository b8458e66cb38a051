/*
 * Checks that history changes handed to HistoryWriter are written in order on its own thread, and
 * how locks, an impossible folder and a damaged file are told. A test calls the writer and then
 * either waits for its signals, which count() collects, or destroys it and reads the file through
 * a HistoryStore. The signals reach the counters only while the test's thread handles events, so a
 * comparison without a wait sees the old numbers.
 */
#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"

#include "HistoryFixture.h"
#include "support/ForeignWriteLock.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace HistoryFixture;

namespace {

// Holds the write lock of the history from a connection of its own, as another program would.
class WriteLock {
public:
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would leave it until the
    // first write. If opening or locking fails, isHeld() is false, and the test has to check it.
    explicit WriteLock(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(path);
        m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    // Release() closes the connection, and its temporary handles are gone when it returns:
    // removeDatabase() wants no handle still in use.
    ~WriteLock() {
        Release();
        QSqlDatabase::removeDatabase(Name);
    }
    bool isHeld() const { return m_held; }
    // May be called twice, by the test and then by the destructor: the second time m_held is false
    // and no ROLLBACK is sent.
    void Release() {
        if (m_held)
            QSqlQuery(QSqlDatabase::database(Name)).exec(QStringLiteral("ROLLBACK"));
        m_held = false;
        QSqlDatabase::database(Name).close();
    }

private:
    // One name for every lock, so only one WriteLock may exist at a time: adding a connection
    // under a used name replaces the earlier one.
    static constexpr const char* Name = "write lock";
    bool m_held = false;
};

} // namespace

class TestHistoryWriter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void writesInTheOrderOfTheCalls();
    void tellsEachWrite();
    void callsReturnWhileAnotherProgramHoldsTheLock();
    void lockHeldPastTheTimeOutFailsThatWriteOnly();
    void lockHeldByAnotherProgramBeyondOneWaitIsWaitedOut();
    void folderThatCannotBeMadeFailsOnce();
    void damagedFileIsToldOnce();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("history.sqlite")); }
    void count(HistoryWriter& writer);

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_written = 0;
    QStringList m_failed;
    QStringList m_noticed;
};

// One object runs all the tests, so what the previous one counted has to be cleared.
void TestHistoryWriter::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_written = 0;
    m_failed.clear();
    m_noticed.clear();
}

// The signals come from the writer's thread; counted here on the test's.
void TestHistoryWriter::count(HistoryWriter& writer) {
    // Passing `this` as the context queues the call to the test's thread. Without it the lambda
    // would run in the writer's thread and the counters would need a lock.
    connect(&writer, &HistoryWriter::written, this, [this] { ++m_written; });
    connect(&writer, &HistoryWriter::failed, this, [this](const QString& message) { m_failed << message; });
    connect(&writer, &HistoryWriter::noticed, this, [this](const QString& message) { m_noticed << message; });
}

// The inner block destroys the writer, and the file is read straight after, so the destructor has
// to finish the writes still waiting. Clear() drops "one" and "two", and the limit of 2 leaves the
// newest two of the rest, listed newest first.
void TestHistoryWriter::writesInTheOrderOfTheCalls() {
    {
        HistoryWriter writer(path());
        writer.Add(Entry("one", "1"));
        writer.Add(Entry("two", "2"));
        writer.Clear();
        writer.Add(Entry("three", "3"));
        writer.Add(Entry("four", QStringLiteral("٤")));
        writer.Add(Entry("four", QStringLiteral("٤")));
        writer.Add(Entry("five", "5"));
        writer.SetLimit(2);
    }
    HistoryStore store(path());
    QVERIFY(store.Open());
    QCOMPARE(Sources(store.Search({}).value()), (QStringList{"five", "four"}));
    QCOMPARE(IntegrityCheck(path()), "ok");
}

void TestHistoryWriter::tellsEachWrite() {
    HistoryWriter writer(path());
    count(writer);
    writer.Add(Entry("one", "1"));
    writer.Add(Entry("two", "2"));
    // A removal is told like an added entry: two adds and this make 3.
    writer.Remove(1);
    QTRY_COMPARE(m_written, 3);
    QCOMPARE(m_failed, QStringList());
    QCOMPARE(m_noticed, QStringList());
}

void TestHistoryWriter::callsReturnWhileAnotherProgramHoldsTheLock() {
    HistoryWriter writer(path());
    count(writer);
    writer.Add(Entry("first", "1"));
    // Waits until the file is made and written once, so that the lock meets only the later writes.
    QTRY_COMPARE(m_written, 1);
    WriteLock lock(path());
    QVERIFY(lock.isHeld());

    writer.Add(Entry("second", "2"));
    writer.Add(Entry("third", "3"));
    // Back here with the lock still held: neither write can have happened yet.
    QCOMPARE(m_written, 1);
    // Handles events meanwhile, so a write that got past the lock would be counted.
    QTest::qWait(300);
    QCOMPARE(m_written, 1);
    lock.Release();
    QTRY_COMPARE(m_written, 3);
    QCOMPARE(m_failed, QStringList());
}

void TestHistoryWriter::lockHeldPastTheTimeOutFailsThatWriteOnly() {
    HistoryWriter writer(path());
    count(writer);
    writer.Add(Entry("first", "1"));
    QTRY_COMPARE(m_written, 1);
    {
        // Released at the end of the block, once the failure has been told, so "after" finds the
        // history free.
        WriteLock lock(path());
        QVERIFY(lock.isHeld());
        writer.Add(Entry("lost", "2"));
        // Each write is tried a few times before it is given up.
        QTRY_COMPARE_WITH_TIMEOUT(m_failed.size(), 1, SqliteFile::BusyTimeoutMs * 6);
    }
    QVERIFY2(m_failed.first().contains(QLatin1String("locked")), qPrintable(m_failed.first()));
    QVERIFY2(m_failed.first().contains(path()), qPrintable(m_failed.first()));
    writer.Add(Entry("after", "3"));
    QTRY_COMPARE(m_written, 2);
    HistoryStore store(path());
    QVERIFY(store.Open());
    // The write given up is not tried again later: "lost" stays out, and the one after it goes in.
    QCOMPARE(Sources(store.Search({}).value()), (QStringList{"after", "first"}));
}

// Longer than one wait for the lock, shorter than the tries together: nothing fails, and the
// writes keep their order.
void TestHistoryWriter::lockHeldByAnotherProgramBeyondOneWaitIsWaitedOut() {
    HistoryWriter writer(path());
    count(writer);
    writer.Add(Entry("first", "1"));
    QTRY_COMPARE(m_written, 1);
    ForeignWriteLock lock(path());
    QVERIFY(lock.isHeld());
    writer.Add(Entry("second", "2"));
    writer.Add(Entry("third", "3"));
    // Two seconds past one busy timeout, so the first try at "second" has run out with the lock
    // still held.
    QTest::qWait(SqliteFile::BusyTimeoutMs + 2000);
    QCOMPARE(m_written, 1);
    lock.Release();
    QTRY_COMPARE_WITH_TIMEOUT(m_written, 3, SqliteFile::BusyTimeoutMs * 2);
    QCOMPARE(m_failed, QStringList());
    HistoryStore store(path());
    QVERIFY(store.Open());
    QCOMPARE(Sources(store.Search({}).value()), (QStringList{"third", "second", "first"}));
}

void TestHistoryWriter::folderThatCannotBeMadeFailsOnce() {
    // A plain file stands where the parent folder should be, so no folder can be made below it,
    // whatever the permissions.
    QVERIFY(Put(m_dir->filePath(QStringLiteral("file")), "not a folder"));
    const QString inside = m_dir->filePath(QStringLiteral("file/Zarnovel/history.sqlite"));
    {
        HistoryWriter writer(inside);
        count(writer);
        writer.Add(Entry("one", "1"));
        writer.Add(Entry("two", "2"));
        writer.Clear();
    }
    // The writer is gone, but its queued signals still wait for this object and are delivered
    // here.
    QCoreApplication::processEvents();
    // Three calls, one message: the folder is told once, not for each write.
    QCOMPARE(m_failed.size(), 1);
    QVERIFY2(m_failed.first().contains(m_dir->filePath(QStringLiteral("file/Zarnovel"))),
             qPrintable(m_failed.first()));
    QCOMPARE(m_written, 0);
    QCOMPARE(Contents(m_dir->filePath(QStringLiteral("file"))), QByteArray("not a folder"));
}

void TestHistoryWriter::damagedFileIsToldOnce() {
    // These bytes have no SQLite header, so the file cannot be opened as a database.
    QVERIFY(Put(path(), QByteArray(4096, 'x')));
    HistoryWriter writer(path());
    count(writer);
    writer.Add(Entry("one", "1"));
    QTRY_COMPARE(m_written, 1);
    // No wait of its own: the notice has to be sent before the signal of the first write, and
    // queued signals arrive in order.
    QCOMPARE(m_noticed.size(), 1);
    QVERIFY2(m_noticed.first().contains(QLatin1String("history.sqlite.damaged-")),
             qPrintable(m_noticed.first()));
    QCOMPARE(m_failed, QStringList());
}

QTEST_GUILESS_MAIN(TestHistoryWriter)
#include "test_history_writer.moc"
