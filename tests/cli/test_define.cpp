/*
 * Runs the built program with --define and checks its exit code and what it writes on both
 * streams. One dictd, started in initTestCase, serves the whole run, while init gives each test
 * and data row a new folder with the programs and a settings file naming that server. Run starts
 * the program, waits for it and leaves its output in m_out and m_err for the checks that follow. A
 * test that needs other settings has to replace them between init and Run.
 */
#include "support/Dictd.h"
#include "support/StandInDictServer.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// `zarnovel --define`: the built program, with no display, asks a real dictd on loopback that
// its settings file names.
class TestDefine : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Dictd> m_dictd;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Both hold the output of the last Run that finished in time. A timeout leaves them as they
    // were, so tests compare the exit code first.
    QByteArray m_out;
    QByteArray m_err;

    QString program() const { return m_dir->filePath(QStringLiteral("zarnovel")); }
    QString iniPath() const { return m_dir->filePath(QStringLiteral("Zarnovel.ini")); }

    // Opening for writing empties the file, so a second call in a test replaces what init wrote.
    void WriteSettings(const QString& servers) {
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[General]\nDirection=0\n[Dictionary]\nServers=%1\n").arg(servers).toUtf8());
    }

    // Gives the program's exit code, or -1 when it did not start, ran past 30 seconds or crashed.
    // The tests expect codes from 0 to 3, so -1 fails their comparison.
    int Run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.start(program(), arguments);
        if (!process.waitForFinished(30000)) {
            // The second wait lets the killed program end before the QProcess is destroyed.
            process.kill();
            process.waitForFinished();
            return -1;
        }
        m_out = process.readAllStandardOutput();
        m_err = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private slots:
    void initTestCase() {
        m_dictd = std::make_unique<Dictd>();
        // A failure here makes Qt Test skip the test functions, so none of them runs without a
        // server.
        QVERIFY2(m_dictd->startError().isEmpty(), qPrintable(m_dictd->startError()));
    }
    void cleanupTestCase() { m_dictd.reset(); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(CopyPrograms(QStringLiteral(ZN_PROGRAM), m_dir->path(), {"zarnovel", "zarnovel-cli"}));
        WriteSettings(m_dictd->url());
    }
    void cleanup() { m_dir.reset(); }

    // Each entry under its database's name, its lines indented: the headword, then the senses.
    void defines_data() {
        // The output has to begin with "start" but may hold "sense" anywhere, which leaves the
        // rest of the entry open.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("sense");
        // The heading carries the dictionary's version, so another release of the dictionary needs
        // new text here. The two spaces at the end are the indent of the headword line.
        const QString fromEnglish =
            QStringLiteral("From English-Arabic FreeDict Dictionary ver. 0.6.3 [fd-eng-ara]:\n\n  ");
        const QString fromArabic =
            QStringLiteral("From Arabic-English FreeDict Dictionary ver. 0.6.3 [fd-ara-eng]:\n\n  ");
        QTest::newRow("English word")
            << QStringList{"--define", "book"} << fromEnglish + QString::fromUtf8("Book /bˈʊk/\n")
            << QString::fromUtf8("\n  الكتاب\n");
        // The settings say Direction=0 and no --from is given, yet the Arabic-English database has
        // to answer.
        QTest::newRow("Arabic word, Arabic to English by its script")
            << QStringList{"--define", QString::fromUtf8("كتاب")}
            << fromArabic + QString::fromUtf8("كتاب /kitˈaːb/\n") << QStringLiteral("\n  Casebook\n");
        // The first word comes after the equals sign and the other two as separate arguments;
        // together they are one headword, Ku Klux Klan.
        QTest::newRow("--define=, three words")
            << QStringList{"--define=Ku", "Klux", "Klan"} << fromEnglish + QStringLiteral("Ku Klux Klan /")
            << QString::fromUtf8(" كلان");
    }
    void defines() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, start);
        QFETCH(QString, sense);
        QCOMPARE(Run(arguments), 0);
        const QString out = QString::fromUtf8(m_out);
        QVERIFY2(out.startsWith(start) && out.contains(sense) && out.endsWith(QLatin1Char('\n')),
                 m_out.constData());
        QCOMPARE(m_err, QByteArray());
    }

    // Exit 1, nothing on standard output, and the reason on standard error.
    void failures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("serverThere");
        QTest::addColumn<QString>("error");
        QTest::newRow("no entry, close headwords")
            << QStringList{"--define", "bookx"} << true
            << "No entry for \"bookx\" in fd-eng-ara.\nClose headwords: ";
        // An English word with --from ar is looked up in fd-ara-eng: the option wins over the
        // script of the word.
        QTest::newRow("--from names the other direction") << QStringList{"--from", "ar", "--define", "book"}
                                                          << true << "No entry for \"book\" in fd-ara-eng.";
        QTest::newRow("no server") << QStringList{"--define", "book"} << false
                                   << "Install dictd, dict-freedict-eng-ara and dict-freedict-ara-eng";
    }
    void failures() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, serverThere);
        QFETCH(QString, error);
        if (!serverThere) {
            // Lives only to the end of this block, so the settings name an address where the
            // server has already gone when Run starts.
            StandInDictServer gone;
            WriteSettings(gone.url());
        }
        QCOMPARE(Run(arguments), 1);
        QCOMPARE(m_out, QByteArray());
        QVERIFY2(QString::fromUtf8(m_err).contains(error), m_err.constData());
        if (!serverThere)
            QVERIFY2(m_err.startsWith("No dictionary server at 127.0.0.1:"), m_err.constData());
    }

    void badUsage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("four words") << QStringList{"--define", "a", "b", "c", "d"} << 2
                                    << QByteArray("--define takes one to three words.");
        // One argument, but blank, so it counts as no words and gets the same message as four.
        QTest::newRow("blank") << QStringList{"--define", " \t"} << 2
                               << QByteArray("--define takes one to three words.");
        QTest::newRow("no word") << QStringList{"--define"} << 2 << QByteArray("Missing value after");
        QTest::newRow("with --translate") << QStringList{"-t", "--define", "book"} << 2
                                          << QByteArray("--translate and --define do not go together");
        QTest::newRow("unknown language")
            << QStringList{"--from", "fr", "--define", "book"} << 2 << QByteArray("--from takes en or ar.");
        QTest::newRow("settings that cannot be read")
            << QStringList{"--define", "book"} << 3 << QByteArray("cannot read the settings file");
    }
    void badUsage() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, error);
        // Status 3 also selects the setup: a folder takes the place of the settings file, which
        // cannot be read as a file even by root. The file has to go first, since mkdir fails on a
        // name in use.
        if (status == 3) {
            QVERIFY(QFile::remove(iniPath()));
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Zarnovel.ini")));
        }
        QCOMPARE(Run(arguments), status);
        QCOMPARE(m_out, QByteArray());
        QVERIFY2(m_err.contains(error), m_err.constData());
    }

    void helpListsTheOption() {
        // Asked-for help counts as success and goes to standard output, unlike the usage errors
        // above.
        QCOMPARE(Run({"--help"}), 0);
        QVERIFY2(m_out.contains("--define <word>") && m_out.contains("offline dictionary"),
                 m_out.constData());
    }
};

QTEST_GUILESS_MAIN(TestDefine)
#include "test_define.moc"
