/*
 * Checks that the text of the panes survives saving, sudden kills and damaged files, both through
 * PaneStore and through PaneSaver, which gathers changes and saves them after a delay. The program
 * has two roles: main() normally runs the tests, but with --child it becomes the process that
 * saves and is killed by its parent. The two sides share the constants and Numbered(), so the
 * parent knows what the child wrote from the lines it printed. Every test starts in a folder of
 * its own, and load() reads the file through a new store.
 */
#include "history/PaneSaver.h"
#include "history/PaneStore.h"

#include "HistoryFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <iostream>

#include <csignal>

using namespace HistoryFixture;

namespace {

using namespace std::chrono_literals;

// Saved by the child and compared by the parent, each from its own copy of this constant.
const PaneState Typed = {QStringLiteral("The last words before the crash, كلمات أخيرة"),
                         QStringLiteral("آخر الكلمات قبل الانهيار"), 1};

// The state that the child saves n-th in a round: large enough that a kill often lands inside
// the write.
PaneState Numbered(int round, int n) {
    // Depends on nothing but the two numbers, so the parent can build the expected state again
    // from a line such as "saved 7".
    return {QStringLiteral("round %1, save %2 ").arg(round).arg(n) + QString(150000, u'w'),
            QString(50000, QChar(0x0643)), n % 2};
}

// Saves one state after another, saying which after each, until it is killed.
int SaveUntilKilled(const QString& path, int round) {
    // A failure is printed as a line of its own before the child ends; the parent fails on any
    // line that is neither empty nor a "saved" one.
    PaneStore store(path);
    if (!store.Open()) {
        std::cout << store.error().toStdString() << std::endl;
        return 3;
    }
    for (int n = 0;; ++n) {
        if (!store.Save(Numbered(round, n))) {
            std::cout << store.error().toStdString() << std::endl;
            return 4;
        }
        // Printed only after Save() has returned, and endl flushes it, so a reported save is a
        // finished one. The reverse does not hold: a kill between the two leaves a finished save
        // without its line.
        std::cout << "saved " << n << std::endl;
    }
}

// Saves Typed the way the first argument names, says so on standard output and waits to be
// killed; see main().
int RunChild(const QStringList& arguments) {
    // The arguments are the way of saving, the path and, for "saving" only, the round, as in
    // "saving", path, "7".
    const QString path = arguments.value(1);
    if (arguments.value(0) == QLatin1String("saving"))
        return SaveUntilKilled(path, arguments.value(2).toInt());
    if (arguments.value(0) == QLatin1String("store")) {
        PaneStore store(path);
        if (!store.Open() || !store.Save(Typed))
            return 3;
        std::cout << "saved" << std::endl;
    } else {
        // Lives until the kill, so no destructor gets to write anything. The lambda has no
        // receiver object and therefore prints in the thread that emits the signal.
        auto* saver = new PaneSaver(path, [] { return Typed; });
        QObject::connect(saver, &PaneSaver::saved, [] { std::cout << "saved" << std::endl; });
        saver->Changed();
    }
    // Keeps the child alive until the kill, and runs the events that the saver's delay needs.
    return QCoreApplication::exec();
}

// Damaged() carries out each kind, and damagedFileKeepsWhatCanBeRead_data() says what must become
// of the file.
enum class Damage { Garbage, Truncated, WriteVersion, ColumnMissing, IdNotInteger, NewerVersion, NewerView };

// Differs from Typed, so a state rescued from the damaged file cannot be taken for one saved
// afterwards.
const PaneState Before = {QStringLiteral("typed before the damage"), QStringLiteral("كتب قبل"), 1};

// Runs `statements` on the file at `path` through a connection of its own, closed after.
QString Alter(const QString& path, const QStringList& statements) {
    // Returns an empty string on success, otherwise the failure. The block below ends the handle
    // and the query before the connection is removed, as Qt requires.
    const QString name = QStringLiteral("alter");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            return db.lastError().text();
        QSqlQuery query(db);
        // Nothing runs after the first statement that fails, so the message names that one.
        for (const QString& statement : statements)
            if (failure.isEmpty() && !query.exec(statement))
                failure = statement + QStringLiteral(": ") + query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

// Damages the pane file at `path`, which holds Before, the way `damage` names.
QString Damaged(const QString& path, Damage damage) {
    QByteArray bytes = Contents(path);
    switch (damage) {
    case Damage::Garbage:
        return Put(path, QByteArray(3000, '\x7f')) ? QString() : QStringLiteral("not written");
    case Damage::Truncated:
        // The first page, with the header and the schema, stays; the table's own page is gone, and
        // the row with it.
        bytes.truncate(4096);
        return Put(path, bytes) ? QString() : QStringLiteral("not written");
    case Damage::WriteVersion:
        // Byte 18 of the SQLite header is the write version, and SQLite knows 1 and 2. The pages
        // with the text are left as they were.
        bytes[18] = 3;
        return Put(path, bytes) ? QString() : QStringLiteral("not written");
    case Damage::ColumnMissing:
        return Alter(path, {QStringLiteral("ALTER TABLE panes DROP COLUMN time")});
    case Damage::IdNotInteger:
        // Without INTEGER the id is an ordinary key and no longer stands for SQLite's rowid. The
        // new table lists its columns in the order of the old one, because SELECT * copies by
        // position.
        return Alter(
            path, {QStringLiteral("ALTER TABLE panes RENAME TO old"),
                   QStringLiteral("CREATE TABLE panes (id PRIMARY KEY CHECK (id = 1), source TEXT NOT NULL, "
                                  "result TEXT NOT NULL, direction INTEGER NOT NULL, time INTEGER NOT NULL)"),
                   QStringLiteral("INSERT INTO panes SELECT * FROM old"), QStringLiteral("DROP TABLE old")});
    case Damage::NewerVersion:
        // Only the version number changes; the tables stay readable, so the number alone has to
        // make the store refuse the file.
        return Alter(path, {QStringLiteral("PRAGMA user_version = 2")});
    case Damage::NewerView:
        // SQLite has no FETCH FIRST, so CREATE VIEW would be refused; writing the schema row
        // directly puts the view in without parsing. A later connection fails on the schema, and
        // the file must still be told as newer, not as damaged.
        return Alter(path,
                     {QStringLiteral("PRAGMA writable_schema = ON"),
                      QStringLiteral("INSERT INTO sqlite_schema VALUES ('view', 'shown', 'shown', 0, 'CREATE "
                                     "VIEW shown AS SELECT source FROM panes FETCH FIRST 1 ROWS ONLY')"),
                      QStringLiteral("PRAGMA user_version = 2")});
    }
    // Reached only with a value outside the enumeration; any text returned here fails the test.
    return QStringLiteral("unknown damage");
}

} // namespace

// Lets QtTest carry the two types as data columns.
Q_DECLARE_METATYPE(PaneState)
Q_DECLARE_METATYPE(Damage)

class TestPaneStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void savesAndLoads_data();
    void savesAndLoads();
    void nothingSavedYet();
    void clearForgets();
    void survivesKill_data();
    void survivesKill();
    void survivesKillDuringWrites();
    void damagedFileIsMovedAside();
    void damagedFileKeepsWhatCanBeRead_data();
    void damagedFileKeepsWhatCanBeRead();
    void saverTakesOneSnapshotForManyChanges();
    void saverSavesWhileTheUserKeepsTyping();
    void flushSavesAtOnce();
    void saverEndsWithTheSnapshotsTaken();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("panes.sqlite")); }
    // Gives nullopt both when the file cannot be opened and when nothing is saved. Opening may
    // also repair or replace the file, so a test that needs its bytes reads them first.
    std::optional<PaneState> load() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPaneStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

std::optional<PaneState> TestPaneStore::load() const {
    PaneStore store(path());
    return store.Open() ? store.Load() : std::nullopt;
}

void TestPaneStore::savesAndLoads_data() {
    QTest::addColumn<PaneState>("state");
    // A saved state of empty texts must come back as a state, not as nothing saved.
    QTest::newRow("empty panes") << PaneState{};
    QTest::newRow("English to Arabic") << PaneState{"Good morning", QStringLiteral("صباح الخير"), 0};
    QTest::newRow("Arabic to English, lines") << PaneState{QStringLiteral("سطر\r\nسطر"), "line\r\nline", 1};
    QTest::newRow("rich text") << PaneState{"<p dir=\"rtl\"><b>x</b></p>", "<p>&amp;</p>", 0};
    // The length is given because the NUL would otherwise end the text after "a"; the "b" behind
    // it must come back too.
    QTest::newRow("a NUL character") << PaneState{QString::fromUtf8("a\0b", 3), "c", 0};
    // 1 << 20 is 1,048,576 characters; in UTF-8 the Arabic letter takes two bytes, so the source
    // alone is 2 MiB.
    QTest::newRow("2 MB") << PaneState{QString(1 << 20, QChar(0x0643)), QString(1 << 20, u'k'), 1};
}

void TestPaneStore::savesAndLoads() {
    QFETCH(PaneState, state);
    {
        // The folder "new" does not exist yet, so Open() has to make it.
        PaneStore store(m_dir->filePath(QStringLiteral("new/panes.sqlite")));
        QVERIFY2(store.Open(), qPrintable(store.error()));
        // Gives the next save something to replace: Load() must return the second state only.
        QVERIFY(store.Save({"older", "state", 0}));
        QVERIFY2(store.Save(state), qPrintable(store.error()));
    }
    PaneStore store(m_dir->filePath(QStringLiteral("new/panes.sqlite")));
    QVERIFY(store.Open());
    QCOMPARE(store.Load(), std::optional<PaneState>(state));
}

void TestPaneStore::nothingSavedYet() {
    PaneStore store(path());
    QVERIFY(store.Open());
    QCOMPARE(store.Load(), std::nullopt);
    // The empty error tells "nothing saved" from a reading that failed, since both give no state.
    QCOMPARE(store.error(), QString());
}

void TestPaneStore::clearForgets() {
    PaneStore store(path());
    QVERIFY(store.Open());
    QVERIFY(store.Save(Typed));
    QVERIFY(store.Clear());
    // Read through a second store while the first is still open, so the clearing must already be
    // in the file.
    QCOMPARE(load(), std::nullopt);
}

void TestPaneStore::survivesKill_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("saved by the store") << "store";
    QTest::newRow("saved by the saver") << "saver";
}

void TestPaneStore::survivesKill() {
    QFETCH(QString, how);
    QProcess child;
    StartChild(child, {how, path()});
    QVERIFY(child.waitForStarted());
    // Ends with a whole line or with the child. If the child ended without printing, readLine() is
    // empty and the comparison below fails.
    while (!child.canReadLine() && child.state() == QProcess::Running)
        child.waitForReadyRead(30000);
    QCOMPARE(child.readLine(), QByteArray("saved\n"));
    child.kill();
    QVERIFY(child.waitForFinished());
    // The child was still running when the kill came; one that had returned an error code would
    // show a normal exit.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(load(), std::optional<PaneState>(Typed));
    QCOMPARE(IntegrityCheck(path()), "ok");
}

// Killed at a random moment, mostly in the middle of a save: every save reported before is
// there (the one under way may be too), and the file is sound.
void TestPaneStore::survivesKillDuringWrites() {
    // Named in the failure message, so the same waits can be drawn again.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    // What the file held after the previous round; nothing before the first.
    std::optional<PaneState> before;
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        StartChild(child, {"saving", path(), QString::number(round)});
        QVERIFY(child.waitForStarted());
        QTest::qWait(int(random.bounded(400)));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        // Stays -1 when the kill came before the first line, which makes the save under way number
        // 0.
        int reported = -1;
        for (const QByteArray& line : lines)
            if (line.startsWith("saved "))
                reported = line.mid(6).toInt();
            else
                QVERIFY2(line.isEmpty(), line.constData());
        const std::optional<PaneState> after = load();
        const QString where =
            QStringLiteral("seed %1, round %2, %3 saves reported").arg(seed).arg(round).arg(reported + 1);
        // With 7 as the last number reported, the file must hold save 7 or save 8 of this round: 8
        // may have been finished but not yet printed. With none reported it holds what the
        // previous round left, or save 0.
        QVERIFY2(after == (reported < 0 ? before : std::optional<PaneState>(Numbered(round, reported))) ||
                     after == Numbered(round, reported + 1),
                 qPrintable(where));
        QCOMPARE(IntegrityCheck(path()), "ok");
        // A kill must not make the file look damaged: the store would then start a new one, and
        // the check above would pass on that.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files), QStringList());
        before = after;
    }
}

void TestPaneStore::damagedFileIsMovedAside() {
    QVERIFY(Put(path(), QByteArray(3000, '\x7f')));
    QStringList noticed;
    PaneSaver saver(path(), [] { return Typed; });
    connect(&saver, &PaneSaver::noticed, this, [&](const QString& message) { noticed << message; });
    int saved = 0;
    connect(&saver, &PaneSaver::saved, this, [&] { ++saved; });
    saver.Changed();
    // Takes the snapshot now instead of after the delay; the writing is still told by a signal, so
    // the test waits for it.
    saver.Flush();
    QTRY_COMPARE(saved, 1);
    QCOMPARE(noticed.size(), 1);
    QVERIFY2(noticed.first().contains(path() + QStringLiteral(".damaged-")), qPrintable(noticed.first()));
    QCOMPARE(load(), std::optional<PaneState>(Typed));
}

void TestPaneStore::damagedFileKeepsWhatCanBeRead_data() {
    QTest::addColumn<Damage>("damage");
    // `untouched` means that the file is refused and stays as it is; `kept` means that Before must
    // be read out of the damaged file before a new one takes its place.
    QTest::addColumn<bool>("untouched");
    QTest::addColumn<bool>("kept");
    QTest::newRow("garbage bytes") << Damage::Garbage << false << false;
    QTest::newRow("a file cut after its first page") << Damage::Truncated << false << false;
    // SQLite would open the file read-only: every save would fail.
    QTest::newRow("a header's write version unknown") << Damage::WriteVersion << false << true;
    QTest::newRow("a table that lost a column") << Damage::ColumnMissing << false << true;
    QTest::newRow("an id that lost its INTEGER type") << Damage::IdNotInteger << false << true;
    QTest::newRow("a newer version's file") << Damage::NewerVersion << true << false;
    QTest::newRow("a newer version's view") << Damage::NewerView << true << false;
}

// What a start reads of a damaged pane file, and what the next save and start do.
void TestPaneStore::damagedFileKeepsWhatCanBeRead() {
    QFETCH(Damage, damage);
    QFETCH(bool, untouched);
    QFETCH(bool, kept);
    {
        // The block closes the store, so the damage is done to a file that no connection of this
        // test holds open.
        PaneStore store(path());
        QVERIFY(store.Open());
        QVERIFY(store.Save(Before));
    }
    const QString failure = Damaged(path(), damage);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Taken after the damage: the file must keep exactly these bytes, whether it stays in place or
    // is moved aside.
    const QByteArray bytes = Contents(path());

    const PaneReading reading = PaneStore::Read(path());
    // The file itself, not its journals moved with it.
    const QStringList aside =
        QDir(m_dir->path())
            .entryList({QStringLiteral("panes.sqlite.damaged-*")}, QDir::Files, QDir::Name)
            .filter(QRegularExpression(QStringLiteral("\\d$")));
    if (untouched) {
        QVERIFY(!reading.opened);
        QVERIFY2(reading.error.contains(path()) && reading.error.contains(QLatin1String("newer version")) &&
                     reading.error.contains(QLatin1String("neither saved nor shown again")),
                 qPrintable(reading.error));
        QCOMPARE(reading.state, std::nullopt);
        QCOMPARE(aside, QStringList());
        // A later start must refuse the newer file too, and a save that is tried all the same must
        // not change a byte.
        PaneStore store(path());
        QVERIFY(!store.Open());
        QVERIFY(!store.Save(Typed));
        QCOMPARE(Contents(path()), bytes);
        return;
    }
    QVERIFY2(reading.opened, qPrintable(reading.error));
    QCOMPARE(aside.size(), 1);
    const QString moved = m_dir->filePath(aside.first());
    QVERIFY2(
        reading.notice.startsWith(QStringLiteral("The pane file was damaged; it has been moved to ") + moved),
        qPrintable(reading.notice));
    // Reading what could be rescued must not have altered the damaged file.
    QCOMPARE(Contents(moved), bytes);
    QCOMPARE(reading.state, kept ? std::optional<PaneState>(Before) : std::nullopt);

    {
        PaneStore store(path());
        QVERIFY(store.Open());
        // The new file opens without a notice: the damage is told once, at the reading that found
        // it.
        QCOMPARE(store.notice(), QString());
        QVERIFY2(store.Save(Typed), qPrintable(store.error()));
    }
    QCOMPARE(load(), std::optional<PaneState>(Typed));
    QCOMPARE(IntegrityCheck(path()), "ok");
}

void TestPaneStore::saverTakesOneSnapshotForManyChanges() {
    // The snapshot function sees this by reference, so a snapshot taken after the loop holds all
    // 50 letters.
    PaneState state;
    int snapshots = 0;
    PaneSaver saver(
        path(),
        [&] {
            ++snapshots;
            return state;
        },
        200ms);
    int saved = 0;
    connect(&saver, &PaneSaver::saved, this, [&] { ++saved; });
    for (int n = 0; n < 50; ++n) {
        state.source += QLatin1Char('a');
        saver.Changed();
    }
    QVERIFY(saver.isPending());
    // No events are handled during the loop, so the delay cannot have ended yet.
    QCOMPARE(snapshots, 0);
    QTRY_COMPARE(saved, 1);
    QCOMPARE(snapshots, 1);
    QCOMPARE(load(), std::optional<PaneState>(state));
    // More than twice the delay: a second timer left over from the 50 changes would show as
    // another snapshot.
    QTest::qWait(500);
    QCOMPARE(snapshots, 1);
}

// A timer restarted by every keystroke would save nothing until the user stops typing.
void TestPaneStore::saverSavesWhileTheUserKeepsTyping() {
    PaneState state;
    QElapsedTimer clock;
    QList<qint64> taken;
    PaneSaver saver(
        path(),
        [&] {
            taken << clock.elapsed();
            return state;
        },
        200ms);
    QTimer typist;
    connect(&typist, &QTimer::timeout, this, [&] {
        state.source += QLatin1Char('a');
        saver.Changed();
    });
    // Started before the first change, because a snapshot reads it.
    clock.start();
    typist.start(10);
    // Typing goes on every 10 ms for six times the delay. Two snapshots are enough to show that
    // changes do not put the save off, even on a slow machine.
    QTest::qWait(1200);
    typist.stop();
    QVERIFY2(taken.size() >= 2, qPrintable(QString::number(taken.size())));
    // Neighbouring snapshots lie at least the delay of 200 ms apart, with 1 ms of slack.
    for (int n = 1; n < taken.size(); ++n)
        QVERIFY2(taken[n] - taken[n - 1] >= 199,
                 qPrintable(QStringLiteral("%1 ms apart").arg(taken[n] - taken[n - 1])));
    // The letters typed after the last snapshot must be saved as well, without another change.
    QTRY_COMPARE(load(), std::optional<PaneState>(state));
}

void TestPaneStore::flushSavesAtOnce() {
    int snapshots = 0;
    PaneSaver saver(
        path(),
        [&] {
            ++snapshots;
            return Typed;
        },
        300ms);
    // Nothing has changed, so there is nothing to take.
    saver.Flush();
    QCOMPARE(snapshots, 0);
    saver.Changed();
    saver.Flush();
    // The snapshot is taken inside Flush() itself; no event has been handled since.
    QCOMPARE(snapshots, 1);
    QVERIFY(!saver.isPending());
    // Twice the delay, so the timer that Changed() started would have ended by now if Flush() had
    // left it running.
    QTest::qWait(600);
    QCOMPARE(snapshots, 1);
    QCOMPARE(load(), std::optional<PaneState>(Typed));
}

// No events are handled between Flush() and the end of the block, so the destructor alone has to
// see the snapshot into the file before it returns.
void TestPaneStore::saverEndsWithTheSnapshotsTaken() {
    {
        PaneSaver saver(path(), [] { return Typed; });
        saver.Changed();
        saver.Flush();
    }
    QCOMPARE(load(), std::optional<PaneState>(Typed));
}

// Written out instead of QtTest's macro, because the role has to be chosen before the tests run.
// The application object comes first: the child's event loop needs it.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // value() gives an empty string when there is no argument, so a plain start runs the tests.
    // mid(2) drops the program's name and --child.
    if (arguments.value(1) == QLatin1String("--child"))
        return RunChild(arguments.mid(2));
    TestPaneStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pane_store.moc"
