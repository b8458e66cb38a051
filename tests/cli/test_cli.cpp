#include "support/LibreTranslateStandIn.h"
#include "support/LingvaStandIn.h"
#include "support/StandInService.h"
#include "support/TestCertificates.h"
#include "support/TestFiles.h"
#include "support/Tinyproxy.h"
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
    // The settings file lies in the same folder as the programs, which makes the copy a portable
    // one and keeps the user's own settings out of the tests.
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
            QStringLiteral("[General]\nDirection=%1\n[Service]\nWebAddress=http://"
                           "translate.google.com\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%2\n")
                .arg(direction)
                .arg(port)
                .toUtf8());
    }

    // No display, as over ssh.
    static QProcessEnvironment NoDisplay() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The platform variable has to go as well: with offscreen in it the window program could
        // start without a display, and the rows that expect the no-display message would hang
        // instead.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        return environment;
    }

    // Runs the program; gives its exit status, or -1 when it did not end. With `output`, standard
    // output goes to that file.
    int Run(const QStringList& arguments, const QByteArray& input = QByteArray(),
            const QString& output = QString()) {
        QProcess process;
        process.setProcessEnvironment(NoDisplay());
        // The output then bypasses the pipe, so m_out is empty after such a run.
        if (!output.isEmpty())
            process.setStandardOutputFile(output);
        process.start(program(), arguments);
        if (!process.waitForStarted(10000))
            return -1;
        process.write(input);
        // Closing the channel gives the program its end of input. Without it a run that reads the
        // text from standard input would wait until the time limit and count as -1.
        process.closeWriteChannel();
        if (!process.waitForFinished(30000)) {
            // The second wait collects the killed process, so that the QProcess is not destroyed
            // while its child still runs.
            process.kill();
            process.waitForFinished();
            return -1;
        }
        m_out = process.readAllStandardOutput();
        m_err = process.readAllStandardError();
        // A crash gives -1 as well, so it cannot be taken for one of the expected statuses, which
        // start at 0.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
        // The two helpers are copied too, because zarnovel starts them from the folder it lies in
        // itself; withoutOneOfThePrograms takes one away to show what happens then.
        QVERIFY(CopyPrograms(QStringLiteral(ZN_PROGRAM), m_dir->path(),
                             {"zarnovel", "zarnovel-cli", "zarnovel-window"}));
        // This comes after the service is created, since its port is known only then.
        WriteSettings(0, QString::number(m_service->port()));
    }
    // Qt Test calls this after a failed row too, so the next row does not inherit its service or
    // its folder.
    void cleanup() {
        m_service.reset();
        m_dir.reset();
    }

    // Direction 0 is English to Arabic and 1 the reverse. A request that goes through an http
    // proxy names the full address in its first line, which is why requestStart holds the scheme
    // and the host.
    void translates_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("requestStart");
        QTest::addColumn<QByteArray>("sent");
        const QString arabic = QString::fromUtf8("مرحبا بالعالم");
        const QByteArray get = "GET http://translate.google.com/translate_a/t?";
        // The arguments are joined by one blank and then trimmed: Hello and " world " give "Hello
        // world ", the last blank goes, and the two inner ones arrive as Hello++world.
        QTest::newRow("English arguments") << 0 << QStringList{"-t", "Hello", " world "} << QByteArray()
                                           << get << QByteArray("&text=Hello++world&sl=en&tl=ar");
        QTest::newRow("Arabic argument") << 1 << QStringList{"--translate", arabic} << QByteArray() << get
                                         << "&text=" + FormEncode(arabic) + "&sl=ar&tl=en";
        // Only the ends are trimmed. The leading blanks and the last line feed go, while the inner
        // line break is sent as %0D%0A.
        QTest::newRow("English input") << 0 << QStringList{"--translate"} << QByteArray("  Hello\r\nworld\n")
                                       << get << QByteArray("&text=Hello%0D%0Aworld&sl=en&tl=ar");
        // A single dash in place of the text means standard input, just as no text at all does.
        QTest::newRow("Arabic input after -") << 1 << QStringList{"-t", "-"} << arabic.toUtf8() << get
                                              << "&text=" + FormEncode(arabic) + "&sl=ar&tl=en";
        // 1960 plain letters reach PostThreshold by themselves, as form encoding leaves letters at
        // one byte each. The & at the end of the expected part shows that another field follows in
        // the POST body.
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
        // A translation that succeeds says nothing on standard error, so a script can take any
        // text there as a message.
        QCOMPARE(m_err, QByteArray());
        QCOMPARE(m_service->requests().size(), 1);
        const QByteArray request = m_service->requests().first();
        QVERIFY2(request.startsWith(requestStart), request.constData());
        QVERIFY2(request.contains(sent), request.constData());
    }

    // The default https, through a real proxy's tunnel with the stored credentials; the program
    // trusts the test's own authority through SSL_CERT_FILE, as OpenSSL programs do.
    void translatesOverTlsThroughATunnel() {
        TestCertificates certificates;
        QVERIFY2(certificates.error().isEmpty(), qPrintable(certificates.error()));
        StandInService secure(certificates.certificateFile(TestCertificates::Server::Trusted),
                              certificates.keyFile());
        Tinyproxy proxy(QStringLiteral("zuser"), QStringLiteral("s3cret"), {secure.port()});
        QVERIFY2(proxy.startError().isEmpty(), qPrintable(proxy.startError()));
        QVERIFY(
            WriteFile(iniPath(), QStringLiteral("[Service]\nWebAddress=https://localhost:%1\n[Connection]\n"
                                                "NoProxy=0\nAddress=127.0.0.1\nPort=%2\nUserName=zuser\n"
                                                "Password=s3cret\n")
                                     .arg(secure.port())
                                     .arg(proxy.port())
                                     .toUtf8()));
        secure.enqueueTranslation(QStringLiteral("مرحبا"));
        // NoDisplay copies this process's environment, so a variable set here reaches the program.
        // It is removed again before status is compared, because a failing QCOMPARE returns at
        // once and would leave it set for the tests that follow.
        qputenv("SSL_CERT_FILE", certificates.authorityFile().toLocal8Bit());
        const int status = Run({"-t", "Hello"});
        qunsetenv("SSL_CERT_FILE");
        QCOMPARE(status, 0);
        QCOMPARE(m_out, QStringLiteral("مرحبا\n").toUtf8());
        // The count is taken at the TLS end, so it shows that the request went through the tunnel
        // and was decrypted there.
        QCOMPARE(secure.requests().size(), 1);
    }

    // A mistyped scheme is refused before anything is sent, rather than sent in clear.
    void unusableServiceAddress() {
        QVERIFY(WriteFile(
            iniPath(),
            QStringLiteral("[Service]\nWebAddress=htps://127.0.0.1:%1\n").arg(m_service->port()).toUtf8()));
        // The status is 1 and not 2 or 3: the command line and the settings file could be read,
        // and it is the translation that fails.
        QCOMPARE(Run({"-t", "Hello"}), 1);
        QVERIFY2(m_err.contains("is not an https:// or http:// address"), m_err.constData());
        QVERIFY(m_service->requests().isEmpty());
    }

    // --from chooses the direction for this call; the settings file stays as it was.
    void fromOverridesTheStoredDirection_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QByteArray>("languages");
        // The text sent is the Latin word "text", so in this row --from wins over the text's own
        // letters as well as over the stored direction.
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
        // The time is compared besides the bytes, since writing the same content back would leave
        // the bytes equal.
        const QDateTime modified = QFileInfo(iniPath()).lastModified();
        QCOMPARE(Run({"--translate", "--from", from, "text"}), 0);
        QVERIFY(m_service->requests().first().contains(languages));
        // The handle opened before the run still shows the old content if the file was replaced
        // under its name. The modification time below is asked by path and covers that case.
        ini.seek(0);
        QCOMPARE(ini.readAll(), before);
        QCOMPARE(QFileInfo(iniPath()).lastModified(), modified);
    }

    // Without --from the text's first strong letter decides, as in the window, for this call
    // only: the stored direction stays. --from and the option turned off leave it to them.
    void directionFollowsTheText_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("languages");
        const QString arabic = QStringLiteral("كتاب");
        QTest::newRow("Arabic, English stored")
            << 0 << "" << QStringList{"-t", arabic} << QByteArray("&sl=ar&tl=en");
        QTest::newRow("English, Arabic stored")
            << 1 << "" << QStringList{"-t", "book"} << QByteArray("&sl=en&tl=ar");
        // Digits are not strong letters, so 42 decides nothing and the stored direction 1 stays.
        QTest::newRow("digits keep Arabic")
            << 1 << "" << QStringList{"-t", "42"} << QByteArray("&sl=ar&tl=en");
        // The digit, the dot and the blank are passed over; the first strong letter is the Arabic
        // one, and the Latin word after it no longer counts.
        QTest::newRow("mixed, Arabic first")
            << 0 << "" << QStringList{"-t", "1. " + arabic + " book"} << QByteArray("&sl=ar&tl=en");
        QTest::newRow("--from en over Arabic")
            << 0 << "" << QStringList{"-t", "--from", "en", arabic} << QByteArray("&sl=en&tl=ar");
        QTest::newRow("--from ar over English")
            << 0 << "" << QStringList{"-t", "--from", "ar", "book"} << QByteArray("&sl=ar&tl=en");
        // The same Arabic text as in the first row now follows the stored 0, so it is sent as
        // English.
        QTest::newRow("option off") << 0 << "DirectionFromText=0" << QStringList{"-t", arabic}
                                    << QByteArray("&sl=en&tl=ar");
    }
    void directionFollowsTheText() {
        QFETCH(int, stored);
        QFETCH(QString, option);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, languages);
        // The option lands in the General section below the direction; when it is empty, a blank
        // line is left in its place. The text is kept in a variable because the last check
        // compares the file with it.
        const QByteArray settings =
            QStringLiteral("[General]\nDirection=%1\n%2\n[Service]\nWebAddress=http://translate.google.com\n"
                           "[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%3\n")
                .arg(stored)
                .arg(option)
                .arg(m_service->port())
                .toUtf8();
        QVERIFY(WriteFile(iniPath(), settings));
        QCOMPARE(Run(arguments), 0);
        QVERIFY2(m_service->requests().first().contains(languages),
                 m_service->requests().first().constData());
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), settings);
    }

    void exitStatuses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        const QByteArray notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        // A status such as 404 is reported under the parse failure's first line; the second line
        // says what came back and through which proxy.
        QTest::newRow("service failure")
            << QStringList{"-t", "hi"} << QByteArray() << notFound << 1
            << QByteArray("ERROR: Failed to parse translation results.\nThe answer "
                          "through the proxy 127.0.0.1:%1 was \"HTTP/1.1 404 Not "
                          "Found\".\n");
        // "close" is a mark for the test body and not an answer: the service then drops the
        // connection without sending a byte.
        QTest::newRow("closed") << QStringList{"-t", "hi"} << QByteArray() << QByteArray("close") << 1
                                << QByteArray(
                                       "Internet Connection Closed.\nThe proxy 127.0.0.1:%1 closed the "
                                       "connection without an answer.\n");
        QTest::newRow("unknown option") << QStringList{"-t", "--colour", "hi"} << QByteArray() << QByteArray()
                                        << 2 << QByteArray("zarnovel: Unknown option 'colour'.");
        // Without a text argument the program reads standard input, which Run closes at once, so
        // the text is empty.
        QTest::newRow("no text") << QStringList{"-t"} << QByteArray() << QByteArray() << 2
                                 << QByteArray("zarnovel: no text to translate.\n");
        // The two arguments are joined to blanks, a tab and a line break, which trimming reduces
        // to nothing, so this ends like no text at all.
        QTest::newRow("blank text") << QStringList{"-t", " \t", "\r\n"} << QByteArray() << QByteArray() << 2
                                    << QByteArray("zarnovel: no text to translate.\n");
        // The byte C3 opens a two-byte sequence, but the bracket after it is not a continuation
        // byte, so the input cannot be decoded.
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
        // arg is used only on messages that hold a %1, since Qt logs a warning when there is no
        // place to fill.
        const QByteArray expected =
            message.contains("%1") ? QString::fromUtf8(message).arg(m_service->port()).toUtf8() : message;
        // A failed translation's message is compared as a whole. For bad usage it is enough that
        // the message occurs, so further text around it does not fail the row.
        QVERIFY2(status == 1 ? m_err == expected : m_err.contains(expected), m_err.constData());
        QCOMPARE(m_service->requests().size(), answer.isEmpty() ? 0 : 1);
    }

    // The services go through the stored proxy, the stand-in, which answers them in turn.
    void services_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QList<QByteArray>>("requestStarts");
        const QByteArray refusal = "HTTP/1.1 429 Too Many Requests\r\nContent-Length: 0\r\n\r\n";
        // These hosts need not exist: the program sends its plain http requests to the proxy, so
        // the names are seen only in the request line and are not looked up.
        const QString addresses =
            "LibreTranslateAddress=http://lt.example\nLingvaAddress=http://lingva.example\n";
        // Here the text is part of the path, where a blank has to be %20; the + of FormEncode
        // belongs to form fields.
        const QByteArray lingvaGet = "GET http://lingva.example/api/v1/en/ar/Hello%20world HTTP/1.1\r\n";
        const QByteArray web = "GET http://translate.google.com/translate_a/t?";
        QTest::newRow("--service alone, not the stored order")
            << "Order=web\n" + addresses << QStringList{"-t", "--service", "lingva", "Hello world"}
            << QList<QByteArray>{LingvaStandIn::Answer(200, R"({"translation":"مرحبا"})")} << 0
            << QString::fromUtf8("مرحبا\n").toUtf8() << QByteArray() << QList<QByteArray>{lingvaGet};
        // Also shows the form with = and a name in mixed case. The 429 ends the run with status 1
        // after one request, although the stored order names the web service.
        QTest::newRow("--service alone: no next one")
            << "Order=web\n" + addresses << QStringList{"-t", "--service=LibreTranslate", "Hello world"}
            << QList<QByteArray>{LibreTranslateStandIn::Answer(429, R"({"error":"Slow down"})")} << 1
            << QByteArray() << QByteArray("ERROR: Failed to parse translation results.\nSlow down\n")
            << QList<QByteArray>{"POST http://lt.example/translate HTTP/1.1\r\n"};
        // The first service's 429 moves the text on to the second one. Standard output holds the
        // translation alone; which service gave it is said on standard error, so piped output
        // stays usable.
        QTest::newRow("stored order, the next one after a 429")
            << "Order=libretranslate,web\n" + addresses << QStringList{"-t", "Hello world"}
            << QList<QByteArray>{LibreTranslateStandIn::Answer(429, R"({"error":"Slow down"})"),
                                 StandInService::translationAnswer("OK")}
            << 0 << QByteArray("OK\n") << QByteArray("zarnovel: translated by Web service.\n")
            << QList<QByteArray>{"POST http://lt.example/translate HTTP/1.1\r\n", web};
        // An unknown name is found before any exchange, so this row queues no answer and expects
        // no request.
        QTest::newRow("unknown service")
            << addresses << QStringList{"-t", "--service", "bing", "Hello"} << QList<QByteArray>{} << 2
            << QByteArray() << QByteArray("zarnovel: --service takes web, libretranslate or lingva.\n")
            << QList<QByteArray>{};
        QTest::newRow("--service without --translate")
            << addresses << QStringList{"--service", "lingva", "Hello"} << QList<QByteArray>{} << 2
            << QByteArray() << QByteArray("zarnovel: --service needs --translate (see zarnovel --help).\n")
            << QList<QByteArray>{};
    }
    void services() {
        QFETCH(QString, section);
        QFETCH(QStringList, arguments);
        QFETCH(QList<QByteArray>, answers);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(QList<QByteArray>, requestStarts);
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The row's lines go into the Service section between the web address and the next
        // heading, so they have to end with a line break of their own, as addresses does.
        ini.write(
            QStringLiteral("[Service]\nWebAddress=http://translate.google.com\n%1[Connection]\nNoProxy=0\n"
                           "Address=127.0.0.1\nPort=%2\n")
                .arg(section)
                .arg(m_service->port())
                .toUtf8());
        // Closed explicitly so that buffered bytes are on disk before the program reads the file;
        // ini itself lives until the end of the test.
        ini.close();
        // The order counts: the first answer goes to the first request, as the row with a 429
        // followed by a translation needs.
        for (const QByteArray& answer : answers)
            m_service->enqueueRaw(answer);
        QCOMPARE(Run(arguments), status);
        QCOMPARE(m_out, out);
        QCOMPARE(m_err, err);
        const QList<QByteArray> requests = m_service->requests();
        // The counts are compared first, because the loop uses one index for both lists.
        QCOMPARE(requests.size(), requestStarts.size());
        for (qsizetype i = 0; i < requests.size(); ++i)
            QVERIFY2(requests.at(i).startsWith(requestStarts.at(i)), requests.at(i).constData());
    }

    // Runs a shell command line with the program as $0; gives its exit status, or -1.
    int RunShell(const QString& command) {
        QProcess shell;
        shell.setProcessEnvironment(NoDisplay());
        // sh takes the first argument after the command as $0, so the program's path needs no
        // quoting inside the command text itself.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, program()});
        if (!shell.waitForFinished(60000)) {
            shell.kill();
            shell.waitForFinished();
            return -1;
        }
        m_out = shell.readAllStandardOutput();
        m_err = shell.readAllStandardError();
        // A pipeline ends with the status of its last command, which in these tests is the program
        // and not head, tr or yes.
        return shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    }

    // An argument's bytes go through a shell, since QProcess would encode a text argument.
    void argumentNotUtf8() {
        // printf turns the octal 351 into the byte E9, which is é in Latin-1 but no complete UTF-8
        // sequence at the end of a text.
        QCOMPARE(RunShell(QStringLiteral("exec \"$0\" -t \"$(printf 'caf\\351')\"")), 2);
        QVERIFY(m_err.contains("not valid UTF-8"));
        // A short wait for a request that must not come; it would also see one that is still on
        // its way when the program has ended.
        QVERIFY(!m_service->waitForRequests(1, 10));
    }

    // Input up to 64 MiB is read whole (blanks only: nothing to send); beyond it reading stops at
    // the limit, also for a pipe that never ends.
    void inputOver64MiBIsRefused_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("message");
        // 67108864 is 64 times 1024 times 1024, so this input is exactly as long as allowed. tr
        // makes blanks of the zero bytes, and the complaint about missing text shows that they
        // were read and trimmed.
        QTest::newRow("64 MiB of blanks") << "head -c 67108864 /dev/zero | tr '\\0' ' ' | \"$0\" -t"
                                          << QByteArray("zarnovel: no text to translate.\n");
        // These are blanks too, yet the message is another one: the length is judged before the
        // text is trimmed.
        QTest::newRow("one byte more")
            << "head -c 67108865 /dev/zero | tr '\\0' ' ' | \"$0\" -t"
            << QByteArray("zarnovel: standard input holds more than 64 MiB; nothing "
                          "was sent.\n");
        // yes writes until its reader is gone. The command can end only because the program stops
        // reading at the limit and exits; otherwise RunShell would give up after its 60 seconds.
        QTest::newRow("an endless pipe") << "yes | \"$0\" -t"
                                         << QByteArray("zarnovel: standard input holds more than 64 MiB; "
                                                       "nothing was sent.\n");
    }
    void inputOver64MiBIsRefused() {
        QFETCH(QString, command);
        QFETCH(QByteArray, message);
        QCOMPARE(RunShell(command), 2);
        QCOMPARE(m_err, message);
        QVERIFY(!m_service->waitForRequests(1, 10));
    }

    // A translation that cannot be written (a full disk) is a failure, said on standard error.
    void outputThatCannotBeWrittenFails_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("requests");
        // The translation has already been fetched when writing fails, hence one request, while
        // help and version send none.
        QTest::newRow("translation") << QStringList{"-t", "hello"} << 1;
        QTest::newRow("help") << QStringList{"--help"} << 0;
        QTest::newRow("version") << QStringList{"--version"} << 0;
    }
    void outputThatCannotBeWrittenFails() {
        QFETCH(QStringList, arguments);
        QFETCH(int, requests);
        // Linux answers any write to /dev/full with the error of a full disk, so the case needs no
        // real one.
        QCOMPARE(Run(arguments, QByteArray(), QStringLiteral("/dev/full")), 1);
        QCOMPARE(m_err, QByteArray("zarnovel: cannot write to standard output: No space left on device.\n"));
        QCOMPARE(m_service->requests().size(), requests);
    }

    void unreadableSettings_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QByteArray>("message");
        // The empty port is a mark for the test body, which then puts a folder where the file was.
        QTest::newRow("a folder in the file's place") << "" << QByteArray("cannot read the settings file");
        QTest::newRow("a port that is no number")
            << "eighty" << QByteArray("'eighty' is not a valid integer value");
        // 83616 less 65536 is 18080, so a value cut to 16 bits would pass for a usable port; the
        // range has to be checked before the number is narrowed.
        QTest::newRow("a port beyond 65535, 18080 in 16 bits")
            << "83616" << QByteArray("'83616' is not a port number from 1 to 65535");
        QTest::newRow("port 0") << "0" << QByteArray("'0' is not a port number from 1 to 65535");
    }
    void unreadableSettings() {
        QFETCH(QString, port);
        QFETCH(QByteArray, message);
        if (port.isEmpty()) {
            // The file has to go first, since a folder cannot be made under a name that is taken.
            QVERIFY(QFile::remove(iniPath()));
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Zarnovel.ini")));
        } else {
            WriteSettings(0, port);
        }
        // Settings that cannot be read have a status of their own, and nothing is sent with
        // defaults in their place.
        QCOMPARE(Run({"-t", "hi"}), 3);
        QVERIFY2(m_err.contains(message), m_err.constData());
        QVERIFY(!m_service->waitForRequests(1, 50));
    }

    void helpAndVersion() {
        QCOMPARE(Run({"--help"}), 0);
        QVERIFY2(m_out.contains("--translate") && m_out.contains("--from <language>"), m_out.constData());
        QCOMPARE(Run({"--version"}), 0);
        // The version is written out here and again in the rows of combinedShortOptions,
        // optionsChooseAsTheCommandLineReadsThem and withoutTheModule; a new version number has to
        // change them together.
        QCOMPARE(m_out, QByteArray("zarnovel 2.3.0\n"));
    }

    // Short options combine behind one dash, as for any program.
    void combinedShortOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("output");
        // Help wins over the translation in either order of the letters. With -t alone the same
        // call would end with status 2, as no text is given.
        QTest::newRow("-th") << QStringList{"-th"} << QByteArray("--from <language>");
        QTest::newRow("-ht") << QStringList{"-ht"} << QByteArray("--from <language>");
        QTest::newRow("-tv") << QStringList{"-tv"} << QByteArray("zarnovel 2.3.0\n");
    }
    void combinedShortOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, output);
        QCOMPARE(Run(arguments), 0);
        QVERIFY2(m_out.contains(output), m_out.constData());
        QCOMPARE(m_err, QByteArray());
    }

    // The help names the settings file this copy uses: beside it for a portable copy, the user's
    // own otherwise.
    void helpNamesTheSettingsFile_data() {
        QTest::addColumn<bool>("portable");
        QTest::newRow("portable copy") << true;
        QTest::newRow("no settings file beside the program") << false;
    }
    void helpNamesTheSettingsFile() {
        QFETCH(bool, portable);
        // Without the file beside it the copy is no longer portable, and the program has to name
        // the one in the user's configuration folder.
        if (!portable)
            QVERIFY(QFile::remove(iniPath()));
        // A home folder of its own makes the expected path predictable and lets the last check see
        // whether anything was created in it.
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment environment = NoDisplay();
        environment.insert(QStringLiteral("HOME"), home.path());
        // When set, this variable takes precedence over .config in the home folder, and the path
        // expected below would be wrong.
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        process.setProcessEnvironment(environment);
        process.start(program(), {QStringLiteral("--help")});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        // simplified turns line breaks and runs of blanks into single blanks, so the sentences are
        // found wherever the help wraps its lines.
        const QString help = QString::fromUtf8(process.readAllStandardOutput()).simplified();
        const QString file = portable ? iniPath() : home.path() + "/.config/Zarnovel/Zarnovel.ini";
        QVERIFY2(help.contains("Settings file: " + file), qPrintable(help));
        QVERIFY2(help.contains("A program folder that holds a Zarnovel.ini is a portable copy"),
                 qPrintable(help));
        // Asking for help must not create the settings folder, not even when its path is printed.
        QVERIFY(!QFileInfo::exists(home.path() + "/.config"));
    }

    // The program chosen reads the options as the command line's own parser does: any of its
    // names after one dash or two, short ones combined, "--" ending the options; no abbreviation,
    // and no option the command line does not have (-? is help on Windows alone). Without a
    // display the window's choice is told as such.
    void optionsChooseAsTheCommandLineReadsThem_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("error");
        const QByteArray noDisplay("zarnovel: there is no display");
        const QByteArray help("--from <language>");
        QTest::newRow("--h") << QStringList{"--h"} << 0 << help << QByteArray();
        QTest::newRow("--v") << QStringList{"--v"} << 0 << QByteArray("zarnovel 2.3.0\n") << QByteArray();
        // One letter after two dashes is still the short option's name, so this is -t with an
        // empty standard input.
        QTest::newRow("--t") << QStringList{"--t"} << 2 << QByteArray()
                             << QByteArray("zarnovel: no text to translate.\n");
        // After a single dash each letter is an option: h is known, while e, l and p are not, so
        // the call is bad usage and shows no help.
        QTest::newRow("-help is -h and unknown ones")
            << QStringList{"-help"} << 2 << QByteArray() << QByteArray("zarnovel: Unknown options: e, l, p.");
        QTest::newRow("--help=x") << QStringList{"--help=x"} << 2 << QByteArray()
                                  << QByteArray("zarnovel: Unexpected value after '--help'.");
        // What follows the double dash is text, so no command-line option is left and the window
        // is chosen; without a display that ends with status 1.
        QTest::newRow("-- --help is a text") << QStringList{"--", "--help"} << 1 << QByteArray() << noDisplay;
        QTest::newRow("-t after --") << QStringList{"notes.txt", "--", "-t", "hi"} << 1 << QByteArray()
                                     << noDisplay;
        QTest::newRow("-? is no option here") << QStringList{"-?"} << 1 << QByteArray() << noDisplay;
        // --tr is not completed to --translate. The command-line mode is not chosen, and the call
        // goes to the window.
        QTest::newRow("no abbreviation") << QStringList{"--tr", "hi"} << 1 << QByteArray() << noDisplay;
        QTest::newRow("---help") << QStringList{"---help"} << 1 << QByteArray() << noDisplay;
        QTest::newRow("--selection is the window's")
            << QStringList{"--selection"} << 1 << QByteArray() << noDisplay;
    }
    void optionsChooseAsTheCommandLineReadsThem() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, error);
        QCOMPARE(Run(arguments), status);
        // An empty expectation is a check too: that stream has to stay empty, so help never comes
        // with an error message, nor an error with output.
        QVERIFY2(output.isEmpty() ? m_out.isEmpty() : m_out.contains(output), m_out.constData());
        QVERIFY2(error.isEmpty() ? m_err.isEmpty() : m_err.startsWith(error), m_err.constData());
    }

    // Without /proc/self/exe (an empty /proc in a mount namespace of its own, as in a chroot) the
    // program finds its folder as the shell found it, through the absolute folders of PATH, and
    // otherwise refuses: the current folder's programs, which would leave a mark, never run. Beside
    // the program here stands a command line that says it ran, since the real one needs /proc
    // when built under the sanitizers.
    void withoutProcNoProgramOfTheCurrentFolderRuns_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("error");
        // The shell replaces $BIN by the folder of the copied program. In the rows below, exec -a
        // starts that file under the bare name zarnovel, so the program has to search PATH itself;
        // an empty entry there means the current folder, just as a dot does.
        QTest::newRow("found through PATH") << "$BIN:/usr/bin:/bin"
                                            << "exec zarnovel --version" << 0 << QByteArray();
        // Started by a bare name that relative folders of PATH hold before its own.
        QTest::newRow("relative folders of PATH passed over")
            << ":.:here:$BIN:/usr/bin:/bin"
            << "exec -a zarnovel \"$BIN/zarnovel\" --version" << 0 << QByteArray();
        QTest::newRow("not in PATH") << "/usr/bin:/bin"
                                     << "exec -a zarnovel \"$BIN/zarnovel\" --version" << 127
                                     << QByteArray(
                                            "zarnovel: cannot start zarnovel-cli: this program's folder "
                                            "is unknown");
    }
    void withoutProcNoProgramOfTheCurrentFolderRuns() {
        QFETCH(QString, path);
        QFETCH(QString, command);
        QFETCH(int, status);
        QFETCH(QByteArray, error);
        QTemporaryDir bin;
        // Only the starting program is real here; the command line beside it is the script written
        // below.
        QVERIFY(CopyPrograms(QStringLiteral(ZN_PROGRAM), bin.path(), {"zarnovel"}));
        QTemporaryDir here;
        const QString marker = here.filePath(QStringLiteral("ran"));
        const auto script = [](const QString& file, const QByteArray& text) {
            return WriteFile(file, "#!/bin/sh\n" + text + "\n") &&
                   QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        // The script repeats its arguments, so a correct run prints "beside --version", which
        // shows both that it was chosen and that the option was passed on.
        QVERIFY(script(bin.filePath(QStringLiteral("zarnovel-cli")), "echo \"beside $*\""));
        QVERIFY(QDir(here.path()).mkpath(QStringLiteral("here")));
        // Decoys in the working folder and in its subfolder here, under the names that a wrong
        // search would find. A decoy that runs adds its own name to the marker file, which the
        // failure message then shows.
        for (const char* name :
             {"zarnovel", "zarnovel-cli", "zarnovel-window", "here/zarnovel", "here/zarnovel-cli"})
            QVERIFY(
                script(here.filePath(QLatin1String(name)), "echo \"$0\" >> " + QFile::encodeName(marker)));
        QProcess shell;
        QProcessEnvironment environment = NoDisplay();
        environment.insert(QStringLiteral("BIN"), bin.path());
        shell.setProcessEnvironment(environment);
        shell.setWorkingDirectory(here.path());
        // Hiding /proc takes a mount namespace, so the test needs the right to create one. Private
        // propagation keeps the empty /proc from reaching the rest of the system. PATH is changed
        // only after the mount, as the mount command is itself found through the old one.
        shell.start(QStringLiteral("unshare"),
                    {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                     QStringLiteral("bash"), QStringLiteral("-c"),
                     QStringLiteral("mount -t tmpfs none /proc && PATH=\"%1\" && %2").arg(path, command)});
        QVERIFY(shell.waitForFinished(30000));
        m_out = shell.readAllStandardOutput();
        m_err = shell.readAllStandardError();
        QVERIFY2(!QFile::exists(marker), ReadFile(marker).constData());
        QCOMPARE(m_out, status == 0 ? QByteArray("beside --version\n") : QByteArray());
        // A build under the sanitizers cannot look for leaks without /proc: its runtime says so in
        // lines of its own, and the program ends with 1.
        const bool leakCheckFailed = m_err.contains("LeakSanitizer has encountered a fatal error");
        // The sanitizer's lines begin with ==, so they are dropped before the program's own words
        // are compared.
        QByteArrayList told = m_err.split('\n');
        told.removeIf([](const QByteArray& line) { return line.startsWith("=="); });
        const QByteArray said = told.join('\n');
        QVERIFY2(error.isEmpty() ? said.isEmpty() : said.startsWith(error), m_err.constData());
        // The leak check's failure replaces the program's status with 1; in other builds the row's
        // own status has to come back.
        QVERIFY2(shell.exitCode() == (leakCheckFailed ? 1 : status), m_err.constData());
    }

    // Without options the window program beside it replaces the command (on the offscreen
    // platform here).
    void noOptionStartsTheWindow() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Started from the full environment and not from NoDisplay; the offscreen platform lets
        // the window program run on a machine without a screen.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(program(), {QStringLiteral("hello")});
        QVERIFY(process.waitForStarted(10000));
        // Replacing a program keeps its process number, so this link first names zarnovel and then
        // zarnovel-window. The check below therefore asks repeatedly until it changes.
        const QString exe = QStringLiteral("/proc/%1/exe").arg(process.processId());
        QTRY_COMPARE(QFileInfo(exe).symLinkTarget(), m_dir->filePath(QStringLiteral("zarnovel-window")));
        // Half a second without an end shows that the window program stays up and did not merely
        // start and abort.
        QVERIFY(!process.waitForFinished(500));
        process.kill();
        process.waitForFinished();
        // The word on the command line is no request to translate: nothing is sent without the
        // option.
        QVERIFY(!m_service->waitForRequests(1, 10));
    }

    // Without a display and without the command-line mode, the command says so in one line and
    // how to translate instead, rather than the window program aborting.
    void noDisplayIsTold_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no arguments") << QStringList{};
        QTest::newRow("a file name") << QStringList{"notes.txt"};
    }
    void noDisplayIsTold() {
        QFETCH(QStringList, arguments);
        QCOMPARE(Run(arguments), 1);
        // The single line break rules out a second message, such as Qt's own about a missing
        // platform plugin.
        QVERIFY2(m_err.startsWith("zarnovel: there is no display") && m_err.count('\n') == 1,
                 m_err.constData());
        QVERIFY2(m_err.contains("zarnovel --translate TEXT"), m_err.constData());
        QCOMPARE(m_out, QByteArray());
    }

    // While the command line translates (the service stalls here) it has loaded Qt Core and no
    // library of the windows: no plugin brought one in at run time.
    void translatingLoadsNoGuiLibrary() {
        // The stalled answer holds the program in the middle of its work, so that there is a
        // living process whose libraries can be read.
        m_service->enqueueStall();
        QProcess process;
        process.setProcessEnvironment(NoDisplay());
        process.start(program(), {QStringLiteral("-t"), QStringLiteral("hello")});
        QVERIFY(process.waitForStarted(10000));
        // Once the request has arrived, whatever was needed to read the settings and to send has
        // been loaded; reading the list earlier could miss a late library.
        QVERIFY(m_service->waitForRequests(1, 10000));
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray libraries = maps.readAll();
        // Ended before the checks, since the answer it waits for does not come.
        process.kill();
        process.waitForFinished();
        // Looking for a library that has to be there guards the loop below: an empty list would
        // pass it without showing anything.
        QVERIFY(libraries.contains("libQt6Core"));
        for (const char* library : {"libQt6Gui", "libQt6Widgets", "libxcb", "libGL", "libwayland"})
            QVERIFY2(!libraries.contains(library), library);
    }

    // The command line is built from the Qt Core part alone: no widget library, not even through
    // another library. The program that hands over names the C library alone (a sanitizer's
    // runtime besides in such a build), so that the window's start pays for no second Qt, and the
    // command line not even for libdbus, which only asking a running window needs.
    void programsNeedNoMoreLibraries_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("directOnly");
        QTest::addColumn<QByteArrayList>("needed");
        QTest::addColumn<QByteArrayList>("notNeeded");
        QTest::newRow("zarnovel-cli") << "zarnovel-cli" << false << QByteArrayList{"libQt6Core"}
                                      << QByteArrayList{"libQt6Gui", "libQt6Widgets"};
        // readelf prints a needed library in brackets, as in [libc.so.6]; the opening bracket ties
        // the match to the start of the name.
        QTest::newRow("zarnovel") << "zarnovel" << true << QByteArrayList{"[libc.so"}
                                  << QByteArrayList{"libQt6", "libstdc++", "libgcc_s", "libdbus"};
    }
    void programsNeedNoMoreLibraries() {
        QFETCH(QString, name);
        QFETCH(bool, directOnly);
        QFETCH(QByteArrayList, needed);
        QFETCH(QByteArrayList, notNeeded);
        QProcess lister;
        // readelf -d lists what the file itself names, while ldd also follows the libraries of
        // those libraries. The first suits the claim about zarnovel, the second the claim that no
        // widget library comes in indirectly.
        if (directOnly)
            lister.start(QStringLiteral("readelf"), {QStringLiteral("-d"), m_dir->filePath(name)});
        else
            lister.start(QStringLiteral("ldd"), {m_dir->filePath(name)});
        QVERIFY(lister.waitForFinished(10000));
        const QByteArray libraries = lister.readAllStandardOutput();
        // These checks also fail when the tool printed nothing, in which case the ones for
        // unwanted libraries would pass by themselves.
        for (const QByteArray& library : needed)
            QVERIFY2(libraries.contains(library), libraries.constData());
        for (const QByteArray& library : notNeeded)
            QVERIFY2(!libraries.contains(library), libraries.constData());
    }

    // --help, --version and bad usage need Qt Core alone: TLS, SQLite and libsodium are in the
    // command line's modules, which only --translate and --define load; SQLite only --history
    // (tests/cli/test_cli_history.cpp), Qt Network only an answer that sets a cookie.
    void helpAndVersionMapQtCoreAlone_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArrayList>("loaded");
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArrayList{};
        QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArrayList{};
        QTest::newRow("bad usage") << QStringList{"--from", "en"} << 2 << QByteArrayList{};
        // The libraries that this row does not list, among them Qt Network, SQLite and
        // clihistory.so, have to stay out during a translation too.
        QTest::newRow("--translate loads TLS")
            << QStringList{"-t", "hi"} << 0
            << QByteArrayList{"libssl", "libcrypto", "libsodium", "clicommands.so"};
    }
    void helpAndVersionMapQtCoreAlone() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArrayList, loaded);
        m_service->enqueueTranslation(QStringLiteral("x"));
        QProcess process;
        QProcessEnvironment environment = NoDisplay();
        // With this variable glibc's loader reports its work on libraries on standard error, so
        // the list also covers modules that are loaded while the program runs.
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        process.setProcessEnvironment(environment);
        // zarnovel-cli is started directly and not through zarnovel, so the loader's report is
        // about this one program.
        process.start(m_dir->filePath(QStringLiteral("zarnovel-cli")), arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), status);
        const QByteArray libraries = InitialisedLibraries(process.readAllStandardError());
        QVERIFY2(libraries.contains("libQt6Core"), libraries.constData());
        // The comparison works both ways: a library that the row lists must be loaded, and one
        // that it leaves out must not be.
        for (const char* library : {"libQt6Network", "libQt6Sql", "libssl", "libcrypto", "libsodium",
                                    "libsqlite3", "clicommands.so", "clihistory.so"})
            QVERIFY2(libraries.contains(library) == loaded.contains(library), library);
    }

    // The module that translates and looks up, missing or damaged, is told in one line with its
    // package and status 127, before anything is sent; the rest of the command line still works.
    // A portable copy carries it in lib/zarnovel beside the programs.
    void withoutTheModule_data() {
        // Empty leaves the module out, "copied" puts the real one in place, and other bytes become
        // the content of the module file.
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("error");
        // The file's path is known only in the test body. The rows therefore fill %2 and put the
        // text %1 back in place of %1, and the later arg(file) sets the path there.
        const QString missing = "zarnovel: %2 is not installed: %1 is missing (Debian package zarnovel).\n";
        const QString damaged = "zarnovel: the translation cannot start: %1 is damaged or of another version "
                                "(reinstall the Debian package zarnovel).\n";
        QTest::newRow("portable copy with its module")
            << QByteArray("copied") << QStringList{"-t", "hi"} << 0 << QByteArray("x\n") << QString();
        QTest::newRow("--translate") << QByteArray() << QStringList{"-t", "hi"} << 127 << QByteArray()
                                     << missing.arg("%1", "the translation");
        QTest::newRow("--translate from standard input")
            << QByteArray() << QStringList{"--translate"} << 127 << QByteArray()
            << missing.arg("%1", "the translation");
        QTest::newRow("--define") << QByteArray() << QStringList{"--define", "house"} << 127 << QByteArray()
                                  << missing.arg("%1", "the dictionary lookup");
        QTest::newRow("--version") << QByteArray() << QStringList{"--version"} << 0
                                   << QByteArray("zarnovel 2.3.0\n") << QString();
        QTest::newRow("--help") << QByteArray() << QStringList{"--help"} << 0 << QByteArray("--translate")
                                << QString();
        QTest::newRow("bad usage") << QByteArray() << QStringList{"--service", "web"} << 2 << QByteArray()
                                   << "zarnovel: --service needs --translate (see zarnovel --help).\n";
        // The file exists but is no library, so the message has to speak of damage and not of a
        // missing file.
        QTest::newRow("damaged module")
            << QByteArray("not a module") << QStringList{"-t", "hi"} << 127 << QByteArray() << damaged;
    }
    void withoutTheModule() {
        QFETCH(QByteArray, module);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, output);
        QFETCH(QString, error);
        // Queued in the failing rows as well: if the program did send something there, it would be
        // answered and counted below.
        m_service->enqueueTranslation(QStringLiteral("x"));
        const QString folder = m_dir->filePath(QStringLiteral("lib/zarnovel"));
        const QString file = folder + QStringLiteral("/clicommands.so");
        QVERIFY(QDir().mkpath(folder));
        if (module == "copied")
            QVERIFY(
                QFile::copy(QDir(qEnvironmentVariable("ZN_MODULE_DIR")).filePath("clicommands.so"), file));
        else if (!module.isEmpty())
            QVERIFY(WriteFile(file, module));
        QProcess process;
        QProcessEnvironment environment = NoDisplay();
        // The test uses this variable to find the built module, but the program must not see it,
        // or it could load the module from there and the missing one would go unnoticed.
        environment.remove(QStringLiteral("ZN_MODULE_DIR"));
        process.setProcessEnvironment(environment);
        process.start(program(), arguments);
        // The row that reads standard input needs its end, as nothing is ever written to it.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), status);
        m_out = process.readAllStandardOutput();
        QVERIFY2(output.isEmpty() ? m_out.isEmpty() : m_out.contains(output), m_out.constData());
        // An error text without a %1, such as the one for bad usage, comes through arg unchanged;
        // Qt merely logs a warning.
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), error.arg(file));
        QCOMPARE(m_service->requests().size(), module == "copied" ? 1 : 0);
    }

    // A copy that lacks one of the programs says which, and the other mode still works.
    void withoutOneOfThePrograms_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("working");
        // An empty list of arguments stands for the window, which is the mode that fails here; in
        // the other row it is the one that still works.
        QTest::newRow("zarnovel-window") << "zarnovel-window" << QStringList{} << QStringList{"-t", "hi"};
        QTest::newRow("zarnovel-cli") << "zarnovel-cli" << QStringList{"-t", "hi"} << QStringList{};
    }
    void withoutOneOfThePrograms() {
        QFETCH(QString, missing);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, working);
        QVERIFY(QFile::remove(m_dir->filePath(missing)));
        QProcess process;
        QProcessEnvironment environment = NoDisplay();
        // The offscreen platform counts as a display, so the run gets as far as starting the
        // missing window program and does not end with the no-display message.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(program(), failing);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 127);
        m_err = process.readAllStandardError();
        // The full path in the message shows that the program was looked for beside this copy and
        // not through PATH.
        QVERIFY2(m_err.startsWith("zarnovel: cannot start " + m_dir->filePath(missing).toUtf8() +
                                  ": No such file"),
                 m_err.constData());
        // The window does not end by itself, so it is recognised by its executable and then
        // killed, while the translation can simply be run to its end.
        if (working.isEmpty()) {
            process.start(program(), working);
            QVERIFY(process.waitForStarted(10000));
            const QString exe = QStringLiteral("/proc/%1/exe").arg(process.processId());
            QTRY_COMPARE(QFileInfo(exe).symLinkTarget(), m_dir->filePath(QStringLiteral("zarnovel-window")));
            process.kill();
            process.waitForFinished();
        } else {
            QCOMPARE(Run(working), 0);
        }
    }
};

// This main creates a QCoreApplication only, so the tests themselves can run where there is no
// display.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
