/*
 * Runs the main window against a local proxy that gives queued answers, and checks the result pane
 * when the first service refuses, when a later one answers and when both fail. init() writes the
 * settings, opens the window and finds the result pane; Translate() then sets the source text,
 * clicks the button and waits until the window is idle. Answers are taken in the order they were
 * queued, so a test queues them before it calls Translate().
 */
#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "support/LingvaStandIn.h"
#include "support/StandInService.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

// The window with two services: the stand-in is the proxy that both go through, so its queue
// answers the web service first and Lingva next.
class TestServiceFallback : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_proxy;
    std::unique_ptr<TfrmMain> m_form;
    // Owned by m_form, so it is valid between init() and cleanup() and is looked up anew for the
    // next test.
    RichTextPane* m_result = nullptr;

    void Translate(const QString& source) {
        Find<RichTextPane>(m_form.get(), "E1")->SetBodyText(source);
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
        QTRY_VERIFY(!m_form->IsTranslating());
    }

    // The note over the result pane; hidden when there is none yet.
    bool NoteShown() const {
        const auto* note = m_result->findChild<QLabel*>(QStringLiteral("paneNote"));
        return note && note->isVisible();
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_proxy = std::make_unique<StandInService>();
        const QString ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
        // AutoCopy=1 is what fills the clipboard without a copy command. The file must be complete
        // before the window opens, since the window learns the proxy's port from it.
        QVERIFY(WriteFile(ini,
                          QStringLiteral("[General]\nAutoCopy=1\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\n"
                                         "Port=%1\n[Service]\nWebAddress=http://"
                                         "translate.google.com\nOrder=web,lingva\nLingvaAddress=http://"
                                         "lingva.example\n")
                              .arg(m_proxy->port())
                              .toUtf8()));
        m_form = ShowMainWindow(ini);
        m_result = Find<RichTextPane>(m_form.get(), "e2");
    }
    void cleanup() {
        // The window goes before the proxy it talks to, and the folder last, since it holds the
        // window's settings file.
        m_form.reset();
        m_proxy.reset();
        m_dir.reset();
    }

    // The note lies over the pane: the pane's text, and what automatic copy takes, is the
    // translation alone.
    void laterServiceIsNamedOutsideTheText() {
        m_proxy->enqueueRaw("HTTP/1.1 429 Too Many Requests\r\nContent-Length: 0\r\n\r\n");
        m_proxy->enqueueRaw(LingvaStandIn::Answer(200, R"({"translation":"مرحبا"})"));
        Translate(QStringLiteral("hello"));
        QCOMPARE(m_proxy->requests().size(), 2);
        // A request sent through a proxy carries the full address in its first line, so the host
        // lingva.example need not exist.
        QVERIFY(m_proxy->requests().at(1).startsWith(
            "GET http://lingva.example/api/v1/en/ar/hello HTTP/1.1\r\n"));
        QCOMPARE(m_result->GetBodyText(), QStringLiteral("مرحبا"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("مرحبا"));
        QVERIFY(NoteShown());
        const auto* note = Find<QLabel>(m_result, "paneNote");
        QCOMPARE(note->text(), QStringLiteral("Translated by Lingva"));
        QVERIFY(m_result->viewport()->geometry().contains(note->geometry()));
        m_result->selectAll();
        m_result->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("مرحبا"));
        // The pane's text changed by the user: the note goes.
        QTest::keyClick(m_result, Qt::Key_End);
        // End has dropped the selection left by selectAll(), so the character is added to the text
        // instead of replacing it.
        QTest::keyClicks(m_result, QStringLiteral("!"));
        QVERIFY(!NoteShown());
    }

    void firstServiceShowsNoNote() {
        m_proxy->enqueueRaw("HTTP/1.1 429 Too Many Requests\r\nContent-Length: 0\r\n\r\n");
        m_proxy->enqueueRaw(LingvaStandIn::Answer(200, R"({"translation":"one"})"));
        Translate(QStringLiteral("hello"));
        QVERIFY(NoteShown());
        // One answer is enough: the new translation asks the web service first again, and with its
        // answer Lingva is not needed.
        m_proxy->enqueueTranslation(QStringLiteral("two"));
        Translate(QStringLiteral("hello"));
        QCOMPARE(m_result->GetBodyText(), QStringLiteral("two"));
        QVERIFY(!NoteShown());
    }

    void allFailedNamesEach() {
        m_proxy->enqueueRaw("HTTP/1.1 429 Too Many Requests\r\nContent-Length: 0\r\n\r\n");
        m_proxy->enqueueRaw(LingvaStandIn::Answer(500, R"({"error":"No translation"})"));
        Translate(QStringLiteral("hello"));
        const QStringList lines = m_result->GetBodyText().split(QStringLiteral("\r\n"));
        // Four lines: the general error, one line for each of the two services, and the advice.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QStringLiteral("ERROR: Failed to parse translation results."));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("Web service: The answer through the proxy")),
                 qPrintable(lines.at(1)));
        QCOMPARE(lines.at(2), QStringLiteral("Lingva: No translation"));
        // LibreTranslate is not ticked: it could take the requests that the web service refused.
        QCOMPARE(lines.at(3),
                 QStringLiteral("Another service can be ticked on the Services page of Help > Options."));
        QVERIFY(!NoteShown());
    }
};

ZN_APPLICATION_TEST_MAIN(TestServiceFallback)
#include "test_service_fallback.moc"
