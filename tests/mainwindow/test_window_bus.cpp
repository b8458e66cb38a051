#include "MainWindowFixture.h"
#include "bus/BusCall.h"
#include "bus/BusService.h"
#include "history/HistoryStore.h"
#include "langres/SMLMsgLangRes.h"
#include "mainwindow/PictureCommand.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/WindowBus.h"
#include "settings/IniAccess.h"
#include "settings/Params.h"
#include "support/FifoWriter.h"
#include "support/StandInService.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Typed as the user types it: an edit that Ctrl+Z can take back.
void TypeDraft(QWidget* pane, const QString& text) {
    pane->setFocus();
    QTest::keyClicks(pane, text);
}

QStringList Entries(const QByteArray& bytes) {
    QStringList result;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        result.append(line.trimmed());
    return result;
}

// The lines of one section of a language file, its header included.
QStringList Section(const QStringList& entries, const QString& header) {
    const qsizetype start = entries.indexOf(header);
    if (start < 0)
        return {};
    qsizetype end = start + 1;
    while (end < entries.size() && !entries[end].startsWith(QLatin1Char('[')))
        ++end;
    return entries.mid(start, end - start);
}

// The name to give a language component for a file outside the program folder.
QString NameFromProgramFolder(const QString& path) {
    const QString exeFolder = QFileInfo(Application::ExeFolder()).canonicalFilePath();
    const QFileInfo file(path);
    return QDir(exeFolder).relativeFilePath(QFileInfo(file.path()).canonicalFilePath() + QLatin1Char('/') +
                                            file.fileName());
}

// Where the language components find English.ini of a user's data folder.
QString UserLanguageFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/zarnovel/English.ini");
}

} // namespace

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

    // The window's bus again, as a new start makes it (it reads the language file).
    void RestartBus() {
        m_bus.reset();
        m_target = std::make_unique<WindowBus>(*m_form);
        m_bus = std::make_unique<BusService>(*m_target);
        QCOMPARE(m_bus->Register(), BusService::Registration::Registered);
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
        m_bus.reset();
        m_target.reset();
        m_form.reset();
        m_service.reset();
        QFile::remove(UserLanguageFile());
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

    // The translation comes back to the caller, with the service that gave it; the window shows
    // and keeps what it had, and the history keeps nothing of it while the option is off.
    void translateTextHandsTheTranslationBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("languages");
        QTest::newRow("English") << "hello" << QByteArray("&sl=en&tl=ar");
        QTest::newRow("Arabic, in its letters' direction")
            << QStringLiteral("مرحبا") << QByteArray("&sl=ar&tl=en");
    }
    void translateTextHandsTheTranslationBack() {
        QFETCH(QString, text);
        QFETCH(QByteArray, languages);
        TypeDraft(Source(), QStringLiteral("my draft"));
        TypeDraft(Result(), QStringLiteral("my notes"));
        const bool english = Find<QRadioButton>(m_form.get(), "rbEngToChn")->isChecked();
        m_form->hide();
        m_service->enqueueTranslation(QStringLiteral("done"));
        const auto [exitCode, output] = CallWithGdbus(QStringLiteral("TranslateText"), {text});
        QVERIFY2(exitCode == 0, qPrintable(output));
        QCOMPARE(output.trimmed(), QStringLiteral("('done', 'Web service')"));
        QVERIFY(m_service->requests().value(0).contains(languages));
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("my draft"));
        QCOMPARE(Result()->GetBodyText(), QStringLiteral("my notes"));
        QCOMPARE(Find<QRadioButton>(m_form.get(), "rbEngToChn")->isChecked(), english);
        QVERIFY(!m_form->isVisible());
        cleanup();
        if (QFileInfo::exists(HistoryStore::DefaultPath())) {
            HistoryStore store;
            QVERIFY2(store.Open(), qPrintable(store.error()));
            QCOMPARE(store.Count(), std::optional<int>(0));
        }
    }

    // With the history's option for handed texts on, the caller's text is kept like the window's.
    void translateTextKeptWhenAsked() {
        IniPutString(IniFileName, QStringLiteral("History"), QStringLiteral("HandedTexts"),
                     QStringLiteral("1"));
        m_form->LoadSettings();
        m_service->enqueueTranslation(QStringLiteral("مرحبا"));
        const auto [exitCode, output] =
            CallWithGdbus(QStringLiteral("TranslateText"), {QStringLiteral("hello")});
        QVERIFY2(exitCode == 0, qPrintable(output));
        cleanup();
        HistoryStore store;
        QVERIFY2(store.Open(), qPrintable(store.error()));
        QCOMPARE(store.Count(), std::optional<int>(1));
    }

    // A failure comes back as the error TranslationFailed with the fixed text and its cause.
    void translateTextFailureIsAnError_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        QTest::newRow("the service fails") << "hello"
                                           << "503 Service Unavailable";
        QTest::newRow("no text") << " "
                                 << "There is no text to translate.";
    }
    void translateTextFailureIsAnError() {
        QFETCH(QString, text);
        QFETCH(QString, words);
        Result()->SetBodyText(QStringLiteral("kept"));
        m_service->enqueueRaw("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
        const auto [exitCode, output] = CallWithGdbus(QStringLiteral("TranslateText"), {text});
        QVERIFY(exitCode != 0);
        QVERIFY2(output.contains(QLatin1String("example.zarnovel.Zarnovel.Error.TranslationFailed")),
                 qPrintable(output));
        QVERIFY2(output.contains(words), qPrintable(output));
        QCOMPARE(Result()->GetBodyText(), QStringLiteral("kept"));
    }

    // A caller's text waits for the window's translation and then gets its own; the call itself
    // never holds the window up.
    void translateTextWaitsForTheWindow() {
        m_service->enqueueDrip(StandInService::translationAnswer(QStringLiteral("the window's")), 30);
        m_service->enqueueTranslation(QStringLiteral("for the caller"));
        Source()->SetBodyText(QStringLiteral("mine"));
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
        QProcess gdbus;
        gdbus.setProcessChannelMode(QProcess::MergedChannels);
        gdbus.start(QStringLiteral("gdbus"),
                    {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                     QStringLiteral("example.zarnovel.Zarnovel"), QStringLiteral("--object-path"),
                     QStringLiteral("/example/zarnovel/Zarnovel"), QStringLiteral("--method"),
                     QStringLiteral("example.zarnovel.Zarnovel.TranslateText"), QStringLiteral("hello")});
        QVERIFY(gdbus.waitForStarted(10000));
        QTest::qWait(300);
        QCOMPARE(gdbus.state(), QProcess::Running);
        QVERIFY(m_form->IsTranslating());
        QTRY_COMPARE_WITH_TIMEOUT(gdbus.state(), QProcess::NotRunning, 20000);
        QCOMPARE(gdbus.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(gdbus.readAll()).trimmed(),
                 QStringLiteral("('for the caller', 'Web service')"));
        QCOMPARE(Result()->GetBodyText(), QStringLiteral("the window's"));
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("mine"));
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

    // Read text from screen goes the desktop's way when main() routes it; without a route the
    // window reads it itself, and offscreen, where no area can be picked, comes up saying so.
    void readScreenOverTheBus_data() {
        QTest::addColumn<bool>("routed");
        QTest::newRow("routed") << true;
        QTest::newRow("the window's own") << false;
    }
    void readScreenOverTheBus() {
        QFETCH(bool, routed);
        int taken = 0;
        if (routed)
            m_target->SetReadScreenRoute([&taken] { ++taken; });
        m_form->hide();
        QCOMPARE(CallWithGdbus(QStringLiteral("ReadScreen")).first, 0);
        QCOMPARE(taken, routed ? 1 : 0);
        QCOMPARE(m_form->isVisible(), !routed);
        const QList<QLabel*> notes = Source()->findChildren<QLabel*>();
        const bool told = std::any_of(notes.begin(), notes.end(), [](const QLabel* note) {
            return note->isVisible() && note->text() == QLatin1String(PictureCommand::NoScreenAreaText);
        });
        QCOMPARE(told, !routed);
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

    void handedTextKeepsTheDraft_data() {
        QTest::addColumn<QString>("method");
        QTest::newRow("Translate") << "Translate";
        QTest::newRow("TranslateSelection") << "TranslateSelection";
    }
    // The handed text and its translation replace what the user was writing as one edit of each
    // pane: Ctrl+Z brings the draft back.
    void handedTextKeepsTheDraft() {
        QFETCH(QString, method);
        TypeDraft(Source(), QStringLiteral("my draft"));
        TypeDraft(Result(), QStringLiteral("my notes"));
        m_service->enqueueTranslation(QStringLiteral("مرحبا"));
        QStringList arguments;
        if (method == QLatin1String("Translate"))
            arguments << QStringLiteral("hello");
        else
            QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
        const auto [exitCode, output] = CallWithGdbus(method, arguments);
        QVERIFY2(exitCode == 0, qPrintable(output));
        QTRY_COMPARE(Result()->GetBodyText(), QStringLiteral("مرحبا"));
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("hello"));
        Source()->setFocus();
        QTest::keyClick(Source(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("my draft"));
        Result()->setFocus();
        QTest::keyClick(Result(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Result()->GetBodyText(), QStringLiteral("my notes"));
    }

    // A source pane still loading a file (a FIFO that no one writes) cannot take the text: the
    // caller hears why instead of "done".
    void busySourceRefusesTheText() {
        const QString fifo = m_dir->filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        QSignalSpy finished(Source(), &RichTextPane::loadFinished);
        QVERIFY(Source()->LoadFromFile(fifo));
        const auto [exitCode, output] = CallWithGdbus(QStringLiteral("Translate"), {QStringLiteral("hello")});
        QVERIFY(exitCode != 0);
        QVERIFY2(output.contains(QLatin1String("still loading")), qPrintable(output));
        QVERIFY(!m_form->IsTranslating());
        QVERIFY(m_service->requests().isEmpty());
        const int writer = OpenFifoWriter(fifo);
        QVERIFY(writer >= 0);
        ::close(writer);
        QVERIFY(finished.wait(5000));
    }

    // A password that a password manager copied is marked so: it is not read, sent or kept, and
    // the note says why in the words of the language file.
    void passwordIsNeverRead() {
        QVERIFY(QDir().mkpath(QFileInfo(UserLanguageFile()).path()));
        QVERIFY(WriteFile(UserLanguageFile(), "[TfrmMain]\nstrSecretNotRead=A password: not translated.\n"));
        RestartBus();
        Source()->SetBodyText(QStringLiteral("kept"));
        m_service->enqueueTranslation(QStringLiteral("كلمة السر"));
        auto* data = new QMimeData;
        data->setText(QStringLiteral("hunter2"));
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
        QGuiApplication::clipboard()->setMimeData(data);
        QCOMPARE(CallWithGdbus(QStringLiteral("TranslateSelection")).first, 0);
        QTRY_COMPARE(Result()->GetBodyText(), QStringLiteral("A password: not translated."));
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("kept"));
        QTest::qWait(300);
        QVERIFY(m_service->requests().isEmpty());
        cleanup();
        if (QFileInfo::exists(HistoryStore::DefaultPath())) {
            HistoryStore store;
            QVERIFY2(store.Open(), qPrintable(store.error()));
            QCOMPARE(store.Count(), std::optional<int>(0));
        }
    }

    // The shipped file's section of the window holds exactly what the window looks up: its
    // captions and hints, its messages, the panes', the bus's, the module commands', Listen's,
    // the picture command's and the writing aids'.
    void shippedLanguageFileHoldsTheNotes() {
        QVERIFY(m_form->findChild<TsmlMsgLangRes*>(QStringLiteral("smlBusMessages")));
        const QString path = m_dir->filePath(QStringLiteral("English.ini"));
        for (TsmlLangRes* messages : m_form->findChildren<TsmlLangRes*>()) {
            messages->setActive(false);
            messages->setAutoCreateMode(true);
            messages->setLangFileName(NameFromProgramFolder(path));
            messages->setActive(true);
        }
        const QByteArray shipped = ReadFile(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/English.ini"));
        // The window's own section, and the sections of Listen's, the picture command's and the
        // writing aids' texts.
        const QStringList written = Entries(ReadFile(path));
        QStringList sections;
        for (const QString& header : {QStringLiteral("[TfrmMain]"), QStringLiteral("[TdmSpeech]"),
                                      QStringLiteral("[PictureCommand]"), QStringLiteral("[TdmWriting]")}) {
            QCOMPARE(Section(written, header), Section(Entries(shipped), header));
            sections << Section(written, header);
        }
        QCOMPARE(written.size(), sections.size());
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
