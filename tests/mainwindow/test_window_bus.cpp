#include "MainWindowFixture.h"
#include "bus/BusCall.h"
#include "bus/BusService.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/WindowBus.h"
#include "support/StandInService.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDialog>
#include <QProcess>
#include <QTemporaryDir>

// The window on a private session bus (the test runs under dbus-run-session): each method called
// from another process with gdbus, as a desktop shortcut or a script calls it.
class TestWindowBus : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order of declaration, so this order keeps the window alive
    // for WindowBus and WindowBus alive for BusService. The directory is not reset in cleanup();
    // the next init() replaces it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<TfrmMain> m_form;
    std::unique_ptr<WindowBus> m_target;
    std::unique_ptr<BusService> m_bus;

    RichTextPane* Source() const { return Find<RichTextPane>(m_form.get(), "E1"); }
    RichTextPane* Result() const { return Find<RichTextPane>(m_form.get(), "e2"); }

    // Calls a method from another process while this one's event loop answers it; the exit code
    // and what gdbus printed.
    static std::pair<int, QString> CallWithGdbus(const QString& method, const QStringList& arguments = {}) {
        QProcess gdbus;
        // gdbus reports a refused call on its error channel; merged, that text reaches readAll()
        // and the tests can look for the reason in it.
        gdbus.setProcessChannelMode(QProcess::MergedChannels);
        gdbus.start(QStringLiteral("gdbus"),
                    QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                QStringLiteral("example.zarnovel.Zarnovel"), QStringLiteral("--object-path"),
                                QStringLiteral("/example/zarnovel/Zarnovel"), QStringLiteral("--method"),
                                QStringLiteral("example.zarnovel.Zarnovel.") + method} +
                        arguments);
        if (!gdbus.waitForStarted(10000))
            return {-1, QStringLiteral("gdbus did not start")};
        // This event loop has to run meanwhile: it answers the call.
        QDeadlineTimer deadline(20000);
        // qWait() processes events between looks at the process. Blocking in waitForFinished()
        // instead would leave the call unanswered while gdbus waits for it.
        while (gdbus.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(10);
        // Returning here destroys a QProcess that still runs, which kills gdbus, so no late call
        // reaches the next test.
        if (gdbus.state() != QProcess::NotRunning)
            return {-1, QStringLiteral("gdbus did not end")};
        return {gdbus.exitCode(), QString::fromUtf8(gdbus.readAll())};
    }

private slots:
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run this test under dbus-run-session");
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
        const QString ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
        // The settings have to exist before the window opens. The proxy entry carries the port of
        // this test's own service, so requests for the public host end there and can be counted.
        QVERIFY(WriteFile(
            ini, QStringLiteral("[Service]\nWebAddress=http://"
                                "translate.google.com\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%1\n")
                     .arg(m_service->port())
                     .toUtf8()));
        m_form = ShowMainWindow(ini);
        m_target = std::make_unique<WindowBus>(*m_form);
        m_bus = std::make_unique<BusService>(*m_target);
        // Succeeds for each test only because cleanup() gave up the previous registration; a name
        // still held would yield Taken.
        QCOMPARE(m_bus->Register(), BusService::Registration::Registered);
    }

    void cleanup() {
        // Users go before what they refer to: the bus service, its target, the window, then the
        // service the window talks to.
        m_bus.reset();
        m_target.reset();
        m_form.reset();
        m_service.reset();
    }

    void secondRegistrationFindsTheFirst() {
        WindowBus otherTarget(*m_form);
        BusService other(otherTarget);
        QCOMPARE(other.Register(), BusService::Registration::Taken);
    }

    void showRaisesTheWindow() {
        m_form->showMinimized();
        QTRY_VERIFY(m_form->isMinimized());
        const auto [exitCode, output] = CallWithGdbus(QStringLiteral("Show"));
        QCOMPARE(exitCode, 0);
        QTRY_VERIFY(!m_form->isMinimized() && m_form->isVisible());
    }

    void translateTranslatesTheText() {
        m_service->enqueueTranslation(QStringLiteral("مرحبا"));
        const auto [exitCode, output] = CallWithGdbus(QStringLiteral("Translate"), {QStringLiteral("hello")});
        QVERIFY2(exitCode == 0, qPrintable(output));
        // Compared without waiting: the source pane is already filled when the call returns, while
        // the translation below still has to arrive.
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("hello"));
        QTRY_COMPARE(Result()->GetBodyText(), QStringLiteral("مرحبا"));
    }

    void refusalsComeBackAsErrors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QString() << "There is no text to translate.";
        QTest::newRow("blanks only") << QStringLiteral(" \t ") << "There is no text to translate.";
    }
    void refusalsComeBackAsErrors() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        // Text already in the pane shows that a refusal leaves it alone, which an empty pane could
        // not show for empty input.
        Source()->SetBodyText(QStringLiteral("kept"));
        const auto [exitCode, output] = CallWithGdbus(QStringLiteral("Translate"), {text});
        QVERIFY(exitCode != 0);
        // A gdbus that never started also gives a nonzero code (-1), so the reason is what proves
        // a refusal.
        QVERIFY2(output.contains(reason), qPrintable(output));
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("kept"));
        QVERIFY(m_service->requests().isEmpty());
    }

    void tooLargeTextIsRefused() {
        // One character over the limit, the shortest text that is too long.
        const QString text(WindowBus::MaxTextLength + 1, QLatin1Char('a'));
        QVERIFY(m_target->TakeText(text).contains(QStringLiteral("too large")));
        QVERIFY(Source()->GetBodyText().isEmpty());
    }

    // The caller is answered at once, not when the translation ends; the second text waits for
    // the first translation.
    void textWaitsForRunningTranslation() {
        // The slow answer keeps the first translation running while the second call is made, as
        // the IsTranslating() checks after each call confirm.
        m_service->enqueueDrip(StandInService::translationAnswer(QStringLiteral("first")), 100);
        m_service->enqueueTranslation(QStringLiteral("second"));
        QCOMPARE(CallWithGdbus(QStringLiteral("Translate"), {QStringLiteral("one")}).first, 0);
        QVERIFY(m_form->IsTranslating());
        QCOMPARE(CallWithGdbus(QStringLiteral("Translate"), {QStringLiteral("two")}).first, 0);
        QVERIFY(m_form->IsTranslating());
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("one"));
        // Polls past "first", which may show up in the pane before the waiting text is translated.
        QTRY_COMPARE_WITH_TIMEOUT(Result()->GetBodyText(), QStringLiteral("second"), 30000);
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("two"));
        QCOMPARE(m_service->requests().size(), 2);
    }

    void selectionFallsBackToTheClipboard() {
        m_service->enqueueTranslation(QStringLiteral("كتاب"));
        QGuiApplication::clipboard()->setText(QStringLiteral("book"));
        QCOMPARE(CallWithGdbus(QStringLiteral("TranslateSelection")).first, 0);
        QTRY_COMPARE(Result()->GetBodyText(), QStringLiteral("كتاب"));
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("book"));
    }

    void nothingSelectedShowsANote() {
        QGuiApplication::clipboard()->clear();
        Source()->SetBodyText(QStringLiteral("kept"));
        // Unlike Translate with empty text, this call succeeds: the note goes to the result pane,
        // not back as an error.
        QCOMPARE(CallWithGdbus(QStringLiteral("TranslateSelection")).first, 0);
        QTRY_COMPARE(Result()->GetBodyText(), QString::fromLatin1(WindowBus::NothingSelectedText));
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("kept"));
        QVERIFY(m_service->requests().isEmpty());
    }

    void openDialogRefusesTheText() {
        QDialog dialog(m_form.get());
        dialog.setModal(true);
        dialog.show();
        // The refusal depends on the dialog being the active modal widget, so the text is offered
        // only once Qt reports it as such.
        QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
        QVERIFY(m_target->TakeText(QStringLiteral("hello")).contains(QStringLiteral("dialog")));
        QVERIFY(Source()->GetBodyText().isEmpty());
    }

    // A starting program that finds no window on the bus starts its own.
    void freeNameMeansNoWindow() {
        // Gives the name back while the window itself stays open, so NoWindow reflects the bus and
        // not the window. The later reset in cleanup() then finds a null pointer and does nothing.
        m_bus.reset();
        QString message;
        QCOMPARE(BusCall::Call(QStringLiteral("Show"), &message), BusCall::Result::NoWindow);
    }
};

ZN_APPLICATION_TEST_MAIN(TestWindowBus)
#include "test_window_bus.moc"
