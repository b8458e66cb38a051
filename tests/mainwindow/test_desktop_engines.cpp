#include "MainWindowFixture.h"
#include "desktop/TrayIcon.h"
#include "langres/SMLLangRes.h"
#include "mainwindow/DesktopRouter.h"
#include "mainwindow/PictureCommand.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/SelectionSpeech.h"
#include "mainwindow/SpeechCommands.h"
#include "popup/PopupWindow.h"
#include "support/SoundServer.h"

#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

const QString Sentences = QStringLiteral("One two three four. Five six seven eight. Nine ten eleven twelve. "
                                         "Thirteen fourteen fifteen sixteen.");

QString NameFromProgramFolder(const QString& path) {
    const QString exeFolder = QFileInfo(Application::ExeFolder()).canonicalFilePath();
    const QFileInfo file(path);
    return QDir(exeFolder).relativeFilePath(QFileInfo(file.path()).canonicalFilePath() + QLatin1Char('/') +
                                            file.fileName());
}

QStringList Keys(const QByteArray& bytes, const QString& header) {
    QStringList keys;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('[')))
            inside = line.trimmed() == header;
        else if (inside)
            keys << line.section(QLatin1Char('='), 0, 0);
    }
    return keys;
}

// Sets `variable` to an empty folder while the object lives.
class EmptiedFolder {
public:
    explicit EmptiedFolder(const QByteArray& variable) : m_variable(variable), m_before(qgetenv(variable)) {
        if (!m_variable.isEmpty())
            qputenv(m_variable.constData(), QFile::encodeName(m_empty.path()));
    }
    ~EmptiedFolder() {
        if (m_variable.isEmpty())
            return;
        if (m_before.isNull())
            qunsetenv(m_variable.constData());
        else
            qputenv(m_variable.constData(), m_before);
    }

private:
    QTemporaryDir m_empty;
    QByteArray m_variable;
    QByteArray m_before;
};

} // namespace

// Read text from screen and Speak selection as the desktop's commands (the tray, a global
// shortcut, a second start) reach them through the router: offered only where their engines are,
// the selection spoken from the popup while the window stays hidden, and stopped again.
class TestDesktopEngines : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmMain> m_form;
    std::unique_ptr<PopupWindow> m_popup;
    std::unique_ptr<DesktopRouter> m_router;

    void Start() {
        m_form = ShowMainWindow(m_dir->filePath(QStringLiteral("Zarnovel.ini")));
        m_popup = std::make_unique<PopupWindow>(m_form->Session());
        m_router = std::make_unique<DesktopRouter>(*m_form, *m_popup, nullptr);
        // As in the tray: the window is not shown.
        m_form->hide();
    }
    QString Shown() const { return Find<QTextEdit>(m_popup.get(), "edTranslation")->toPlainText(); }
    SelectionSpeech* Speech() const { return m_router->findChild<SelectionSpeech*>(); }
    QString SourceNote() const {
        for (QLabel* label : Find<RichTextPane>(m_form.get(), "E1")->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                return label->text();
        return {};
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        m_router.reset();
        m_popup.reset();
        m_form.reset();
    }

    // What the program offers in the tray's menu (and binds keys for) follows the engines found at
    // the start: the module folder, the recognition's language data, the speech engine's voices.
    void engineCommandsOnlyWhenThere_data() {
        QTest::addColumn<QByteArray>("emptied");
        QTest::addColumn<bool>("readScreen");
        QTest::addColumn<bool>("speakSelection");
        QTest::newRow("everything there") << QByteArray() << true << true;
        QTest::newRow("module folder emptied") << QByteArray("ZN_MODULE_DIR") << false << false;
        QTest::newRow("no recognition data") << QByteArray("TESSDATA_PREFIX") << false << true;
        QTest::newRow("no voices") << QByteArray("ESPEAK_DATA_PATH") << true << false;
    }
    void engineCommandsOnlyWhenThere() {
        QFETCH(QByteArray, emptied);
        QFETCH(bool, readScreen);
        QFETCH(bool, speakSelection);
        {
            const EmptiedFolder folder(emptied);
            Start();
        }
        const QList<DesktopCommand> commands = DesktopRouter::EngineCommands(*m_form);
        QCOMPARE(commands.contains(DesktopCommand::ReadScreen), readScreen);
        QCOMPARE(commands.contains(DesktopCommand::SpeakSelection), speakSelection);
        // A command left out says why on its button in the window.
        QCOMPARE(m_form->Pictures().Reason().isEmpty(), readScreen);
        const TrayIcon tray(commands);
        QCOMPARE(bool(tray.Menu()->findChild<QAction*>(QStringLiteral("miReadScreen"))), readScreen);
        QCOMPARE(bool(tray.Menu()->findChild<QAction*>(QStringLiteral("miSpeakSelection"))), speakSelection);
        QVERIFY(tray.Menu()->findChild<QAction*>(QStringLiteral("miTranslateSelection")));
    }

    // Offscreen no area can be picked: the hidden window comes up and says what to do instead.
    void readScreenWithoutAPickerShowsTheWindow() {
        Start();
        Find<RichTextPane>(m_form.get(), "E1")->SetBodyText(QStringLiteral("my draft"));
        m_router->Perform(DesktopCommand::ReadScreen);
        QVERIFY(m_form->isVisible());
        QCOMPARE(SourceNote(), QString::fromLatin1(PictureCommand::NoScreenAreaText));
        QCOMPARE(Find<RichTextPane>(m_form.get(), "E1")->GetBodyText(), QStringLiteral("my draft"));
    }

    // The selection is spoken with the window hidden; the command again, Escape or a click on
    // another command stops it, and the popup goes; a short text ends by itself and takes the
    // popup with it.
    void speakSelectionAndStop_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("how");
        QTest::newRow("the command again") << Sentences << "again";
        QTest::newRow("Escape in the popup") << Sentences << "escape";
        QTest::newRow("another desktop command") << Sentences << "translate";
        QTest::newRow("spoken to its end") << QStringLiteral("Yes.") << "end";
    }
    void speakSelectionAndStop() {
        QFETCH(QString, text);
        QFETCH(QString, how);
        SoundServer server;
        QVERIFY2(server.startError().isEmpty(), qPrintable(server.startError()));
        Start();
        QGuiApplication::clipboard()->setText(text);
        m_router->Perform(DesktopCommand::SpeakSelection);
        QVERIFY(m_popup->isVisible());
        QTRY_VERIFY(m_form->Speech().IsSpeaking());
        QCOMPARE(Shown(), Speech()->Message(QStringLiteral("strSpeaking")));
        QVERIFY(!m_form->isVisible());
        if (how == QLatin1String("again"))
            m_router->Perform(DesktopCommand::SpeakSelection);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(m_popup.get(), Qt::Key_Escape);
        else if (how == QLatin1String("translate"))
            m_router->Perform(DesktopCommand::TranslateClipboard);
        if (how == QLatin1String("end")) {
            QTRY_VERIFY_WITH_TIMEOUT(!m_form->Speech().IsSpeaking(), 10000);
            QTRY_VERIFY(!m_popup->isVisible());
        } else {
            QVERIFY(!m_form->Speech().IsSpeaking());
            // Translate clipboard while the speaking popup shows closes it, as the command again does.
            QVERIFY(!m_popup->isVisible());
        }
        QVERIFY(!Speech()->IsActive());
        QVERIFY(!m_form->isVisible());
        // Started again, it speaks again.
        m_router->Perform(DesktopCommand::SpeakSelection);
        QTRY_VERIFY(m_form->Speech().IsSpeaking());
        m_router->Perform(DesktopCommand::SpeakSelection);
        QVERIFY(!m_form->Speech().IsSpeaking());
    }

    // A password is not read, an empty selection says what to do: nothing is spoken.
    void refusedSelections_data() {
        QTest::addColumn<bool>("secret");
        QTest::addColumn<QString>("note");
        QTest::newRow("a password") << true << "strSecretNotSpoken";
        QTest::newRow("nothing") << false << "strNothingToSpeak";
    }
    void refusedSelections() {
        QFETCH(bool, secret);
        QFETCH(QString, note);
        QTemporaryDir none;
        SoundServer::UseNoServer(none);
        Start();
        auto* data = new QMimeData;
        if (secret) {
            data->setText(QStringLiteral("hunter2"));
            data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
        }
        QGuiApplication::clipboard()->setMimeData(data);
        QSignalSpy state(&m_form->Speech(), &SpeechCommands::stateChanged);
        m_router->Perform(DesktopCommand::SpeakSelection);
        QTRY_COMPARE(Shown(), Speech()->Message(note));
        QVERIFY(!Speech()->Message(note).isEmpty());
        QVERIFY(!state.contains(QList<QVariant>{true}));
        QVERIFY(!m_form->Speech().IsSpeaking());
        qunsetenv("PULSE_SERVER");
    }

    // Without a sound server the popup says so instead of going without a word.
    void noSoundServerIsTold() {
        QTemporaryDir none;
        SoundServer::UseNoServer(none);
        Start();
        QGuiApplication::clipboard()->setText(Sentences);
        m_router->Perform(DesktopCommand::SpeakSelection);
        QTRY_VERIFY(Shown().startsWith(QStringLiteral("No sound server answered")));
        QVERIFY(m_popup->isVisible());
        QVERIFY(!m_form->Speech().IsSpeaking());
        qunsetenv("PULSE_SERVER");
    }

    // The shipped English file's section holds exactly what the command looks up, as a pass that
    // may write makes it from an empty file; the Arabic file has each of them.
    void shippedLanguageFilesHoldTheTexts() {
        Start();
        const QString path = m_dir->filePath(QStringLiteral("English.ini"));
        for (TsmlLangRes* res : Speech()->findChildren<TsmlLangRes*>()) {
            res->setActive(false);
            res->setAutoCreateMode(true);
            res->setLangFileName(NameFromProgramFolder(path));
            res->setActive(true);
        }
        const QString header = QStringLiteral("[SelectionSpeech]");
        const QStringList wanted = Keys(ReadFile(path), header);
        QVERIFY(wanted.contains(QStringLiteral("strSpeaking")));
        const QString resources = QStringLiteral(ZN_FIXTURES_DIR "/../../resources/");
        QCOMPARE(Keys(ReadFile(resources + QStringLiteral("English.ini")), header), wanted);
        QStringList arabic = Keys(ReadFile(resources + QStringLiteral("Arabic.ini")), header);
        QStringList sorted = wanted;
        arabic.sort();
        sorted.sort();
        QCOMPARE(arabic, sorted);
    }
};

ZN_APPLICATION_TEST_MAIN(TestDesktopEngines)

#include "test_desktop_engines.moc"
