/*
 * Tests how SqliteFile opens a file that several processes create at once, and how it takes an
 * existing file that has no version stamp. The executable plays two parts: main() hands over to
 * RunChild when the first argument is --child, and otherwise runs the Qt tests. In the concurrent
 * test the parent starts the children, releases them through standard input, gathers their exit
 * codes and output, then counts the rows they left. Both parts build the same layout, and each
 * test gets a temporary folder of its own.
 */
#include "history/SqliteFile.h"

#include "HistoryFixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <iostream>
#include <memory>
#include <vector>

using namespace HistoryFixture;

namespace {

// Parent and children must agree on this layout: whichever process opens the file first makes the
// table that the others then write to.
SqliteFile::Layout TestLayout() {
    SqliteFile::Layout layout;
    layout.label = QStringLiteral("test");
    layout.schema = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)")};
    layout.tables = {QStringLiteral("notes")};
    layout.item = QStringLiteral("note");
    layout.items = QStringLiteral("notes");
    layout.off = QStringLiteral("the notes are off");
    return layout;
}

// Waits for the word to go, then opens the file at `path` and stores `text` in it; see main().
int RunChild(const QStringList& arguments) {
    // Qt's driver is loaded before the word, so that every program opens the file at once.
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ready"));
    // No QSqlDatabase object still holds this connection, so its name can be dropped at once.
    QSqlDatabase::removeDatabase(QStringLiteral("ready"));
    std::string go;
    std::getline(std::cin, go);
    SqliteFile file(arguments.value(0), TestLayout(), SqliteFile::Sync::Normal);
    const bool stored =
        file.Open() && file.Run(QStringLiteral("Storing the note"),
                                QStringLiteral("INSERT INTO notes (text) VALUES (?)"), {arguments.value(1)});
    if (!stored)
        std::cout << file.error().toStdString() << std::endl;
    else if (!file.notice().isEmpty())
        std::cout << file.notice().toStdString() << std::endl;
    // A notice counts as failure even when the note was stored, so the parent hears of an opening
    // that worked but had something to report.
    return stored && file.notice().isEmpty() ? 0 : 3;
}

} // namespace

class TestSqliteFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void newFileOpenedByManyAtOnce();
    void fileMadeBeforeStampsIsStamped();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSqliteFile::init() {
    // Runs before each test function. Replacing the pointer deletes the previous test's folder, so
    // no database carries over.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Every program that starts to keep notes at the same moment as others, before any of them made
// the file, waits for the others as it would on a file that exists.
void TestSqliteFile::newFileOpenedByManyAtOnce() {
    constexpr int Rounds = 20;
    constexpr int Programs = 8;
    QStringList failures;
    for (int round = 0; round < Rounds; ++round) {
        // A separate path for each round means that its children always meet a file that does not
        // exist yet.
        const QString file = m_dir->filePath(QStringLiteral("round %1/notes.sqlite").arg(round));
        std::vector<std::unique_ptr<QProcess>> children;
        for (int n = 0; n < Programs; ++n) {
            children.push_back(std::make_unique<QProcess>());
            StartChild(*children.back(), {file, QStringLiteral("note %1").arg(n)});
        }
        // No child gets its word until all have started, which keeps the time spent on starting
        // processes from spreading out the openings.
        for (const auto& child : children)
            QVERIFY(child->waitForStarted());
        for (const auto& child : children) {
            child->write("go\n");
            QVERIFY(child->waitForBytesWritten());
        }
        for (const auto& child : children) {
            QVERIFY(child->waitForFinished(60000));
            // An exit code means something only after a normal exit, so a crash is listed as
            // status -1. Failures are gathered rather than checked here, so that the later rounds
            // still run.
            if (child->exitStatus() != QProcess::NormalExit || child->exitCode() != 0)
                failures << QStringLiteral("round %1: status %2, %3")
                                .arg(round)
                                .arg(child->exitStatus() == QProcess::NormalExit ? child->exitCode() : -1)
                                .arg(QString::fromUtf8(child->readAllStandardOutput()).trimmed());
        }
        SqliteFile notes(file, TestLayout(), SqliteFile::Sync::Normal);
        QVERIFY2(notes.Open(), qPrintable(notes.error()));
        std::optional<QSqlQuery> count =
            notes.Run(QStringLiteral("Counting"), QStringLiteral("SELECT COUNT(*) FROM notes"));
        QVERIFY(count && count->next());
        // Each program must have either stored its note or reported a failure: 6 rows need 2
        // failures to make 8. The colon in the filter keeps round 1 from also matching round 10.
        QVERIFY2(count->value(0).toInt() + failures.filter(QStringLiteral("round %1:").arg(round)).size() ==
                     Programs,
                 qPrintable(QStringLiteral("%1 notes stored in round %2; failures:\n")
                                .arg(count->value(0).toInt())
                                .arg(round) +
                            failures.join(QLatin1Char('\n'))));
    }
    QVERIFY2(
        failures.isEmpty(),
        qPrintable(QStringLiteral("%1 of %2 openings failed:\n").arg(failures.size()).arg(Rounds * Programs) +
                   failures.join(QLatin1Char('\n'))));
}

// A file that this layout made before files carried a version is taken as it is, and stamped.
void TestSqliteFile::fileMadeBeforeStampsIsStamped() {
    const QString file = m_dir->filePath(QStringLiteral("notes.sqlite"));
    {
        // The file is made through Qt directly, not through SqliteFile, so SQLite leaves its
        // application id and user version at 0.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("unstamped"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        QVERIFY(query.exec(TestLayout().schema.first()));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO notes (text) VALUES ('kept')")));
    }
    // The block above has destroyed the query and the connection object; Qt warns that the
    // connection is still in use if either is alive here.
    QSqlDatabase::removeDatabase(QStringLiteral("unstamped"));

    SqliteFile notes(file, TestLayout(), SqliteFile::Sync::Normal);
    QVERIFY2(notes.Open(), qPrintable(notes.error()));
    QCOMPARE(notes.notice(), QString());
    std::optional<QSqlQuery> kept =
        notes.Run(QStringLiteral("Reading"), QStringLiteral("SELECT text FROM notes"));
    QVERIFY(kept && kept->next());
    QCOMPARE(kept->value(0).toString(), QStringLiteral("kept"));
    // Exactly one row proves that the old note survived and that opening added none.
    QVERIFY(!kept->next());
    std::optional<QSqlQuery> stamp =
        notes.Run(QStringLiteral("Reading"),
                  QStringLiteral("SELECT * FROM pragma_application_id, pragma_user_version"));
    QVERIFY(stamp && stamp->next());
    QCOMPARE(stamp->value(0).toInt(), SqliteFile::ApplicationId);
    QCOMPARE(stamp->value(1).toInt(), 1);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // With the arguments "--child F T", mid(2) leaves F and T, which RunChild takes as the path
    // and the text. Without arguments value(1) is empty and the tests run.
    if (arguments.value(1) == QLatin1String("--child"))
        return RunChild(arguments.mid(2));
    TestSqliteFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_sqlite_file.moc"
