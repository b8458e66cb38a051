#include "support/StandInService.h"
#include "translation/ServiceRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The command-line mode of the built program, run as a process with no display. A copy of the
// program sits in a temporary folder beside a settings file whose proxy is the stand-in service.
class TestCli : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    QByteArray m_out;
    QByteArray m_err;

    QString program() const { return m_dir->filePath(QStringLiteral("zarnovel")); }
    QString iniPath() const { return m_dir->filePath(QStringLiteral("Zarnovel.ini")); }

    void WriteSettings(int direction, const QString& port) {
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(
            QStringLiteral("[General]\nDirection=%1\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%2\n")
                .arg(direction)
                .arg(port)
                .toUtf8());
    }

    // Runs the program; gives its exit status, or -1 when it did not end.
    int Run(const QStringList& arguments, const QByteArray& input = QByteArray()) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.start(program(), arguments);
        if (!process.waitForStarted(10000))
            return -1;
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        m_out = process.readAllStandardOutput();
        m_err = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
        QVERIFY(QFile::copy(QStringLiteral(ZN_PROGRAM), program()));
        const QString window =
            QFileInfo(QStringLiteral(ZN_PROGRAM)).dir().filePath(QStringLiteral("zarnovel-window"));
        QVERIFY(QFile::copy(window, m_dir->filePath(QStringLiteral("zarnovel-window"))));
        WriteSettings(0, QString::number(m_service->port()));
    }
    void cleanup() {
        m_service.reset();
        m_dir.reset();
    }

    void translates_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("requestStart");
        QTest::addColumn<QByteArray>("sent");
        const QString arabic = QString::fromUtf8("مرحبا بالعالم");
        const QByteArray get = "GET http://translate.google.com/translate_a/t?";
        QTest::newRow("English arguments") << 0 << QStringList{"-t", "Hello", " world "} << QByteArray()
                                           << get << QByteArray("&text=Hello++world&sl=en&tl=ar");
        QTest::newRow("Arabic argument") << 1 << QStringList{"--translate", arabic} << QByteArray() << get
                                         << "&text=" + FormEncode(arabic) + "&sl=ar&tl=en";
        QTest::newRow("English input") << 0 << QStringList{"--translate"} << QByteArray("  Hello\r\nworld\n")
                                       << get << QByteArray("&text=Hello%0D%0Aworld&sl=en&tl=ar");
        QTest::newRow("Arabic input after -") << 1 << QStringList{"-t", "-"} << arabic.toUtf8() << get
                                              << "&text=" + FormEncode(arabic) + "&sl=ar&tl=en";
        QTest::newRow("over the POST threshold") << 0 << QStringList{"-t"} << QByteArray(1960, 'a')
                                                 << QByteArray("POST http://translate.google.com")
                                                 << "&text=" + QByteArray(1960, 'a') + "&sl=en&tl=ar&";
    }
    void translates() {
        QFETCH(int, direction);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, requestStart);
        QFETCH(QByteArray, sent);
        WriteSettings(direction, QString::number(m_service->port()));
        m_service->enqueueTranslation(QString::fromUtf8("ترجمة x\\u003d1"));
        QCOMPARE(Run(arguments, input), 0);
        QCOMPARE(m_out, QString::fromUtf8("ترجمة x=1\n").toUtf8());
        QCOMPARE(m_err, QByteArray());
        QCOMPARE(m_service->requests().size(), 1);
        const QByteArray request = m_service->requests().first();
        QVERIFY2(request.startsWith(requestStart), request.constData());
        QVERIFY2(request.contains(sent), request.constData());
    }

    // --from chooses the direction for this call; the settings file stays as it was.
    void fromOverridesTheStoredDirection_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QByteArray>("languages");
        QTest::newRow("ar over 0") << 0 << "ar" << QByteArray("&sl=ar&tl=en");
        QTest::newRow("en over 1") << 1 << "en" << QByteArray("&sl=en&tl=ar");
    }
    void fromOverridesTheStoredDirection() {
        QFETCH(int, stored);
        QFETCH(QString, from);
        QFETCH(QByteArray, languages);
        WriteSettings(stored, QString::number(m_service->port()));
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray before = ini.readAll();
        const QDateTime modified = QFileInfo(iniPath()).lastModified();
        QCOMPARE(Run({"--translate", "--from", from, "text"}), 0);
        QVERIFY(m_service->requests().first().contains(languages));
        ini.seek(0);
        QCOMPARE(ini.readAll(), before);
        QCOMPARE(QFileInfo(iniPath()).lastModified(), modified);
    }

    void exitStatuses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        const QByteArray notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        QTest::newRow("service failure")
            << QStringList{"-t", "hi"} << QByteArray() << notFound << 1
            << QByteArray("ERROR: Failed to parse translation results.\nThe answer "
                          "through the proxy 127.0.0.1:%1 was \"HTTP/1.1 404 Not "
                          "Found\".\n");
        QTest::newRow("closed") << QStringList{"-t", "hi"} << QByteArray() << QByteArray("close") << 1
                                << QByteArray(
                                       "Internet Connection Closed.\nThe proxy 127.0.0.1:%1 closed the "
                                       "connection without an answer.\n");
        QTest::newRow("unknown option") << QStringList{"-t", "--colour", "hi"} << QByteArray() << QByteArray()
                                        << 2 << QByteArray("zarnovel: Unknown option 'colour'.");
        QTest::newRow("no text") << QStringList{"-t"} << QByteArray() << QByteArray() << 2
                                 << QByteArray("zarnovel: no text to translate.\n");
        QTest::newRow("blank text") << QStringList{"-t", " \t", "\r\n"} << QByteArray() << QByteArray() << 2
                                    << QByteArray("zarnovel: no text to translate.\n");
        QTest::newRow("input not UTF-8")
            << QStringList{"-t"} << QByteArray("ab\xC3(") << QByteArray() << 2
            << QByteArray("zarnovel: the text is not valid UTF-8; nothing was sent.\n");
        QTest::newRow("unknown language")
            << QStringList{"-t", "--from", "fr", "hi"} << QByteArray() << QByteArray() << 2
            << QByteArray("zarnovel: --from takes en or ar.\n");
        QTest::newRow("--from alone") << QStringList{"--from", "ar", "hi"} << QByteArray() << QByteArray()
                                      << 2 << QByteArray("--from needs --translate");
    }
    void exitStatuses() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        if (answer == "close")
            m_service->enqueueCloseAtOnce();
        else if (!answer.isEmpty())
            m_service->enqueueRaw(answer);
        QCOMPARE(Run(arguments, input), status);
        QCOMPARE(m_out, QByteArray());
        const QByteArray expected =
            message.contains("%1") ? QString::fromUtf8(message).arg(m_service->port()).toUtf8() : message;
        QVERIFY2(status == 1 ? m_err == expected : m_err.contains(expected), m_err.constData());
        QCOMPARE(m_service->requests().size(), answer.isEmpty() ? 0 : 1);
    }

    // An argument's bytes go through a shell, since QProcess would encode a text argument.
    void argumentNotUtf8() {
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        shell.setProcessEnvironment(environment);
        shell.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" -t \"$(printf 'caf\\351')\""), program()});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.exitCode(), 2);
        QVERIFY(shell.readAllStandardError().contains("not valid UTF-8"));
        QVERIFY(!m_service->waitForRequests(1, 10));
    }

    void unreadableSettings_data() {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("a folder in the file's place") << true << QByteArray("cannot read the settings file");
        QTest::newRow("a port that is no number")
            << false << QByteArray("'eighty' is not a valid integer value");
    }
    void unreadableSettings() {
        QFETCH(bool, folder);
        QFETCH(QByteArray, message);
        if (folder) {
            QVERIFY(QFile::remove(iniPath()));
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Zarnovel.ini")));
        } else {
            WriteSettings(0, QStringLiteral("eighty"));
        }
        QCOMPARE(Run({"-t", "hi"}), 3);
        QVERIFY2(m_err.contains(message), m_err.constData());
        QVERIFY(!m_service->waitForRequests(1, 50));
    }

    void helpAndVersion() {
        QCOMPARE(Run({"--help"}), 0);
        QVERIFY2(m_out.contains("--translate") && m_out.contains("--from <language>"), m_out.constData());
        QCOMPARE(Run({"--version"}), 0);
        QCOMPARE(m_out, QByteArray("zarnovel 2.3.0\n"));
    }

    // Without options the window program beside it starts, as before (on the offscreen platform);
    // the command itself does not load the GUI libraries.
    void noOptionStartsTheWindow() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(program(), {QStringLiteral("hello")});
        QVERIFY(process.waitForStarted(10000));
        QVERIFY(!process.waitForFinished(1500));
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(maps.readAll().contains("libQt6Widgets"));
        process.kill();
        process.waitForFinished();
        QVERIFY(!m_service->waitForRequests(1, 10));
    }

    // Built from the Qt Core part alone: not even a library that the linker could drop.
    void programNeedsNoGuiLibrary() {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {program()});
        QVERIFY(ldd.waitForFinished(10000));
        const QByteArray libraries = ldd.readAllStandardOutput();
        QVERIFY2(libraries.contains("libQt6Core"), libraries.constData());
        QVERIFY2(!libraries.contains("libQt6Gui") && !libraries.contains("libQt6Widgets"),
                 libraries.constData());
    }

    void withoutTheWindowProgram() {
        QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("zarnovel-window"))));
        QCOMPARE(Run({}), 127);
        QVERIFY2(m_err.startsWith("zarnovel: cannot start "), m_err.constData());
        QCOMPARE(Run({"-t", "hi"}), 0);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
