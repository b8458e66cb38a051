/*
 * Checks that the state of the panes outlives the program. PaneStore saves and loads one PaneState
 * in a SQLite file; PaneSaver waits a set delay after a change, fetches a snapshot through a
 * callback and has it saved. Most checks count snapshots or read the file back through a new
 * PaneStore. For the crash test the program starts itself as a child, which saves, prints a line
 * and idles until it is killed.
 */
#include "history/PaneSaver.h"
#include "history/PaneStore.h"

#include "HistoryFixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <iostream>

using namespace HistoryFixture;

namespace {

using namespace std::chrono_literals;

const PaneState Typed = {QStringLiteral("The last words before the crash, كلمات أخيرة"),
                         QStringLiteral("آخر الكلمات قبل الانهيار"), 1};

// Saves Typed the way the first argument names, says so on standard output and waits to be
// killed; see main().
int RunChild(const QStringList& arguments) {
    const QString path = arguments.value(1);
    if (arguments.value(0) == QLatin1String("store")) {
        PaneStore store(path);
        // Leaving without the "saved" line ends the parent's reading loop and fails its
        // comparison, so it does not hang.
        if (!store.Open() || !store.Save(Typed))
            return 3;
        // std::endl flushes; in a pipe the line could otherwise stay in the buffer while the
        // parent waits for it.
        std::cout << "saved" << std::endl;
    } else {
        // Never deleted, so what the parent finds was saved by the running saver and not by its
        // destructor.
        auto* saver = new PaneSaver(path, [] { return Typed; });
        QObject::connect(saver, &PaneSaver::saved, [] { std::cout << "saved" << std::endl; });
        saver->Changed();
    }
    return QCoreApplication::exec();
}

} // namespace

// QTest needs the metatype to hold a PaneState in a data column.
Q_DECLARE_METATYPE(PaneState)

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
    void damagedFileIsMovedAside();
    void saverTakesOneSnapshotForManyChanges();
    void saverSavesWhileTheUserKeepsTyping();
    void flushSavesAtOnce();
    void saverEndsWithTheSnapshotsTaken();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("panes.sqlite")); }
    std::optional<PaneState> load() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPaneStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

std::optional<PaneState> TestPaneStore::load() const {
    PaneStore store(path());
    // A failed open and an empty store both give nullopt, so tests that expect nullopt cannot tell
    // them apart.
    return store.Open() ? store.Load() : std::nullopt;
}

void TestPaneStore::savesAndLoads_data() {
    QTest::addColumn<PaneState>("state");
    // A saved empty state has to come back as a value, not as nullopt, which stands for nothing
    // saved.
    QTest::newRow("empty panes") << PaneState{};
    QTest::newRow("English to Arabic") << PaneState{"Good morning", QStringLiteral("صباح الخير"), 0};
    QTest::newRow("Arabic to English, lines") << PaneState{QStringLiteral("سطر\r\nسطر"), "line\r\nline", 1};
    QTest::newRow("rich text") << PaneState{"<p dir=\"rtl\"><b>x</b></p>", "<p>&amp;</p>", 0};
    // The length of 3 carries the text past the NUL; without it only "a" would be left.
    QTest::newRow("a NUL character") << PaneState{QString::fromUtf8("a\0b", 3), "c", 0};
    QTest::newRow("2 MB") << PaneState{QString(1 << 20, QChar(0x0643)), QString(1 << 20, u'k'), 1};
}

void TestPaneStore::savesAndLoads() {
    QFETCH(PaneState, state);
    {
        // The folder "new" does not exist yet, so Open() has to make it.
        PaneStore store(m_dir->filePath(QStringLiteral("new/panes.sqlite")));
        QVERIFY2(store.Open(), qPrintable(store.error()));
        // Saved first so that the second save has something to replace.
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
    QCOMPARE(store.error(), QString());
}

void TestPaneStore::clearForgets() {
    PaneStore store(path());
    QVERIFY(store.Open());
    QVERIFY(store.Save(Typed));
    QVERIFY(store.Clear());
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
    // waitForReadyRead() may return with part of a line, so this goes on until a whole line is
    // there or the child has ended.
    while (!child.canReadLine() && child.state() == QProcess::Running)
        child.waitForReadyRead(30000);
    QCOMPARE(child.readLine(), QByteArray("saved\n"));
    child.kill();
    QVERIFY(child.waitForFinished());
    // Shows that the child was still running when killed and had no chance to close its database.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(load(), std::optional<PaneState>(Typed));
    QCOMPARE(IntegrityCheck(path()), "ok");
}

void TestPaneStore::damagedFileIsMovedAside() {
    QVERIFY(Put(path(), QByteArray(3000, '\x7f')));
    QStringList noticed;
    PaneSaver saver(path(), [] { return Typed; });
    connect(&saver, &PaneSaver::noticed, this, [&](const QString& message) { noticed << message; });
    int saved = 0;
    connect(&saver, &PaneSaver::saved, this, [&] { ++saved; });
    saver.Changed();
    saver.Flush();
    QTRY_COMPARE(saved, 1);
    QCOMPARE(noticed.size(), 1);
    QVERIFY2(noticed.first().contains(path() + QStringLiteral(".damaged-")), qPrintable(noticed.first()));
    QCOMPARE(load(), std::optional<PaneState>(Typed));
}

void TestPaneStore::saverTakesOneSnapshotForManyChanges() {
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
    // The loop never returns to the event loop, so the timer cannot fire and the one later
    // snapshot holds all 50 letters.
    for (int n = 0; n < 50; ++n) {
        state.source += QLatin1Char('a');
        saver.Changed();
    }
    QVERIFY(saver.isPending());
    QCOMPARE(snapshots, 0);
    QTRY_COMPARE(saved, 1);
    QCOMPARE(snapshots, 1);
    QCOMPARE(load(), std::optional<PaneState>(state));
    // More than twice the delay: a timer left running would take a second snapshot by then.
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
    clock.start();
    typist.start(10);
    QTest::qWait(1200);
    typist.stop();
    QVERIFY2(taken.size() >= 2, qPrintable(QString::number(taken.size())));
    // Neighbouring snapshots keep the 200 ms delay with 1 ms of tolerance: 210 and 409 pass, 210
    // and 408 do not.
    for (int n = 1; n < taken.size(); ++n)
        QVERIFY2(taken[n] - taken[n - 1] >= 199,
                 qPrintable(QStringLiteral("%1 ms apart").arg(taken[n] - taken[n - 1])));
    // The last letters may still be pending when typing stops; the event loop runs here until the
    // saver has caught up.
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
    saver.Flush();
    // Without a change before it, Flush() takes no snapshot.
    QCOMPARE(snapshots, 0);
    saver.Changed();
    saver.Flush();
    // The snapshot is taken inside Flush(), as no event loop has run since.
    QCOMPARE(snapshots, 1);
    QVERIFY(!saver.isPending());
    // Twice the delay, to show that Flush() also ended the wait begun by Changed().
    QTest::qWait(600);
    QCOMPARE(snapshots, 1);
    QCOMPARE(load(), std::optional<PaneState>(Typed));
}

void TestPaneStore::saverEndsWithTheSnapshotsTaken() {
    {
        PaneSaver saver(path(), [] { return Typed; });
        saver.Changed();
        saver.Flush();
    }
    // No event loop ran after Flush(), so the destructor must have waited for the save.
    QCOMPARE(load(), std::optional<PaneState>(Typed));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Split off before QTest::qExec(), which would refuse --child as an unknown option.
    if (arguments.value(1) == QLatin1String("--child"))
        return RunChild(arguments.mid(2));
    TestPaneStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pane_store.moc"
