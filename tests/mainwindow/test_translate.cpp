#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "support/FifoWriter.h"
#include "support/StandInService.h"
#include "translation/ServiceRequest.h"

#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// The translate command end to end: the real window reaches the stand-in service through the
// proxy of its settings file, as a user behind a proxy would.
class TestTranslate : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<TfrmMain> m_form;
    RichTextPane* m_source = nullptr;
    RichTextPane* m_result = nullptr;

    void Start(int direction, bool autoCopy) {
        const QString ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
        WriteFile(ini, QStringLiteral("[General]\nDirection=%1\nAutoCopy=%2\n[Connection]\nNoProxy=0\n"
                                      "Address=127.0.0.1\nPort=%3\n")
                           .arg(direction)
                           .arg(autoCopy ? 1 : 0)
                           .arg(m_service->port())
                           .toUtf8());
        m_form = ShowMainWindow(ini);
        QApplication::setActiveWindow(m_form.get());
        m_source = Find<RichTextPane>(m_form.get(), "E1");
        m_result = Find<RichTextPane>(m_form.get(), "e2");
    }

    void Translate(const QString& source) {
        m_source->SetBodyText(source);
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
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
        Start(direction, false);
        m_service->enqueueTranslation(QStringLiteral("مرحبا بالعالم"));
        QStringList shown;
        QList<qsizetype> requestsWhenShown;
        connect(m_result, &QTextEdit::textChanged, this, [&] {
            shown << m_result->GetBodyText();
            requestsWhenShown << m_service->requests().size();
        });
        Translate(QStringLiteral("  hello  world \r\n\t"));
        QCOMPARE(m_result->GetBodyText(), QStringLiteral("مرحبا بالعالم"));
        // The wait text was drawn before the request left.
        QVERIFY(shown.size() >= 2);
        QCOMPARE(shown.first(), "Translation, please wait ...");
        QCOMPARE(requestsWhenShown.first(), 0);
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
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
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
        QTest::addColumn<QString>("shown");
        QTest::newRow("connection closed") << QByteArray() << "Internet Connection Closed.";
        QTest::newRow("not json") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnope")
                                  << "ERROR: Failed to parse translation results.";
        QTest::newRow("status 404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                                    << "ERROR: Failed to parse translation results.";
    }
    void failuresShowTheirErrorText() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        Start(0, true);
        if (answer.isEmpty())
            m_service->enqueueCloseAtOnce();
        else
            m_service->enqueueRaw(answer);
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
        Translate(QStringLiteral("hello"));
        QCOMPARE(m_result->GetBodyText(), shown);
        // Automatic copy of a failed translation empties the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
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

    void unescapeResult_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all six") << "\\u0026lt;\\u0026gt;\\u0026quot;\\u0026amp;\\u003d\\u0026#39;"
                                 << "<>\"&='";
        QTest::newRow("upper case") << "say \\U0026QUOT;hi\\U0026Quot;"
                                    << "say \"hi\"";
        QTest::newRow("adjacent") << "\\u0026lt;\\u0026lt;\\u0026lt;x"
                                  << "<<<x";
        QTest::newRow("amp before lt stays an entity") << "a \\u0026amp;lt; b"
                                                       << "a &lt; b";
        QTest::newRow("over lines") << "x\\u003d1\r\ny\\u003d2"
                                    << "x=1\r\ny=2";
        QTest::newRow("no sequence") << "plain text"
                                     << "plain text";
        QTest::newRow("incomplete") << "\\u0026lt \\u003"
                                    << "\\u0026lt \\u003";
    }
    void unescapeResult() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Start(0, false);
        m_result->SetBodyText(text);
        m_form->UnescapeResult();
        QCOMPARE(m_result->GetBodyText(), expected);
        // The last search ended with a miss, so nothing is remembered.
        QVERIFY(!m_result->FindNextText());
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

ZN_APPLICATION_TEST_MAIN(TestTranslate)
#include "test_translate.moc"
