#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "support/FifoWriter.h"
#include "support/StandInService.h"
#include "support/TestCertificates.h"
#include "support/Tinyproxy.h"
#include "translation/ServiceRequest.h"

#include <QClipboard>
#include <QPaintEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char ThreadLimitArgument[] = "--as-nobody-without-new-threads";
constexpr uid_t NobodyId = 65534;
} // namespace

// The translate command end to end: the real window reaches the stand-in service through the
// proxy of its settings file, as a user behind a proxy would.
// Records, for each paint of a pane, the text it showed and the requests the stand-in had.
class PaintRecorder : public QObject {
public:
    using Record = std::pair<QString, qsizetype>;
    PaintRecorder(RichTextPane* pane, const StandInService* service) : m_pane(pane), m_service(service) {
        pane->viewport()->installEventFilter(this);
    }
    QList<Record> records;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            records.append({m_pane->GetBodyText(), m_service->requests().size()});
        return false;
    }

private:
    RichTextPane* m_pane;
    const StandInService* m_service;
};

class TestTranslate : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<TfrmMain> m_form;
    RichTextPane* m_source = nullptr;
    RichTextPane* m_result = nullptr;

    void Start(int direction, bool autoCopy) {
        StartWith(QStringLiteral("[General]\nDirection=%1\nAutoCopy=%2\n[Service]\n"
                                 "WebAddress=http://translate.google.com\n[Connection]\nNoProxy=0\n"
                                 "Address=127.0.0.1\nPort=%3\n")
                      .arg(direction)
                      .arg(autoCopy ? 1 : 0)
                      .arg(m_service->port()));
    }

    void StartWith(const QString& settings) {
        const QString ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
        QVERIFY(WriteFile(ini, settings.toUtf8()));
        m_form = ShowMainWindow(ini);
        QApplication::setActiveWindow(m_form.get());
        m_source = Find<RichTextPane>(m_form.get(), "E1");
        m_result = Find<RichTextPane>(m_form.get(), "e2");
    }

    QPushButton* TranslateButton() const { return Find<QPushButton>(m_form.get(), "btnTranslate"); }

    // Starts the translation; it runs off the GUI thread.
    void Start(const QString& source) {
        m_source->SetBodyText(source);
        QTest::mouseClick(TranslateButton(), Qt::LeftButton);
    }

    // Translates and waits for the outcome to be shown.
    void Translate(const QString& source) {
        Start(source);
        QTRY_VERIFY(!m_form->IsTranslating());
    }

    void StartStalled(const QString& source) {
        Start(0, false);
        m_service->enqueueStall();
        Start(source);
        QVERIFY(m_service->waitForRequests(1, 5000));
        QVERIFY(m_form->IsTranslating());
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
    }
    void cleanup() {
        m_form.reset();
        m_service.reset();
        m_dir.reset();
    }

    void translatesInTheChosenDirection_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QByteArray>("languages");
        QTest::newRow("0: English to Arabic") << 0 << QByteArray("sl=en&tl=ar");
        QTest::newRow("1: Arabic to English") << 1 << QByteArray("sl=ar&tl=en");
        QTest::newRow("2: Arabic to English") << 2 << QByteArray("sl=ar&tl=en");
    }
    void translatesInTheChosenDirection() {
        QFETCH(int, direction);
        QFETCH(QByteArray, languages);
        // The stored direction alone decides, as it does with the choice from the text turned off.
        StartWith(QStringLiteral("[General]\nDirection=%1\nDirectionFromText=0\n[Service]\n"
                                 "WebAddress=http://translate.google.com\n[Connection]\nNoProxy=0\n"
                                 "Address=127.0.0.1\nPort=%2\n")
                      .arg(direction)
                      .arg(m_service->port()));
        m_service->enqueueTranslation(QStringLiteral("مرحبا بالعالم"));
        // The wait text was drawn before the request left: each paint of the result pane
        // records the text it showed and how many requests the stand-in had received.
        PaintRecorder paints(m_result, m_service.get());
        Start(QStringLiteral("  hello  world \r\n\t"));
        // The GUI thread waits without painting until the request has arrived.
        QVERIFY(m_service->waitForRequests(1, 5000));
        QTRY_VERIFY(!m_form->IsTranslating());
        QCOMPARE(m_result->GetBodyText(), QStringLiteral("مرحبا بالعالم"));
        QVERIFY(!paints.records.isEmpty());
        QCOMPARE(paints.records.first(), PaintRecorder::Record("Translation, please wait ...", 0));
        QCOMPARE(m_service->requests().size(), 1);
        const QByteArray request = m_service->requests().first();
        QVERIFY2(request.contains(languages), request.constData());
        QVERIFY2(request.contains("text=" + FormEncode(QStringLiteral("hello  world")) + "&"),
                 request.constData());
    }

    void blankSourceSendsNothing_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks and line breaks") << QStringLiteral("  \r\n\t \r\n ");
        QTest::newRow("control characters") << QStringLiteral("\x01\x1f ");
    }
    void blankSourceSendsNothing() {
        QFETCH(QString, source);
        Start(0, true);
        m_result->SetBodyText(QStringLiteral("earlier result"));
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        m_source->setFocus();
        Translate(source);
        QVERIFY(!m_service->waitForRequests(1, 100));
        QCOMPARE(m_result->GetBodyText(), "earlier result");
        QCOMPARE(QApplication::focusWidget(), m_result);
        QCOMPARE(QGuiApplication::clipboard()->text(), "untouched");
    }

    // A source pane that is still loading gives "BUSY", and that word is what goes out.
    void busySourceSendsBusy() {
        Start(0, false);
        const QString fifo = m_dir->filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        QSignalSpy finished(m_source, &RichTextPane::loadFinished);
        QVERIFY(m_source->LoadFromFile(fifo));
        QTest::mouseClick(TranslateButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_form->IsTranslating());
        QCOMPARE(m_service->requests().size(), 1);
        QVERIFY2(m_service->requests().first().contains("&text=BUSY&sl="), m_service->requests().first());
        QCOMPARE(m_result->GetBodyText(), "OK");
        const int writer = OpenFifoWriter(fifo);
        QVERIFY(writer >= 0);
        ::close(writer);
        QVERIFY(finished.wait(5000));
    }

    void failuresShowTheirErrorText_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("fixedText");
        QTest::addColumn<QString>("cause");
        QTest::newRow("connection closed")
            << QByteArray() << "Internet Connection Closed."
            << "The proxy 127.0.0.1:%1 closed the connection without an answer.";
        QTest::newRow("not json") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnope")
                                  << "ERROR: Failed to parse translation results."
                                  << "The answer from the proxy 127.0.0.1:%1 holds no translation.";
        QTest::newRow("status 404")
            << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            << "ERROR: Failed to parse translation results."
            << "The answer through the proxy 127.0.0.1:%1 was \"HTTP/1.1 404 Not Found\".";
    }
    // The fixed text on the first line, the cause on the next. Automatic copy leaves the
    // clipboard and the program's own copied text as they were.
    void failuresShowTheirErrorText() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, fixedText);
        QFETCH(QString, cause);
        Start(0, true);
        if (answer.isEmpty())
            m_service->enqueueCloseAtOnce();
        else
            m_service->enqueueRaw(answer);
        m_source->SetBodyText(QStringLiteral("copied"));
        QTest::mouseClick(Find<QToolButton>(m_form.get(), "btnCopy"), Qt::LeftButton);
        Translate(QStringLiteral("hello"));
        QCOMPARE(m_result->GetBodyText(), fixedText + "\r\n" + cause.arg(m_service->port()));
        QCOMPARE(QGuiApplication::clipboard()->text(), "copied");
        QTest::mouseClick(Find<QToolButton>(m_form.get(), "btnPaste"), Qt::LeftButton);
        QCOMPARE(m_source->GetBodyText(), "copied");
    }

    void cancelStalledExchange_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("the translate button") << "button";
    }
    // While the exchange stalls the window paints, no other command starts, and the button
    // says that it cancels. The cancel closes the socket at once and leaves the source alone.
    void cancelStalledExchange() {
        QFETCH(QString, how);
        StartStalled(QStringLiteral("keep me"));
        QCOMPARE(TranslateButton()->text(), "&Cancel");
        PaintRecorder paints(m_result, m_service.get());
        m_result->viewport()->update();
        QTRY_VERIFY(!paints.records.isEmpty());
        QCOMPARE(paints.records.last().first, "Translation, please wait ...");
        QTest::mouseClick(Find<QToolButton>(m_form.get(), "btnClear"), Qt::LeftButton);
        QTest::keyClicks(m_source, QStringLiteral("typed"));
        QTest::keyClick(m_source, Qt::Key_Return);
        QCOMPARE(m_source->GetBodyText(), "keep me");
        if (how == QLatin1String("Escape"))
            QTest::keyClick(m_source, Qt::Key_Escape);
        else
            QTest::mouseClick(TranslateButton(), Qt::LeftButton);
        QVERIFY(m_service->waitForNoConnection(2000));
        QTRY_COMPARE(m_result->GetBodyText(), "Translation cancelled.");
        QVERIFY(!m_form->IsTranslating());
        QCOMPARE(TranslateButton()->text(), "&Translate");
        QCOMPARE(m_source->GetBodyText(), "keep me");
        QCOMPARE(m_service->requests().size(), 1);
        QVERIFY(m_form->isVisible());
        // The window works as before.
        Translate(QStringLiteral("again"));
        QCOMPARE(m_result->GetBodyText(), "OK");
    }

    void closeBoxCancelsAndCloses() {
        StartStalled(QStringLiteral("keep me"));
        QVERIFY(m_form->close());
        QVERIFY(!m_form->isVisible());
        QVERIFY(!m_form->IsTranslating());
        QVERIFY(m_service->waitForNoConnection(2000));
        QCOMPARE(m_result->GetBodyText(), "Translation cancelled.");
        QCOMPARE(m_source->GetBodyText(), "keep me");
        QTest::qWait(50); // the cancel's outcome arrives and changes nothing
        QCOMPARE(m_result->GetBodyText(), "Translation cancelled.");
    }

    void automaticCopyTakesTheShownText_data() {
        QTest::addColumn<bool>("autoCopy");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("on") << true << "a <b> & \"c\"";
        QTest::newRow("off") << false << "earlier";
    }
    void automaticCopyTakesTheShownText() {
        QFETCH(bool, autoCopy);
        QFETCH(QString, clipboard);
        Start(0, autoCopy);
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
        // The JSON text \\u0026lt; arrives as the nine characters \u0026lt; of the pane's text.
        m_service->enqueueTranslation(
            QStringLiteral("a \\u0026lt;b\\u0026gt; \\u0026amp; \\u0026quot;c\\u0026quot;"));
        Translate(QStringLiteral("x"));
        QCOMPARE(m_result->GetBodyText(), "a <b> & \"c\"");
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    // The default, https, through a real proxy's tunnel that asks for the stored credentials;
    // the client trusts the test's own authority through SSL_CERT_FILE.
    void translatesOverTlsThroughATunnel() {
        TestCertificates certificates;
        QVERIFY2(certificates.error().isEmpty(), qPrintable(certificates.error()));
        qputenv("SSL_CERT_FILE", certificates.authorityFile().toLocal8Bit());
        StandInService secure(certificates.certificateFile(TestCertificates::Server::Trusted),
                              certificates.keyFile());
        Tinyproxy proxy(QStringLiteral("zuser"), QStringLiteral("s3cret"), {secure.port()});
        QVERIFY2(proxy.startError().isEmpty(), qPrintable(proxy.startError()));
        StartWith(QStringLiteral("[Service]\nWebAddress=https://localhost:%1\n[Connection]\nNoProxy=0\n"
                                 "Address=127.0.0.1\nPort=%2\nUserName=zuser\nPassword=s3cret\n")
                      .arg(secure.port())
                      .arg(proxy.port()));
        secure.enqueueTranslation(QStringLiteral("مرحبا"));
        Translate(QStringLiteral("Hello"));
        qunsetenv("SSL_CERT_FILE");
        QCOMPARE(m_result->GetBodyText(), QStringLiteral("مرحبا"));
        QCOMPARE(secure.requests().size(), 1);
        QVERIFY(secure.requests().first().contains("text=Hello"));
    }

    // The replacement table itself is tested with the translation; here the window's part.
    void unescapeResult() {
        Start(0, false);
        m_result->SetBodyText(QStringLiteral("a \\u0026lt;b\\u0026gt; \\U0026AMP; x\\u003d1 find me"));
        QVERIFY(m_result->FindText(QStringLiteral("find me"), false, false));
        m_form->UnescapeResult();
        QCOMPARE(m_result->GetBodyText(), "a <b> & x=1 find me");
        // The last search ended with a miss, so nothing is remembered.
        QVERIFY(!m_result->FindNextText());
    }

    // The system refuses the worker thread for real: a copy of this program runs as nobody with
    // a process limit that allows no new thread (see ThreadLimitChild).
    void threadThatCannotStartGivesTheWindowBack() {
        QTemporaryDir home;
        QVERIFY(::chown(QFile::encodeName(home.path()).constData(), NobodyId, NobodyId) == 0);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ThreadLimitArgument)});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : ThreadLimitChild::windowIsGivenBack()"), output.constData());
    }

    void resultIsDrawnOnce() {
        Start(0, false);
        m_service->enqueueTranslation(QStringLiteral("x\\u003d1"));
        bool drawingStopped = false;
        connect(m_result, &QTextEdit::textChanged, this, [&] {
            if (m_result->GetBodyText().startsWith(QLatin1Char('x')))
                drawingStopped = !m_result->viewport()->updatesEnabled();
        });
        Translate(QStringLiteral("x=1"));
        QVERIFY(drawingStopped);
        QVERIFY(m_result->viewport()->updatesEnabled());
        QCOMPARE(m_result->GetBodyText(), "x=1");
    }
};

// Run by threadThatCannotStartGivesTheWindowBack in a process of its own, as nobody: a limit of one
// process for that user, set while the window waits for the click, makes the system refuse every
// new thread.
class ThreadLimitChild : public QObject {
    Q_OBJECT

private slots:
    void windowIsGivenBack() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ini = dir.filePath(QStringLiteral("Zarnovel.ini"));
        // Nothing listens on port 1: a translation that does start ends at once.
        QVERIFY(WriteFile(ini, "[Service]\nWebAddress=http://"
                               "translate.google.com\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=1\n"));
        const auto form = ShowMainWindow(ini);
        QApplication::setActiveWindow(form.get());
        auto* source = Find<RichTextPane>(form.get(), "E1");
        auto* result = Find<RichTextPane>(form.get(), "e2");
        auto* button = Find<QPushButton>(form.get(), "btnTranslate");
        source->SetBodyText(QStringLiteral("hello"));

        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NPROC, &saved), 0);
        rlimit none = saved;
        none.rlim_cur = 1;
        QCOMPARE(::setrlimit(RLIMIT_NPROC, &none), 0);
        QStringList box;
        AnswerNextBox(&box);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(::setrlimit(RLIMIT_NPROC, &saved), 0);

        QCOMPARE(button->text(), QStringLiteral("&Translate"));
        QVERIFY(!form->IsTranslating());
        QVERIFY2(result->GetBodyText().startsWith("Translation could not start.\r\n"),
                 qPrintable(result->GetBodyText()));
        QCOMPARE(box, QStringList());
        source->setFocus();
        QTest::keyClick(source, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(source, QStringLiteral(" again"));
        QCOMPARE(source->GetBodyText(), QStringLiteral("hello again"));
        // Threads can start again: so can a translation.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(form->IsTranslating());
        QTRY_VERIFY_WITH_TIMEOUT(!form->IsTranslating(), 30000);
        QVERIFY(!result->GetBodyText().startsWith("Translation could not start."));
    }
};

int main(int argc, char** argv) {
    const bool child = argc > 1 && qstrcmp(argv[1], ThreadLimitArgument) == 0;
    if (child && (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0))
        return 3;
    Application app(argc, argv);
    // Made by the user the test runs as, so that the child's window may keep its panes there.
    UserFolders folders;
    if (child) {
        ThreadLimitChild test;
        return QTest::qExec(&test, 1, argv);
    }
    TestTranslate test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_translate.moc"
