/*
 * Queues a refusal with status 429, presses Translate and compares what the window tells the user
 * with the exact wording. Start writes which services are ticked and in which order, and Translate
 * returns when the whole run is over, so the answers must be queued between the two. Refusal
 * builds the sentence that both tests expect, one in the pane's text and the other in the tooltip
 * of the note.
 */
#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "support/LingvaStandIn.h"
#include "support/StandInService.h"

#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolTip>

// What the window says after a service refused: the next step on the Services page, and over
// a later service's translation why the earlier ones were passed over. The stand-in is the proxy
// that every service goes through, so its queue answers them in their order.
class TestFailureNotes : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_proxy;
    std::unique_ptr<TfrmMain> m_form;

    RichTextPane* Result() const { return Find<RichTextPane>(m_form.get(), "e2"); }

    void Start(const QString& services) {
        const QString ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
        QVERIFY(
            WriteFile(ini, QStringLiteral("[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%1\n[Service]\n"
                                          "WebAddress=http://translate.google.com\n"
                                          "LibreTranslateAddress=http://lt.example\n"
                                          "LingvaAddress=http://lingva.example\n%2\n")
                               .arg(m_proxy->port())
                               .arg(services)
                               .toUtf8()));
        m_form = ShowMainWindow(ini);
    }

    void Translate() {
        Find<RichTextPane>(m_form.get(), "E1")->SetBodyText(QStringLiteral("hello"));
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
        QTRY_VERIFY(!m_form->IsTranslating());
    }

    QString Refusal() const {
        return QStringLiteral(
                   "The answer through the proxy 127.0.0.1:%1 was \"HTTP/1.1 429 Too Many Requests\". "
                   "The service gets too many requests from this address and asks to wait 30 "
                   "seconds before the next one.")
            .arg(m_proxy->port());
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_proxy = std::make_unique<StandInService>();
    }
    void cleanup() {
        // The window is closed before the proxy it sends through and the folder that holds its ini
        // file.
        m_form.reset();
        m_proxy.reset();
        m_dir.reset();
    }

    void tooManyRequestsNamesTheNextStep_data() {
        QTest::addColumn<QString>("services");
        QTest::addColumn<bool>("hinted");
        // Only "web" is ticked, so there is another service left to suggest. In the next row all
        // three are ticked and the hint would have nothing to offer.
        QTest::newRow("one service ticked") << "Order=web" << true;
        QTest::newRow("all ticked, the next not tried")
            << "Order=web,libretranslate,lingva\nTryNext=0" << false;
    }
    void tooManyRequestsNamesTheNextStep() {
        QFETCH(QString, services);
        QFETCH(bool, hinted);
        Start(services);
        // Content-Length: 0 tells the client that the answer is complete with its headers.
        m_proxy->enqueueRaw("HTTP/1.1 429 Too Many Requests\r\nRetry-After: 30\r\nContent-Length: 0\r\n\r\n");
        Translate();
        QStringList expected{QStringLiteral("ERROR: Failed to parse translation results."), Refusal()};
        if (hinted)
            expected << QStringLiteral(
                "Another service can be ticked on the Services page of Help > Options.");
        // The whole list is compared, so the row without a hint also fails on an extra line: two
        // lines there, three with the hint.
        QCOMPARE(Result()->GetBodyText().split(QStringLiteral("\r\n")), expected);
        // One request means that the refused service was not asked again and that no other was
        // tried in its place.
        QCOMPARE(m_proxy->requests().size(), 1);
    }

    // The note lets clicks through to the pane; a pointer resting on it shows why.
    void laterServiceTellsWhyOnHover() {
        Start(QStringLiteral("Order=web,lingva"));
        // The first answer in the queue goes to the web service and the second to Lingva,
        // following Order.
        m_proxy->enqueueRaw("HTTP/1.1 429 Too Many Requests\r\nRetry-After: 30\r\nContent-Length: 0\r\n\r\n");
        m_proxy->enqueueRaw(LingvaStandIn::Answer(200, R"({"translation":"مرحبا"})"));
        Translate();
        QCOMPARE(Result()->GetBodyText(), QStringLiteral("مرحبا"));
        auto* note = Find<QLabel>(Result(), "paneNote");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Translated by Lingva"));
        const QString why = QStringLiteral("Web service: ") + Refusal();
        QCOMPARE(note->toolTip(), why);
        // The reason is also given to assistive tools, which do not depend on a hovering pointer.
        QCOMPARE(note->accessibleDescription(), why);

        QWidget* viewport = Result()->viewport();
        // Since the note lets the pointer through, the viewport gets the hover event. The note's
        // centre is in the pane's coordinates and has to be mapped to the viewport's.
        const QPoint onNote = viewport->mapFrom(Result(), note->geometry().center());
        QHelpEvent hover(QEvent::ToolTip, onNote, viewport->mapToGlobal(onNote));
        QCoreApplication::sendEvent(viewport, &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), why);
        // The tip is taken down and its end awaited, so that it cannot be mistaken for one raised
        // by the second hover.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());

        // Away from the note the pane is as it was: no tip of the note.
        const QPoint away(5, 5);
        // Makes sure the point really lies outside the note; otherwise the last check would prove
        // nothing.
        QVERIFY(!note->geometry().contains(viewport->mapTo(Result(), away)));
        QHelpEvent elsewhere(QEvent::ToolTip, away, viewport->mapToGlobal(away));
        QCoreApplication::sendEvent(viewport, &elsewhere);
        // A different tip may show here; only the note's own text is ruled out.
        QVERIFY(!QToolTip::isVisible() || QToolTip::text() != why);
    }
};

ZN_APPLICATION_TEST_MAIN(TestFailureNotes)
#include "test_failure_notes.moc"
