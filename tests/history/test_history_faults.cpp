/*
 * Puts the history, and in one test the panes, through damaged files, folders that cannot be
 * written, a second program on the same file and a disk that fills, and checks what is still there
 * afterwards. The damage test makes a sound history, spoils it with damage(), opens it and
 * compares the result with the row's Outcome and count. The program is also its own second
 * program: main() hands a `--child` command line to RunChild(), which reports through its output
 * and exit code. Parent and child keep step by lines sent through the pipes.
 */
#include "history/HistoryStore.h"
#include "history/PaneStore.h"
#include "support/ChildProcess.h"

#include "HistoryFixture.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <iostream>

#include <sys/stat.h>

using namespace HistoryFixture;

namespace {

// Garbage, Text and GarbageWithLog stand in place of a history; the others start from a sound one
// of `Entries` entries. Some are done on the bytes of the file and some by SQL statements, see
// damage().
enum class Damage {
    Garbage,
    Text,
    GarbageAfterHeader,
    Truncated,
    EntryPageOverwritten,
    IndexPagesOverwritten,
    IndexMissing,
    GarbageWithLog,
    TornLog,
    WriteVersion,
    ColumnMissing,
    IdNotInteger,
    UnknownView,
    NewerVersion,
    NewerView,
    OtherProgram,
};

QByteArray RandomBytes(int size, quint32 seed);

// What opening a damaged history does with it: nothing, as it is sound; rebuild its index in
// place; move it aside and copy what can be read; or leave it alone and keep no history.
enum class Outcome { Sound, Rebuilt, MovedAside, Untouched };

// Also the search limit in checkKept(), so that a complete history fits in one result.
constexpr int Entries = 3000;
constexpr int SomeEntries = -1; // more than none, fewer than all

// A view made with words this SQLite does not know, as a newer version might add one.
const QString NewerViewSql =
    QStringLiteral("INSERT INTO sqlite_schema VALUES ('view', 'recent', 'recent', 0, 'CREATE VIEW recent AS "
                   "SELECT source FROM entries ORDER BY id DESC FETCH FIRST 10 ROWS ONLY')");

// Runs `statements` on the file at `path` through a connection of its own, closed after.
QString Alter(const QString& path, const QStringList& statements) {
    const QString name = QStringLiteral("alter");
    QString failure;
    {
        // The inner block ends `db` and `query` before removeDatabase(), which needs a connection
        // that no object uses any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            return db.lastError().text();
        QSqlQuery query(db);
        // After the first failure the remaining statements are skipped, and the result names the
        // one that failed. An empty result means that they all ran.
        for (const QString& statement : statements)
            if (failure.isEmpty() && !query.exec(statement))
                failure = statement + QStringLiteral(": ") + query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

// The numbers of the pages that hold `table`, as SQLite's dbstat table tells them.
QList<int> PagesOf(const QString& path, const QString& table) {
    const QString name = QStringLiteral("pages");
    QList<int> pages;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QSqlQuery query(db);
        // dbstat is there only if SQLite was built with it. If the file cannot be opened or the
        // statement cannot be prepared, the query has no rows and the list stays empty.
        if (db.open() &&
            query.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? ORDER BY pageno"))) {
            query.addBindValue(table);
            query.exec();
        }
        while (query.next())
            pages << query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return pages;
}

// SQLite numbers pages from 1, so page 3 covers the bytes 8192 to 12287; the history must have
// pages of 4096 bytes for this to hit whole ones. The page number goes into the seed, so that two
// pages do not get the same bytes.
QByteArray Overwritten(QByteArray bytes, const QList<int>& pages, quint32 seed) {
    for (const int page : pages)
        bytes.replace((page - 1) * 4096, 4096, RandomBytes(4096, seed + quint32(page)));
    return bytes;
}

// Must stay the same text as makeHistory() stores for its entry `n`, because checkKept() compares
// the two.
QString Original(int n) {
    return QStringLiteral("entry %1 with some words in it").arg(n);
}

// A prefix for StartChild(). Permission bits do not hold root back, so the folder tests run the
// child as a user whom they do; setpriv needs the rights to change the user.
const QStringList AsNobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};

// The same size and seed give the same bytes, so a damage is the same in each run. Declared
// further up as well, because Overwritten() calls it.
QByteArray RandomBytes(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

QStringList DamagedNames(const QString& folder) {
    QStringList names =
        QDir(folder).entryList({QStringLiteral("history.sqlite.damaged-*")}, QDir::Files, QDir::Name);
    // Keeps names that end in a digit, such as history.sqlite.damaged-20240301-083015. The same
    // name with -wal or -shm after it is dropped, so a history moved aside with its log counts
    // once.
    return names.filter(QRegularExpression(QStringLiteral("\\d$")));
}

// A program that reads the history in one long transaction: it sees the history as it was when it
// began, so the old text must stay in the log until it ends.
int ReadInOneTransaction(const QString& file) {
    // Exit codes: 5 if the history could not be read, 6 if the transaction could not be ended, 0
    // if all went well.
    int code = 5;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        // BEGIN alone does not fix what the transaction sees; SQLite does that at the first read,
        // here the SELECT.
        if (db.open() && query.exec(QStringLiteral("BEGIN")) &&
            query.exec(QStringLiteral("SELECT COUNT(*) FROM entries")) && query.next()) {
            // The count tells the parent that the transaction now holds its view of the history,
            // so it must be flushed at once, as std::endl does. The transaction then stays open
            // until the parent sends a line.
            std::cout << query.value(0).toInt() << std::endl;
            std::string done;
            std::getline(std::cin, done);
            query.finish();
            code = query.exec(QStringLiteral("COMMIT")) ? 0 : 6;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return code;
}

// The work of a second program on the same history; see main().
int RunChild(const QStringList& arguments) {
    // The arguments are the work, the file and, for `add`, a word and a number: "add FILE alpha
    // 500" stores "alpha 0" to "alpha 499". For `open` the number is missing, value(3) gives an
    // empty string and toInt() 0, so the store is opened and nothing is added.
    if (arguments.value(0) == QLatin1String("read"))
        return ReadInOneTransaction(arguments.value(1));
    HistoryStore store(arguments.value(1));
    if (arguments.value(0) == QLatin1String("add")) {
        std::string go;
        std::getline(std::cin, go); // both programs start at once
    }
    if (!store.Open()) {
        // Errors go to standard output because StartChild() forwards the error channel, where the
        // parent could not read them. Exit code 3 stands for a failed Open(), 4 for a failed
        // Add().
        std::cout << store.error().toStdString() << std::endl;
        return 3;
    }
    for (int n = 0; n < arguments.value(3).toInt(); ++n) {
        if (!store.Add(Entry(QStringLiteral("%1 %2").arg(arguments.value(2)).arg(n),
                             QStringLiteral("نص %1").arg(n)))) {
            std::cout << store.error().toStdString() << std::endl;
            return 4;
        }
    }
    return 0;
}

} // namespace

// Both enums are columns of test data, which Qt keeps as QVariant, so they have to be known as
// meta types. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Outcome)

class TestHistoryFaults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void damagedFileKeepsWhatCanBeRead_data();
    void damagedFileKeepsWhatCanBeRead();
    void folderThatCannotBeWritten_data();
    void folderThatCannotBeWritten();
    void twoProgramsWriteAtOnce();
    void writeCutPartWay_data();
    void writeCutPartWay();
    void deletionCutPartWay_data();
    void deletionCutPartWay();
    void deletedTextLeavesTheLogOnceAReaderIsDone();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("history.sqlite")); }
    void makeHistory(const QString& file, int entries);
    QByteArray damage(Damage damage);
    void checkKept(HistoryStore& store, int kept);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHistoryFaults::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Runs after a test function has returned, when the stores it held as local variables are closed.
void TestHistoryFaults::cleanup() {
    m_dir.reset();
}

// The store is closed on return, and SQLite brings a write-ahead log into the main file when the
// last connection closes. The callers can therefore read, change or chmod the file by itself.
void TestHistoryFaults::makeHistory(const QString& file, int entries) {
    HistoryStore store(file);
    QVERIFY(store.Open());
    for (int n = 0; n < entries; ++n)
        QVERIFY(store.Add(Entry(QStringLiteral("entry %1 with some words in it").arg(n),
                                QStringLiteral("المدخل %1").arg(n))));
}

void TestHistoryFaults::damagedFileKeepsWhatCanBeRead_data() {
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<Outcome>("outcome");
    // How many entries must be there after opening: an exact number, or SomeEntries. The Untouched
    // rows do not use it, as their test ends before the count.
    QTest::addColumn<int>("kept");
    QTest::newRow("garbage bytes") << Damage::Garbage << Outcome::MovedAside << 0;
    QTest::newRow("a text file") << Damage::Text << Outcome::MovedAside << 0;
    QTest::newRow("a database header, then garbage")
        << Damage::GarbageAfterHeader << Outcome::MovedAside << 0;
    // What lies on the pages in the first half can still be read, so the count must be above 0 and
    // below 3000.
    QTest::newRow("a database cut in half") << Damage::Truncated << Outcome::MovedAside << SomeEntries;
    QTest::newRow("a page of entries overwritten")
        << Damage::EntryPageOverwritten << Outcome::MovedAside << SomeEntries;
    // The entries themselves are whole here, so the index can be made again from them and none may
    // be lost.
    QTest::newRow("pages of the search index overwritten")
        << Damage::IndexPagesOverwritten << Outcome::Rebuilt << Entries;
    QTest::newRow("the search index missing") << Damage::IndexMissing << Outcome::Rebuilt << Entries;
    // SQLite drops a log that holds nothing valid; the new history must not take it over.
    QTest::newRow("garbage with a write-ahead log") << Damage::GarbageWithLog << Outcome::MovedAside << 0;
    // SQLite checks a log by its header and checksums and ignores one that does not match; the
    // main file is complete without it.
    QTest::newRow("a torn write-ahead log is no damage") << Damage::TornLog << Outcome::Sound << Entries;
    // SQLite would open the file read-only: every translation would fail to be stored.
    QTest::newRow("a header's write version unknown")
        << Damage::WriteVersion << Outcome::MovedAside << Entries;
    QTest::newRow("a table that lost a column") << Damage::ColumnMissing << Outcome::MovedAside << Entries;
    QTest::newRow("an id that lost its INTEGER type")
        << Damage::IdNotInteger << Outcome::MovedAside << Entries;
    QTest::newRow("a view this version cannot read") << Damage::UnknownView << Outcome::MovedAside << Entries;
    QTest::newRow("a newer version's file") << Damage::NewerVersion << Outcome::Untouched << 0;
    // The same view as in the row "a view this version cannot read". The higher version number
    // makes the difference: the file belongs to a newer program and must not be moved.
    QTest::newRow("a newer version's view") << Damage::NewerView << Outcome::Untouched << 0;
    QTest::newRow("another program's file") << Damage::OtherProgram << Outcome::Untouched << 0;
}

// Damages the history at path() the way `damage` names; gives the bytes of the damaged file.
QByteArray TestHistoryFaults::damage(Damage damage) {
    const QString wal = path() + QStringLiteral("-wal");
    // For these three there is no file yet. Contents() then gives its "<missing>" text, which the
    // switch replaces as a whole.
    if (damage != Damage::Garbage && damage != Damage::Text && damage != Damage::GarbageWithLog)
        makeHistory(path(), Entries);
    QByteArray bytes = Contents(path());
    std::optional<QString> failure; // set by a damage done through SQLite
    switch (damage) {
    case Damage::Garbage:
    case Damage::GarbageWithLog:
        bytes = RandomBytes(8192, 1);
        break;
    case Damage::Text:
        bytes = "Good morning\n";
        break;
    case Damage::GarbageAfterHeader:
        // The first 100 bytes are SQLite's file header; with them intact the file still looks like
        // a database.
        bytes = bytes.left(100) + RandomBytes(bytes.size() - 100, 2);
        break;
    case Damage::Truncated:
        bytes.truncate(bytes.size() / 2);
        break;
    case Damage::EntryPageOverwritten: {
        // The page in the middle of the list, so that entries before and after it remain: of 101
        // pages, the one at index 50.
        const QList<int> pages = PagesOf(path(), QStringLiteral("entries"));
        bytes = Overwritten(bytes, {pages.value(pages.size() / 2)}, 3);
        break;
    }
    case Damage::IndexPagesOverwritten:
        // words_data is the table in which FTS5 keeps the index of `words`; its first five pages
        // are spoilt.
        bytes = Overwritten(bytes, PagesOf(path(), QStringLiteral("words_data")).mid(0, 5), 4);
        break;
    case Damage::IndexMissing:
        failure = Alter(path(), {QStringLiteral("DROP TABLE words")});
        break;
    case Damage::TornLog:
        // Only the log is written. `bytes` stays as read, so the main file is not touched below.
        if (!Put(wal, RandomBytes(5000, 4)))
            qWarning("no log written");
        break;
    case Damage::WriteVersion:
        // Byte 18 of the header is the write version. SQLite knows 1 and 2, and opens a file with
        // a higher one for reading only.
        bytes[18] = 3;
        break;
    case Damage::ColumnMissing:
        failure = Alter(path(), {QStringLiteral("ALTER TABLE entries DROP COLUMN service")});
        break;
    case Damage::IdNotInteger:
        // Without the INTEGER type the id is an ordinary column and no longer SQLite's row id. The
        // copy keeps the ids and the order of the columns, so nothing but the type is lost.
        failure = Alter(path(),
                        {QStringLiteral("ALTER TABLE entries RENAME TO old"),
                         QStringLiteral("CREATE TABLE entries (id PRIMARY KEY, source TEXT NOT NULL, result "
                                        "TEXT NOT NULL, direction INTEGER NOT NULL, service TEXT NOT NULL, "
                                        "time INTEGER NOT NULL)"),
                         QStringLiteral("INSERT INTO entries SELECT * FROM old"),
                         QStringLiteral("DROP TABLE old")});
        break;
    case Damage::UnknownView:
        // The view is inserted as a row of the schema table, which writable_schema permits. A
        // CREATE VIEW statement would be parsed at once and refused for its FETCH FIRST.
        failure = Alter(path(), {QStringLiteral("PRAGMA writable_schema = ON"), NewerViewSql});
        break;
    case Damage::NewerVersion:
        failure =
            Alter(path(), {QStringLiteral("PRAGMA user_version = %1").arg(HistoryStore::FileVersion + 1)});
        break;
    case Damage::NewerView:
        failure =
            Alter(path(), {QStringLiteral("PRAGMA writable_schema = ON"), NewerViewSql,
                           QStringLiteral("PRAGMA user_version = %1").arg(HistoryStore::FileVersion + 1)});
        break;
    case Damage::OtherProgram:
        // The application id is the field of the header that tells whose file it is.
        failure = Alter(path(), {QStringLiteral("PRAGMA application_id = 1234")});
        break;
    }
    if (failure && !failure->isEmpty())
        qWarning("%s", qPrintable(*failure));
    // After a damage done through SQLite `bytes` is out of date, and writing it would undo the
    // damage; `failure` is set in those cases.
    if (!failure && bytes != Contents(path()) && !Put(path(), bytes))
        qWarning("the damaged file was not written");
    if (damage == Damage::GarbageWithLog && !Put(wal, RandomBytes(5000, 5)))
        qWarning("no log written");
    // Read again instead of returning `bytes`, which does not hold the changes made through
    // SQLite. The caller compares the file, left alone or moved aside, with this.
    return Contents(path());
}

// The entries are those stored, each with its own id, and the search finds them.
void TestHistoryFaults::checkKept(HistoryStore& store, int kept) {
    const QList<HistoryEntry> entries = store.Search(QString(), Entries).value();
    if (kept == SomeEntries) {
        QVERIFY2(entries.size() > 0 && entries.size() < Entries, qPrintable(QString::number(entries.size())));
    } else {
        QCOMPARE(entries.size(), kept);
    }
    for (const HistoryEntry& entry : entries) {
        // Ids count from 1 and the texts from 0: the entry with id 7 must say "entry 6". Entries
        // copied out of a damaged file must therefore keep their ids.
        QCOMPARE(entry.source, Original(int(entry.id) - 1));
        QCOMPARE(entry.result, QStringLiteral("المدخل %1").arg(entry.id - 1));
    }
    if (!entries.isEmpty()) {
        // Both words are in each stored text, though in the other order, so an entry missing from
        // the index makes this count too small.
        QCOMPARE(store.Search(QStringLiteral("words entry"), Entries).value().size(), entries.size());
        const HistoryEntry& newest = entries.first();
        QCOMPARE(Sources(store.Search(QStringLiteral("المدخل %1 ").arg(newest.id - 1)).value()),
                 QStringList{newest.source});
    }
}

void TestHistoryFaults::damagedFileKeepsWhatCanBeRead() {
    QFETCH(Damage, damage);
    QFETCH(Outcome, outcome);
    QFETCH(int, kept);
    const QByteArray bytes = this->damage(damage);

    HistoryStore store(path());
    const bool opened = store.Open();
    // Taken right after opening, so that it shows what Open() itself moved aside.
    const QStringList aside = DamagedNames(m_dir->path());
    if (outcome == Outcome::Untouched) {
        QVERIFY(!opened);
        QVERIFY2(store.error().contains(path()), qPrintable(store.error()));
        QVERIFY2(store.error().contains(damage == Damage::OtherProgram ? QLatin1String("another program")
                                                                       : QLatin1String("newer version")),
                 qPrintable(store.error()));
        QVERIFY2(store.error().contains(QLatin1String("the history is off")), qPrintable(store.error()));
        QCOMPARE(aside, QStringList());
        QCOMPARE(Contents(path()), bytes);
        // A store that did not open must refuse entries. The comparison of bytes below also covers
        // this call and the second attempt to open.
        QVERIFY(!store.Add(Entry("after", QStringLiteral("بعد"))));
        HistoryStore again(path());
        QVERIFY(!again.Open());
        QCOMPARE(Contents(path()), bytes);
        return;
    }
    QVERIFY2(opened, qPrintable(store.error()));
    QCOMPARE(store.error(), QString());
    if (outcome == Outcome::Sound) {
        QCOMPARE(store.notice(), QString());
        QCOMPARE(aside, QStringList());
    } else if (outcome == Outcome::Rebuilt) {
        QCOMPARE(aside, QStringList());
        QVERIFY2(store.notice().contains(QLatin1String("search index")) && store.notice().contains(path()) &&
                     store.notice().contains(QLatin1String("nothing was lost")),
                 qPrintable(store.notice()));
    } else {
        QCOMPARE(aside.size(), 1);
        // The date has 8 digits and the time 6, and nothing may follow, as in
        // history.sqlite.damaged-20240301-083015.
        const QString moved = m_dir->filePath(aside.first());
        QVERIFY2(QRegularExpression(QStringLiteral("history\\.sqlite\\.damaged-\\d{8}-\\d{6}$"))
                     .match(moved)
                     .hasMatch(),
                 qPrintable(moved));
        QVERIFY2(store.notice().startsWith(
                     QStringLiteral("The history file was damaged; it has been moved to ") + moved),
                 qPrintable(store.notice()));
        // Copying the entries out must leave the damaged file as it was, byte for byte.
        QCOMPARE(Contents(moved), bytes);
    }
    checkKept(store, kept);
    const int count = store.Count().value();
    // If entries were copied, the notice must give their number, for example "the 3000 entries".
    if (kept > 0)
        QVERIFY2(outcome != Outcome::MovedAside ||
                     store.notice().contains(QStringLiteral("the %1 entries").arg(count)),
                 qPrintable(store.notice()));

    QVERIFY(store.Add(Entry("after", QStringLiteral("بعد"))));
    // Opened a second time, the file must need no repair: no notice, and the entries with the new
    // one added.
    HistoryStore again(path());
    QVERIFY(again.Open());
    QCOMPARE(again.notice(), QString());
    QCOMPARE(again.Count(), count + 1);
    QCOMPARE(Sources(again.Search(QStringLiteral("بعد")).value()), QStringList{"after"});
    QCOMPARE(IntegrityCheck(path()), "ok");
}

void TestHistoryFaults::folderThatCannotBeWritten_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("asNobody");
    // An ordinary file cannot hold a folder for any user, root included, so this row runs without
    // the prefix.
    QTest::newRow("a file where the folder should be") << "file/Zarnovel/history.sqlite"
                                                       << "file/Zarnovel" << false;
    QTest::newRow("a folder nobody may write") << "locked/history.sqlite"
                                               << "locked" << true;
    QTest::newRow("a folder to be made in one nobody may write") << "locked/Zarnovel/history.sqlite"
                                                                 << "locked/Zarnovel" << true;
    // The file itself may be written, but SQLite also has to create its log files beside it, and
    // the folder does not allow that.
    QTest::newRow("a history in a folder nobody may write") << "full/history.sqlite"
                                                            << "full" << true;
}

void TestHistoryFaults::folderThatCannotBeWritten() {
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QFETCH(bool, asNobody);
    // The same files and folders are made for each row, as the checks at the end look at all of
    // them whichever one was the target.
    QVERIFY(Put(m_dir->filePath(QStringLiteral("file")), "not a folder"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("locked")));
    makeHistory(m_dir->filePath(QStringLiteral("full/history.sqlite")), 1);
    // Nobody may read and write that history and pass through these folders, but not write them.
    QCOMPARE(
        ::chmod(QFile::encodeName(m_dir->filePath(QStringLiteral("full/history.sqlite"))).constData(), 0666),
        0);
    // QTemporaryDir makes its folder for the owner alone; without this the other user could not
    // even reach the folders inside.
    QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755), 0);
    const QByteArray before = Contents(m_dir->filePath(QStringLiteral("full/history.sqlite")));

    QProcess child;
    StartChild(child, {"open", m_dir->filePath(file)}, asNobody ? AsNobody : QStringList());
    QVERIFY(child.waitForFinished(60000));
    const QString message = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    // The code RunChild() gives when Open() fails, so the child did start and got as far as
    // opening the store.
    QCOMPARE(child.exitCode(), 3);
    QVERIFY2(message.contains(m_dir->filePath(folder)), qPrintable(message));
    // The error has to be a single line; the line end that the child prints after it has been
    // trimmed.
    QCOMPARE(message.count(QLatin1Char('\n')), 0);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("locked/Zarnovel"))));
    QCOMPARE(Contents(m_dir->filePath(QStringLiteral("full/history.sqlite"))), before);
    QCOMPARE(DamagedNames(m_dir->filePath(QStringLiteral("full"))), QStringList());
    QCOMPARE(Contents(m_dir->filePath(QStringLiteral("file"))), QByteArray("not a folder"));
}

void TestHistoryFaults::twoProgramsWriteAtOnce() {
    QProcess first;
    QProcess second;
    // Neither child opens the store before it gets its line, and the file does not exist yet. So
    // the two also compete in creating the history, not only in adding to it.
    StartChild(first, {"add", path(), "alpha", "500"});
    StartChild(second, {"add", path(), "bravo", "500"});
    QVERIFY(first.waitForStarted());
    QVERIFY(second.waitForStarted());
    first.write("go\n");
    second.write("go\n");
    QVERIFY(first.waitForBytesWritten());
    QVERIFY(second.waitForBytesWritten());
    QVERIFY(first.waitForFinished(120000));
    QVERIFY(second.waitForFinished(120000));
    // The children print only when something fails. Checking this before the exit codes puts the
    // error text into the test's message.
    QCOMPARE(first.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    HistoryStore store(path());
    QVERIFY(store.Open());
    // 500 entries from each program: a write lost to the other one would make the sum smaller.
    QCOMPARE(store.Count(), 1000);
    QCOMPARE(store.Search(QStringLiteral("alpha "), 2000).value().size(), 500);
    QCOMPARE(store.Search(QStringLiteral("bravo "), 2000).value().size(), 500);
    QCOMPARE(store.Search(QStringLiteral("alpha 499 ")).value().size(), 1);
    QCOMPARE(IntegrityCheck(path()), "ok");
}

// A disk that fills while the history or the panes are written: what was stored before and what
// each write said it stored are there afterwards, a failed write says so, and the file is neither
// damaged nor moved aside.
void TestHistoryFaults::writeCutPartWay_data() {
    QTest::addColumn<bool>("panes");
    QTest::addColumn<int>("textSize");
    QTest::addColumn<int>("writes");
    // The text is larger than the limit of 262144 bytes, so the first write fails and the state
    // from before is what must remain.
    QTest::newRow("history: one entry beyond the limit") << false << 600000 << 1;
    // One entry fits easily, but 300 of 3000 characters make 900,000, so the limit is reached
    // after some have been stored.
    QTest::newRow("history: entries up to the limit") << false << 3000 << 300;
    QTest::newRow("panes: one save beyond the limit") << true << 600000 << 1;
    QTest::newRow("panes: saves up to the limit") << true << 30000 << 100;
}

void TestHistoryFaults::writeCutPartWay() {
    QFETCH(bool, panes);
    QFETCH(int, textSize);
    QFETCH(int, writes);
    const QString file = panes ? m_dir->filePath(QStringLiteral("panes.sqlite")) : path();
    const PaneState before{QStringLiteral("typed before"), QStringLiteral("كتب قبل"), 1};
    if (panes) {
        PaneStore store(file);
        QVERIFY(store.Open());
        QVERIFY(store.Save(before));
    } else {
        makeHistory(file, 50);
    }
    // Each write stores a text of its own, so that the one stored last can be told apart.
    const auto text = [textSize](int n) { return QString::number(n) + QString(textSize, QLatin1Char('w')); };
    // Gives back two strings: the number of writes that succeeded and the error of the one that
    // failed. The loop stops at the first failure, so the number tells exactly what must be found
    // later.
    const QStringList outcome = RunUnderFileSizeLimit(256 * 1024, [&] {
        // Both stores are made with the same file name, but only the one under test is opened.
        HistoryStore history(file);
        PaneStore paneStore(file);
        if (!(panes ? paneStore.Open() : history.Open()))
            return QStringList{QStringLiteral("<cannot open>"), panes ? paneStore.error() : history.error()};
        int stored = 0;
        for (; stored < writes; ++stored) {
            const bool saved = panes ? paneStore.Save({text(stored), QStringLiteral("نتيجة"), 0})
                                     : history.Add(Entry(text(stored), QStringLiteral("نتيجة")));
            if (!saved)
                return QStringList{QString::number(stored), panes ? paneStore.error() : history.error()};
        }
        return QStringList{QString::number(stored), QString()};
    });
    QCOMPARE(outcome.size(), 2);
    // Without a failed write the checks below would prove nothing about a full disk.
    QVERIFY2(!outcome.at(1).isEmpty(), "every write fit: the limit was not reached");
    QVERIFY2(outcome.at(1).contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(outcome.at(1)));
    // If the store could not be opened, "<cannot open>" stands in place of the number, and the
    // message shows the error.
    bool isNumber = false;
    const int stored = outcome.at(0).toInt(&isNumber);
    QVERIFY2(isNumber, qPrintable(outcome.join(QLatin1Char(' '))));

    QCOMPARE(IntegrityCheck(file), "ok");
    if (panes) {
        PaneStore store(file);
        QVERIFY2(store.Open(), qPrintable(store.error()));
        QCOMPARE(store.notice(), QString());
        // The texts count from 0: after 3 successful saves the last one is text(2). After none it
        // is the state saved before the limit.
        const PaneState last = stored == 0 ? before : PaneState{text(stored - 1), QStringLiteral("نتيجة"), 0};
        QCOMPARE(store.Load(), std::optional<PaneState>(last));
        // Once there is room again the store must take new writes.
        QVERIFY(store.Save(before));
    } else {
        HistoryStore store(file);
        QVERIFY2(store.Open(), qPrintable(store.error()));
        QCOMPARE(store.notice(), QString());
        // Exactly the successful writes: the failed one may leave no entry behind, and none that
        // was reported as stored may be missing.
        QCOMPARE(store.Count(), 50 + stored);
        QVERIFY(store.Add(Entry("after", QStringLiteral("بعد"))));
        QCOMPARE(store.Count(), 51 + stored);
    }
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files), QStringList());
}

// Forgetting entries writes as much as storing them: a disk that fills while the history is
// cleared or cut to a smaller limit leaves every entry there, and says so.
void TestHistoryFaults::deletionCutPartWay_data() {
    QTest::addColumn<bool>("clear");
    QTest::newRow("clearing the history") << true;
    QTest::newRow("a limit of one entry") << false;
}

void TestHistoryFaults::deletionCutPartWay() {
    QFETCH(bool, clear);
    {
        HistoryStore store(path());
        QVERIFY(store.Open());
        // 1500 texts of over 400 characters make more than 600,000 bytes, so the file is already
        // beyond the limit of 262144 that the deletion runs under.
        for (int n = 0; n < 1500; ++n)
            QVERIFY(store.Add(Entry(QStringLiteral("entry %1 ").arg(n) + QString(400, QLatin1Char('w')),
                                    QStringLiteral("المدخل %1").arg(n))));
    }
    const QStringList outcome = RunUnderFileSizeLimit(256 * 1024, [&] {
        HistoryStore store(path());
        if (!store.Open())
            return QStringList{QStringLiteral("<cannot open>"), store.error()};
        const bool done = clear ? store.Clear() : store.SetLimit(1);
        return QStringList{done ? QStringLiteral("done") : QStringLiteral("failed"), store.error()};
    });
    QCOMPARE(outcome.value(0), QStringLiteral("failed"));
    QVERIFY2(outcome.at(1).contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(outcome.at(1)));

    QCOMPARE(IntegrityCheck(path()), "ok");
    HistoryStore store(path());
    QVERIFY2(store.Open(), qPrintable(store.error()));
    QCOMPARE(store.notice(), QString());
    // All or nothing: a deletion that failed partway has to be taken back as a whole.
    QCOMPARE(store.Count(), 1500);
    // The newest entry is still found by its words, so the search index was restored along with
    // the entries.
    QCOMPARE(Sources(store.Search(QStringLiteral("entry 1499")).value()).size(), 1);
    // The same deletion succeeds without the limit; SetLimit(1) leaves one entry of the 1500.
    QVERIFY(clear ? store.Clear() : store.SetLimit(1));
    QCOMPARE(store.Count(), clear ? 0 : 1);
    QCOMPARE(DamagedNames(m_dir->path()), QStringList());
}

// An entry deleted while another program reads the history: the deletion is done at once, and the
// text leaves the file and its log with the next write after that program is done.
void TestHistoryFaults::deletedTextLeavesTheLogOnceAReaderIsDone() {
    // A word that will not occur in the file by chance, so finding it means that the deleted text
    // is still there.
    const QString secret = QStringLiteral("Xqzjvkwpyb");
    HistoryStore store(path());
    QVERIFY(store.Open());
    QVERIFY(store.Add(Entry("before", QStringLiteral("قبل"))));
    QVERIFY(store.Add(Entry(secret + " said", QStringLiteral("قال"))));
    const qint64 id = store.Search(secret).value().value(0).id;
    QProcess reader;
    StartChild(reader, {"read", path()});
    // The reader prints its count once its transaction has begun to read. Waiting for it makes
    // sure that the deletion comes after, and the 2 shows that the reader sees both entries.
    QVERIFY(reader.waitForReadyRead(30000));
    QCOMPARE(reader.readLine().trimmed(), QByteArray("2"));

    // Must succeed while the reader is still open, although the log has to keep the old text for
    // it.
    QVERIFY2(store.Remove(id), qPrintable(store.error()));
    QCOMPARE(store.Count(), 1);
    reader.write("done\n");
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    // The first write after the reader has gone; by the end of it the deleted text must be out of
    // both files.
    QVERIFY(store.Add(Entry("after", QStringLiteral("بعد"))));
    // Compared in lower case, as a search index may hold the word that way, and without its first
    // letter, so that a copy that lacks the start is found too.
    const QString rest = secret.mid(1).toLower();
    QVERIFY(!Contents(path()).toLower().contains(rest.toUtf8()));
    // If there is no log any more, Contents() gives "<missing>", which passes as well.
    QVERIFY(!Contents(path() + QStringLiteral("-wal")).toLower().contains(rest.toUtf8()));
    QCOMPARE(Sources(store.Search({}).value()), (QStringList{"after", "before"}));
    QCOMPARE(IntegrityCheck(path()), "ok");
}

// A main of its own, because a child must not run the tests: Qt Test would take `--child` for one
// of its own options. mid(2) drops the program name and `--child`, so RunChild() gets the work as
// its first argument.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--child"))
        return RunChild(arguments.mid(2));
    TestHistoryFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_history_faults.moc"
