#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/SpeechCommands.h"
#include "support/ModalAnswer.h"
#include "support/SoundServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
bool Mapped(const QByteArray& library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

const QString Sentences = QStringLiteral("One two three four. Five six seven eight. Nine ten eleven twelve.");
} // namespace

// Listen in the main window: the module loaded on the first press, the sentence being read marked
// in its pane, every way of stopping, and the failures (no voices, no module, no sound server).
// The window plays into a sound server of the test's own, or finds none.
class TestListen : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmMain> m_form;

    void Start() {
        m_form = ShowMainWindow(m_dir->filePath(QStringLiteral("Zarnovel.ini")));
        QApplication::setActiveWindow(m_form.get());
    }
    QToolButton* Button(const char* name) const { return Find<QToolButton>(m_form.get(), name); }
    RichTextPane* Pane(const char* name) const { return Find<RichTextPane>(m_form.get(), name); }
    SpeechCommands* Commands() const { return m_form->findChild<SpeechCommands*>(); }
    QStatusBar* Bar() const { return Find<QStatusBar>(m_form.get(), "Bar"); }
    // The text under the pane's marks of the sentence being read.
    static QStringList Marked(const RichTextPane* pane) {
        QStringList marked;
        for (const QTextEdit::ExtraSelection& selection : pane->extraSelections())
            marked << selection.cursor.selectedText();
        return marked;
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        m_form.reset();
        qunsetenv("PULSE_SERVER");
    }

    // Before anything loads the module: without the engine's voices, or without the module, both
    // commands of both panes are disabled and say why.
    void disabledWithTheReason_data() {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no voices") << QByteArray("ESPEAK_DATA_PATH")
                                   << "Listen needs the voices of espeak-ng (Debian package espeak-ng-data)";
        QTest::newRow("no module") << QByteArray("ZN_MODULE_DIR")
                                   << "Listen is not installed (Debian package zarnovel)";
    }
    void disabledWithTheReason() {
        QFETCH(QByteArray, variable);
        QFETCH(QString, reason);
        QTemporaryDir empty;
        const QByteArray before = qgetenv(variable.constData());
        qputenv(variable.constData(), QFile::encodeName(empty.path()));
        Start();
        qputenv(variable.constData(), before);
        if (before.isEmpty())
            qunsetenv(variable.constData());
        for (const char* name : {"btnListen", "btnListen2", "btnSaveSound", "btnSaveSound2"}) {
            QVERIFY2(!Button(name)->isEnabled(), name);
            QCOMPARE(Button(name)->toolTip(), reason);
        }
        Pane("E1")->SetBodyText(Sentences);
        QTest::keySequence(m_form.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
        QVERIFY(!Commands()->IsSpeaking());
        QVERIFY(!Mapped("libespeak-ng"));
    }

    // The window maps neither the engine nor the sound library until Listen is pressed. With no
    // sound server the status bar says so once, the window keeps painting, and Save as sound works.
    void noSoundServer() {
        QTemporaryDir none;
        SoundServer::UseNoServer(none);
        Start();
        QVERIFY(!Mapped("libespeak-ng"));
        QVERIFY(!Mapped("libpulse"));
        Pane("E1")->SetBodyText(Sentences);
        int turns = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&turns] { ++turns; });
        ticker.start(5);
        QElapsedTimer pressed;
        pressed.start();
        QTest::mouseClick(Button("btnListen"), Qt::LeftButton);
        QVERIFY(Mapped("libespeak-ng"));
        QTRY_VERIFY(Bar()->currentMessage().startsWith(QStringLiteral("No sound server answered")));
        QVERIFY(Bar()->currentMessage().endsWith(QStringLiteral("Save as sound still works.")));
        QVERIFY(!Commands()->IsSpeaking());
        QCOMPARE(Button("btnListen")->toolTip(), QStringLiteral("Listen"));
        // The window went on turning its event loop while the engine started and the server failed.
        QVERIFY2(turns >= 1,
                 qPrintable(QStringLiteral("%1 turns in %2 ms").arg(turns).arg(pressed.elapsed())));
        // Once: the next press says nothing.
        Bar()->clearMessage();
        QTest::mouseClick(Button("btnListen"), Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(Bar()->currentMessage(), QString());
        const QString file = m_dir->filePath(QStringLiteral("source"));
        Commands()->setSaveSoundDialog([&file](QWidget*, const QString&, const QString& filter) {
            return filter == QStringLiteral("Sound files (*.wav)") ? file : QString();
        });
        QTest::mouseClick(Button("btnSaveSound"), Qt::LeftButton);
        QTRY_COMPARE(Bar()->currentMessage(),
                     QStringLiteral("Saved as sound in ") + file + QStringLiteral(".wav"));
        QVERIFY(QFile(file + QStringLiteral(".wav")).size() > 44 + 22050);
    }

    // The file dialog says what it saves; Cancel saves nothing.
    void saveDialogIsNamedAfterTheCommand() {
        Start();
        Pane("E1")->SetBodyText(QStringLiteral("One two."));
        QString title;
        OnNextModal<QFileDialog>([&title](QFileDialog* dialog) {
            title = dialog->windowTitle();
            dialog->reject();
        });
        QTest::mouseClick(Button("btnSaveSound"), Qt::LeftButton);
        QTRY_VERIFY(!title.isEmpty());
        QCOMPARE(title, QStringLiteral("Save as sound"));
        QVERIFY(QDir(m_dir->path()).entryList({QStringLiteral("*.wav")}, QDir::Files).isEmpty());
    }

    // The sentence being read is marked, one after the other, and the text stays as it was.
    void marksTheSentenceBeingRead() {
        SoundServer server;
        QVERIFY2(server.startError().isEmpty(), qPrintable(server.startError()));
        Start();
        RichTextPane* source = Pane("E1");
        source->SetBodyText(Sentences);
        QTest::keySequence(m_form.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
        QVERIFY(Commands()->IsSpeaking());
        QCOMPARE(Button("btnListen")->toolTip(), QStringLiteral("Stop listening"));
        QTRY_COMPARE(Marked(source), QStringList{QStringLiteral("One two three four.")});
        QTRY_COMPARE_WITH_TIMEOUT(Marked(source), QStringList{QStringLiteral("Five six seven eight.")},
                                  10000);
        QCOMPARE(source->toPlainText(), Sentences);
        QVERIFY(!source->document()->isModified() || source->document()->toPlainText() == Sentences);
        QVERIFY(Marked(Pane("e2")).isEmpty());
    }

    // Pressed again, Escape, typing, a new translation: each stops at once and takes the mark away.
    void stops_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Listen again") << "again";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("typing") << "typing";
        QTest::newRow("a new translation") << "translation";
    }
    void stops() {
        QFETCH(QString, how);
        SoundServer server;
        QVERIFY2(server.startError().isEmpty(), qPrintable(server.startError()));
        Start();
        Pane("E1")->SetBodyText(QStringLiteral("hello"));
        RichTextPane* result = Pane("e2");
        result->SetBodyText(Sentences + Sentences);
        result->setFocus();
        QTest::keySequence(m_form.get(), QKeySequence(Qt::CTRL | Qt::Key_L));
        QVERIFY(Commands()->IsSpeaking());
        QCOMPARE(Button("btnListen2")->toolTip(), QStringLiteral("Stop listening"));
        QTRY_VERIFY(!Marked(result).isEmpty());
        if (how == QLatin1String("again"))
            QTest::mouseClick(Button("btnListen2"), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(result, Qt::Key_Escape);
        else if (how == QLatin1String("typing"))
            QTest::keyClicks(result, QStringLiteral("x"));
        else
            QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
        QVERIFY(!Commands()->IsSpeaking());
        QVERIFY(Marked(result).isEmpty());
        QCOMPARE(Button("btnListen2")->toolTip(), QStringLiteral("Listen"));
        QTRY_VERIFY(!m_form->IsTranslating());
        // Nothing more of the stopped reading arrives.
        QTest::qWait(200);
        QVERIFY(Marked(result).isEmpty());
    }

    // Another front (the popup) reads a text through the window's commands; Escape stops it too.
    void speaksATextForAnotherFront() {
        SoundServer server;
        QVERIFY2(server.startError().isEmpty(), qPrintable(server.startError()));
        Start();
        QSignalSpy state(Commands(), &SpeechCommands::stateChanged);
        QVERIFY(!Commands()->SpeakText(QStringLiteral(" \n ")));
        QVERIFY(Commands()->SpeakText(Sentences));
        QVERIFY(Commands()->IsSpeaking());
        QVERIFY(state.contains(QList<QVariant>{true}));
        QVERIFY(Marked(Pane("E1")).isEmpty() && Marked(Pane("e2")).isEmpty());
        QTest::keyClick(Pane("E1"), Qt::Key_Escape);
        QVERIFY(!Commands()->IsSpeaking());
        QCOMPARE(state.last(), QList<QVariant>{false});
    }

    // Arabic without vowel marks: once in the session, a note says that vowelled text reads better.
    void vowelNoteOnce() {
        QTemporaryDir none;
        SoundServer::UseNoServer(none);
        Start();
        Pane("E1")->SetBodyText(QStringLiteral("ذَهَبَ الوَلَدُ إِلَى المَدْرَسَةِ."));
        QTest::mouseClick(Button("btnListen"), Qt::LeftButton);
        QTest::qWait(200);
        QVERIFY(!Bar()->currentMessage().startsWith(QStringLiteral("Arabic is read better")));
        Pane("e2")->SetBodyText(QStringLiteral("ذهب الولد إلى المدرسة."));
        QTest::mouseClick(Button("btnListen2"), Qt::LeftButton);
        QVERIFY(
            Bar()->currentMessage().startsWith(QStringLiteral("Arabic is read better with its vowel marks")));
        Bar()->clearMessage();
        QTest::qWait(200);
        QTest::mouseClick(Button("btnListen2"), Qt::LeftButton);
        QTest::qWait(200);
        QVERIFY(!Bar()->currentMessage().startsWith(QStringLiteral("Arabic is read better")));
    }
};

ZN_APPLICATION_TEST_MAIN(TestListen)
#include "test_listen.moc"
