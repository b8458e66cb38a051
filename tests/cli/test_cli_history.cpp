#include "history/HistoryStore.h"
#include "support/StandInService.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The command line and the window's history: nothing is stored unless --history asks for it;
// then the translation goes to the same file the window uses, which several programs may write
// at once.
class TestCliHistory : public QObject {
    Q_OBJECT

private:
    // Holds the copied programs, the settings file and the data folder; init must have run before
    // any helper uses it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;

    QString program() const { return m_dir->filePath(QStringLiteral("zarnovel")); }
    // Must agree with the XDG_DATA_HOME that Prepare sets: the child adds Zarnovel/history.sqlite
    // below that folder.
    QString historyPath() const { return m_dir->filePath(QStringLiteral("data/Zarnovel/history.sqlite")); }

    void WriteSettings(const QString& history) {
        QFile ini(m_dir->filePath(QStringLiteral("Zarnovel.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[General]\nDirection=0\n[Service]\nWebAddress=http://"
                                 "translate.google.com\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%1\n"
                                 "[History]\n%2\n")
                      .arg(m_service->port())
                      .arg(history)
                      .toUtf8());
    }

    // No display, and the user's data folder in the test's own folder.
    void Prepare(QProcess& process, const QStringList& arguments) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child inherits the environment of the test run, so on a desktop these would
        // otherwise give it a display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("data")));
        process.setProcessEnvironment(environment);
        process.setProgram(program());
        process.setArguments(arguments);
    }

    // Gives one string per stored entry, as source=result/direction: a translation of "hello" in
    // direction 0 reads "hello=مرحبا/0". A store that cannot be opened gives its error as the
    // single element, so that a failing comparison shows the reason.
    QStringList StoredSources() const {
        HistoryStore store(historyPath());
        if (!store.Open())
            return {QStringLiteral("<cannot open: %1>").arg(store.error())};
        QStringList sources;
        // A search that fails counts as an empty list, which the callers see as missing entries,
        // since they expect at least one.
        for (const HistoryEntry& entry : store.Search(QString()).value_or(QList<HistoryEntry>()))
            sources << QStringLiteral("%1=%2/%3").arg(entry.source, entry.result).arg(entry.direction);
        return sources;
    }

private slots:
    // QtTest calls this before every data row and cleanup after it, also when the row has failed.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
        QVERIFY(CopyPrograms(QStringLiteral(ZN_PROGRAM), m_dir->path(), {"zarnovel", "zarnovel-cli"}));
    }
    void cleanup() {
        m_service.reset();
        m_dir.reset();
    }

    // `history` goes to WriteSettings, and `stored` is what StoredSources must return; an empty
    // list means that not even the file may exist.
    void storesOnlyWhenAsked_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("history");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QByteArray>("error");
        const QString arabic = QStringLiteral("مرحبا");
        QTest::newRow("without --history")
            << QStringList{"-t", "hello"} << "" << QStringList{} << QByteArray();
        QTest::newRow("--history") << QStringList{"--history", "-t", "hello"} << ""
                                   << QStringList{QStringLiteral("hello=مرحبا/0")} << QByteArray();
        // The direction is part of what is stored: from Arabic it is 1, where the row above has 0.
        QTest::newRow("--history from Arabic")
            << QStringList{"-t", "--from", "ar", "--history", QStringLiteral("صباح")} << ""
            << QStringList{QStringLiteral("صباح=مرحبا/1")} << QByteArray();
        // Asking for a history that is turned off is not a failure: the status stays 0 and a line
        // on standard error tells the user.
        QTest::newRow("--history with the history turned off")
            << QStringList{"--history", "-t", "hello"} << "Keep=0" << QStringList{}
            << QByteArray("zarnovel: the history is turned off in the settings; the translation was not "
                          "stored.\n");
    }
    void storesOnlyWhenAsked() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, history);
        QFETCH(QStringList, stored);
        QFETCH(QByteArray, error);
        WriteSettings(history);
        m_service->enqueueTranslation(QStringLiteral("مرحبا"));
        QProcess process;
        Prepare(process, arguments);
        process.start();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QStringLiteral("مرحبا\n").toUtf8());
        QCOMPARE(process.readAllStandardError(), error);
        // Checked before StoredSources opens the store, so the test's own access cannot be what
        // made the file.
        QCOMPARE(QFileInfo::exists(historyPath()), !stored.isEmpty());
        if (!stored.isEmpty())
            QCOMPARE(StoredSources(), stored);
    }

    // SQLite and Qt Sql are loaded, with the history's module, only when the translation is kept.
    void sqliteOnlyForTheHistory_data() {
        // `loaded` stands for two things at once: whether the libraries are initialised and
        // whether the history file exists afterwards.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("history");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("without --history") << QStringList{"-t", "hello"} << "" << false;
        QTest::newRow("--history") << QStringList{"--history", "-t", "hello"} << "" << true;
        QTest::newRow("--history with the history turned off")
            << QStringList{"--history", "-t", "hello"} << "Keep=0" << false;
    }
    void sqliteOnlyForTheHistory() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, history);
        QFETCH(bool, loaded);
        WriteSettings(history);
        m_service->enqueueTranslation(QStringLiteral("مرحبا"));
        QProcess process;
        Prepare(process, arguments);
        // Adds to the environment Prepare has built, rather than starting from a new one, so the
        // data folder stays inside the test's folder. This is a copy and has to be set again.
        QProcessEnvironment environment = process.processEnvironment();
        // Makes the glibc loader report its work on standard error, so that stream is searched
        // here and not compared with an exact text.
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        process.setProcessEnvironment(environment);
        process.start();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QStringLiteral("مرحبا\n").toUtf8());
        const QByteArray libraries = InitialisedLibraries(process.readAllStandardError());
        // Shows that the loader's report was really captured. Without this, an empty report would
        // satisfy the rows that expect the libraries to be absent.
        QVERIFY2(libraries.contains("clicommands.so"), libraries.constData());
        // The comparison works both ways: with `loaded` true each name must appear, with false
        // none may.
        for (const char* library : {"libQt6Sql", "libsqlite3", "clihistory.so"})
            QVERIFY2(libraries.contains(library) == loaded, library);
        QCOMPARE(QFileInfo::exists(historyPath()), loaded);
    }

    // A copy whose modules folder lacks the history's module: the translation is written out, and
    // the status and one line say that it was not kept and what is missing.
    void withoutTheHistoryModule() {
        WriteSettings(QString());
        // The modules folder in its place relative to the copied program; the error expected below
        // names this same path.
        const QString folder = m_dir->filePath(QStringLiteral("lib/zarnovel"));
        QVERIFY(QDir().mkpath(folder));
        // The test takes the module from the build through its own ZN_MODULE_DIR and copies this
        // one alone, which leaves clihistory.so absent.
        QVERIFY(QFile::copy(QDir(qEnvironmentVariable("ZN_MODULE_DIR")).filePath("clicommands.so"),
                            folder + QStringLiteral("/clicommands.so")));
        m_service->enqueueTranslation(QStringLiteral("مرحبا"));
        QProcess process;
        Prepare(process, {"--history", "-t", "hello"});
        QProcessEnvironment environment = process.processEnvironment();
        // Prepare passes on the test's environment. With this variable still set, the child could
        // find the complete modules folder of the build and the history would work.
        environment.remove(QStringLiteral("ZN_MODULE_DIR"));
        process.setProcessEnvironment(environment);
        process.start();
        QVERIFY(process.waitForFinished(30000));
        // Status 1 although the translation was printed: a script can tell that part of what it
        // asked for was not done.
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardOutput(), QStringLiteral("مرحبا\n").toUtf8());
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
                 QStringLiteral("zarnovel: the history is not installed: %1/clihistory.so is missing (Debian "
                                "package zarnovel).\n")
                     .arg(folder));
        QVERIFY(!QFileInfo::exists(historyPath()));
    }

    // The translation is written out; the status says it was not kept.
    void historyThatCannotBeWritten() {
        WriteSettings(QString());
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("data")));
        // A plain file stands where the history's folder would have to be, so the folder cannot be
        // created. Unlike a folder without write permission, this also stops a test run as root.
        QFile blocker(m_dir->filePath(QStringLiteral("data/Zarnovel")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_service->enqueueTranslation(QStringLiteral("مرحبا"));
        QProcess process;
        Prepare(process, {"--history", "-t", "hello"});
        process.start();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardOutput(), QStringLiteral("مرحبا\n").toUtf8());
        const QByteArray error = process.readAllStandardError();
        // Only the beginning is compared, as the rest of the message follows from the folder and
        // the cause.
        QVERIFY2(error.startsWith("zarnovel: the translation was not stored in the history: The folder "),
                 error.constData());
    }

    // The arguments are refused before any translation, so neither settings nor an answer from the
    // service are prepared. Status 2 marks wrong usage, apart from the 1 given when storing fails.
    void historyNeedsTranslate() {
        QProcess process;
        Prepare(process, {"--history", "hello"});
        process.start();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("--history needs --translate"));
        QVERIFY(!QFileInfo::exists(historyPath()));
    }

    // Eight programs at once on one file, each with its own text: all are kept, the file whole.
    void programsAtOnceKeepEverything() {
        WriteSettings(QString());
        constexpr int Programs = 8;
        // QProcess can be neither copied nor moved, so the vector holds pointers.
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < Programs; ++i) {
            // Every answer is the same text, so it does not matter which program's request reaches
            // the service first.
            m_service->enqueueTranslation(QStringLiteral("ترجمة"));
            processes.push_back(std::make_unique<QProcess>());
            Prepare(*processes.back(), {"--history", "-t", QStringLiteral("text %1").arg(i)});
            processes.back()->start();
        }
        // Waiting begins after all eight have been started; waiting inside the loop above would
        // run them one after another and never have two writing at once.
        for (const auto& process : processes) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitCode(), 0);
            QCOMPARE(process->readAllStandardError(), QByteArray());
        }
        QStringList sources = StoredSources();
        // Comes before the loop that indexes `sources`, which would run past the end if an entry
        // were lost.
        QCOMPARE(sources.size(), Programs);
        // The programs finish in no fixed order. Sorting as text gives the order of the numbers
        // only while they have one digit: with more than ten programs, "text 10" would come before
        // "text 2".
        sources.sort();
        for (int i = 0; i < Programs; ++i)
            QCOMPARE(sources[i], QStringLiteral("text %1=ترجمة/0").arg(i));
    }
};

QTEST_GUILESS_MAIN(TestCliHistory)
#include "test_cli_history.moc"
