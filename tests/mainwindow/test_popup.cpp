#include "MainWindowFixture.h"
#include "history/HistoryStore.h"
#include "langres/CurrentLangFile.h"
#include "langres/SMLLangRes.h"
#include "mainwindow/DesktopRouter.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/SpeechCommands.h"
#include "mainwindow/WindowBus.h"
#include "popup/PopupWindow.h"
#include "settings/IniAccess.h"
#include "support/LanguageFolder.h"
#include "support/SoundServer.h"
#include "support/StandInService.h"

#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// Takes the focus and types by key events, so the draft enters the pane the way a user's own text
// does.
void TypeDraft(QWidget* pane, const QString& text) {
    pane->setFocus();
    QTest::keyClicks(pane, text);
}

// The direction of each paragraph of a box, as it is laid out.
QList<Qt::LayoutDirection> Directions(const QTextEdit* box) {
    QList<Qt::LayoutDirection> directions;
    // A document has at least one block even when empty, so the list is never empty.
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
        directions << block.textDirection();
    return directions;
}

QString NameFromProgramFolder(const QString& path) {
    const QString exeFolder = QFileInfo(Application::ExeFolder()).canonicalFilePath();
    const QFileInfo file(path);
    return QDir(exeFolder).relativeFilePath(QFileInfo(file.path()).canonicalFilePath() + QLatin1Char('/') +
                                            file.fileName());
}

// The keys of one section of a language file, in their order.
QStringList Keys(const QByteArray& bytes, const QString& header) {
    // The header is passed with its brackets. For [PopupWindow], the lines "[PopupWindow]",
    // "btnCopy_Caption=Copy", "[Other]", "x=1" yield only btnCopy_Caption, as each line starting
    // with a bracket switches the section on or off. Duplicate keys are kept, so a comparison of
    // lists notices them.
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

// Opens the store anew on each call, so a polling caller sees what was written meanwhile. A store
// that cannot be opened gives nullopt, which stays distinct from an empty store's 0.
std::optional<int> StoredTranslations() {
    HistoryStore store;
    if (!store.Open())
        return std::nullopt;
    return store.Count();
}

} // namespace

// The desktop's Translate commands with the popup at the pointer, against the window that the
// program shows: the service is a loopback stand-in, reached as a proxy.
class TestPopup : public QObject {
    Q_OBJECT

private:
    // Each member uses some of those above it, so destruction in reverse order takes the users
    // first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<TfrmMain> m_form;
    std::unique_ptr<PopupWindow> m_popup;
    std::unique_ptr<DesktopRouter> m_router;

    QString IniPath() const { return m_dir->filePath(QStringLiteral("Zarnovel.ini")); }
    RichTextPane* Source() const { return Find<RichTextPane>(m_form.get(), "E1"); }
    RichTextPane* Result() const { return Find<RichTextPane>(m_form.get(), "e2"); }
    QTextEdit* Shown() const { return Find<QTextEdit>(m_popup.get(), "edTranslation"); }
    QPushButton* Listen() const { return Find<QPushButton>(m_popup.get(), "btnListen"); }
    SpeechCommands& Speech() const { return m_form->Speech(); }

    // The argument goes in as whole lines below [General], for example "Direction=1" and
    // "DirectionFromText=0" separated by a line break. Options left out keep the program's
    // defaults.
    void Start(const QString& general = QString()) {
        QVERIFY(WriteFile(IniPath(), QStringLiteral("[General]\n%1\n[Service]\nWebAddress=http://"
                                                    "translate.google.com\n[Connection]\nNoProxy=0\nAddress="
                                                    "127.0.0.1\nPort=%2\n")
                                         .arg(general)
                                         .arg(m_service->port())
                                         .toUtf8()));
        m_form = ShowMainWindow(IniPath());
        // The popup shares the window's session, so a translation for the popup also counts as the
        // window's, and the popup must not outlive the window.
        m_popup = std::make_unique<PopupWindow>(m_form->Session());
        m_router = std::make_unique<DesktopRouter>(*m_form, *m_popup, nullptr);
        // The router takes up its options when this is called; a test that changes the settings
        // file later has to call it again.
        m_router->ApplyOptions();
    }

    // The clipboard's text through the desktop's command, shown when the stand-in has answered.
    void TranslateClipboard(const QString& text, const QString& translation) {
        // The answer is queued before the command, since the request may arrive as soon as events
        // run. The wait below compares texts only, so a second call in one test needs a
        // translation other than the one still shown.
        m_service->enqueueTranslation(translation);
        QGuiApplication::clipboard()->setText(text);
        m_router->Perform(DesktopCommand::TranslateClipboard);
        QTRY_COMPARE(Shown()->toPlainText(), translation);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
    }
    void cleanup() {
        // The router holds on to the popup and the window, and the popup to the window's session,
        // so they are released in that order, before the service and the folder.
        m_router.reset();
        m_popup.reset();
        m_form.reset();
        m_service.reset();
        m_dir.reset();
        // The language choice outlives the window, so a test that picked a file would otherwise
        // set the captions of the next one.
        CurrentLangFile::Choose(QString(), InterfaceLanguage::Digits::Usual);
    }

    // Beside the pointer, below and to its right, with the stand-in's translation; the window's
    // panes keep what they held.
    void showsTheTranslationNextToThePointer() {
        Start();
        TypeDraft(Source(), QStringLiteral("my draft"));
        const QPoint pointer(300, 200);
        QCursor::setPos(pointer);
        TranslateClipboard(QStringLiteral("book"), QStringLiteral("كتاب"));
        QVERIFY(m_popup->isVisible());
        QVERIFY(m_popup->isWindow());
        QVERIFY(m_popup->windowFlags() & (Qt::Popup | Qt::FramelessWindowHint));
        const QRect place = m_popup->frameGeometry();
        // The corner's distance is the sum of both offsets. A popup at 312,216 is 12 + 16 = 28
        // away and passes; one at 330,220 is 50 away and fails. The first condition keeps the
        // pointer itself uncovered.
        QVERIFY2(!place.contains(pointer) && (place.topLeft() - pointer).manhattanLength() < 40,
                 qPrintable(QStringLiteral("popup at %1,%2").arg(place.x()).arg(place.y())));
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("my draft"));
        QVERIFY(Result()->GetBodyText().isEmpty());
        // With no request recorded, value(0) is an empty array, so the check fails instead of
        // reading past the end.
        QVERIFY(m_service->requests().value(0).contains("&text=book&sl=en&tl=ar"));
        // The history gets the popup's translation although the panes stay untouched. It is
        // polled, as the entry may come after the text is shown.
        QTRY_COMPARE(StoredTranslations(), std::optional<int>(1));
    }

    // Near the screen's right and bottom edges the popup turns to the pointer's other side.
    void staysOnTheScreen() {
        Start();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Five pixels from the corner there is no room below and to the right for the popup.
        const QPoint pointer = screen.bottomRight() - QPoint(5, 5);
        QCursor::setPos(pointer);
        TranslateClipboard(QStringLiteral("book"), QStringLiteral("كتاب"));
        QVERIFY(screen.contains(m_popup->frameGeometry()));
        // Pushing the popup back onto the screen is not enough, as it could then cover the
        // pointer.
        QVERIFY(!m_popup->frameGeometry().contains(pointer));
    }

    void closes_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("a click outside") << "click";
        QTest::newRow("the command again") << "again";
    }
    void closes() {
        QFETCH(QString, how);
        Start();
        QCursor::setPos(QPoint(100, 100));
        TranslateClipboard(QStringLiteral("book"), QStringLiteral("كتاب"));
        // A click at (-30, -30) in the popup's own coordinates lies outside it, above and to the
        // left. The last way performs a translate command while the popup shows, which must close
        // it.
        if (how == QLatin1String("Escape"))
            QTest::keyClick(m_popup.get(), Qt::Key_Escape);
        else if (how == QLatin1String("click"))
            QTest::mouseClick(m_popup.get(), Qt::LeftButton, {}, QPoint(-30, -30));
        else
            m_router->Perform(DesktopCommand::TranslateSelection);
        QVERIFY(!m_popup->isVisible());
        // Still the one request from the opening, so the repeated command closed the popup without
        // translating again.
        QCOMPARE(m_service->requests().size(), 1);
        QVERIFY(Source()->GetBodyText().isEmpty());
    }

    // The text and the translation go into the panes as one edit each: the draft comes back with
    // Ctrl+Z, and the popup has closed.
    void openInWindowKeepsTheDraftUndoable() {
        Start();
        TypeDraft(Source(), QStringLiteral("my draft"));
        // Both panes get a text of their own, because both are about to be replaced and each must
        // be able to undo by itself.
        TypeDraft(Result(), QStringLiteral("my notes"));
        TranslateClipboard(QStringLiteral("book"), QStringLiteral("كتاب"));
        QTest::mouseClick(Find<QPushButton>(m_popup.get(), "btnOpenInWindow"), Qt::LeftButton);
        QVERIFY(!m_popup->isVisible());
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("book"));
        QCOMPARE(Result()->GetBodyText(), QStringLiteral("كتاب"));
        Source()->setFocus();
        QTest::keyClick(Source(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("my draft"));
        Result()->setFocus();
        QTest::keyClick(Result(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Result()->GetBodyText(), QStringLiteral("my notes"));
        // The window takes over the translation that the popup already has; a second request would
        // mean it was translated again.
        QCOMPARE(m_service->requests().size(), 1);
    }

    // The text's letters choose the popup's direction; the window's stays as it was, shown and
    // stored. The other direction translates the same text the other way.
    void directionComesFromTheText_data() {
        // A stored 0 means English to Arabic and 1 means Arabic to English. The last two rows show
        // it: digits hold no letters to decide by, and with the option off the letters are not
        // asked.
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("languages");
        const QString arabic = QStringLiteral("كتاب");
        QTest::newRow("Arabic, English stored") << 0 << QString() << arabic << QByteArray("&sl=ar&tl=en");
        QTest::newRow("English, Arabic stored") << 1 << QString() << "book" << QByteArray("&sl=en&tl=ar");
        QTest::newRow("digits keep the stored") << 1 << QString() << "2024" << QByteArray("&sl=ar&tl=en");
        QTest::newRow("option off") << 0 << "DirectionFromText=0" << arabic << QByteArray("&sl=en&tl=ar");
    }
    void directionComesFromTheText() {
        QFETCH(int, stored);
        QFETCH(QString, option);
        QFETCH(QString, text);
        QFETCH(QByteArray, languages);
        Start(QStringLiteral("Direction=%1\n%2").arg(stored).arg(option));
        // Read before the command, so the later check compares the button with its own earlier
        // state.
        const bool englishChecked = Find<QRadioButton>(m_form.get(), "rbEngToChn")->isChecked();
        TranslateClipboard(text, QStringLiteral("translated"));
        QVERIFY2(m_service->requests().value(0).contains(languages),
                 m_service->requests().value(0).constData());
        // The window's direction lives in three places: the radio button, the Params in memory and
        // the settings file. The popup's choice must change none of them.
        QCOMPARE(Find<QRadioButton>(m_form.get(), "rbEngToChn")->isChecked(), englishChecked);
        QCOMPARE(StoredDirection(Params.Direction), stored);
        QCOMPARE(IniGetInteger(IniPath(), QStringLiteral("General"), QStringLiteral("Direction")), stored);

        m_service->enqueueTranslation(QStringLiteral("back"));
        QTest::mouseClick(Find<QPushButton>(m_popup.get(), "btnOtherDirection"), Qt::LeftButton);
        QTRY_COMPARE(Shown()->toPlainText(), QStringLiteral("back"));
        // The opposite pair of the first request. For the first row that went from Arabic to
        // English, so the second must go from English to Arabic.
        const QByteArray other = languages == "&sl=ar&tl=en" ? "&sl=en&tl=ar" : "&sl=ar&tl=en";
        QVERIFY(m_service->requests().value(1).contains(other));
        QCOMPARE(StoredDirection(Params.Direction), stored);
    }

    // Each paragraph reads in its own direction; one of digits only in the target language's.
    void paragraphsHaveTheirOwnDirection() {
        Start();
        // The last paragraph has Arabic-Indic digits only, which give no direction of their own,
        // so it must take that of Arabic, the target language. The middle one stays left to right
        // within an Arabic translation.
        TranslateClipboard(QStringLiteral("book"), QStringLiteral("كتاب\nBook (noun)\n٢٠٢٤"));
        QCOMPARE(Directions(Shown()),
                 (QList<Qt::LayoutDirection>{Qt::RightToLeft, Qt::LeftToRight, Qt::RightToLeft}));
    }

    // A failure shows its fixed text and its cause; nothing goes to the window.
    void failureShowsItsCause() {
        Start();
        // A complete answer with an error status and no body. It is queued raw, and the helper is
        // not used, because that would wait for a translation that never comes.
        m_service->enqueueRaw("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
        QGuiApplication::clipboard()->setText(QStringLiteral("book"));
        m_router->Perform(DesktopCommand::TranslateClipboard);
        QTRY_VERIFY(Shown()->toPlainText().contains(QLatin1String("503 Service Unavailable")));
        // The line break separates the fixed text from the cause, so both parts must be there.
        QVERIFY(Shown()->toPlainText().contains(QLatin1Char('\n')));
        QVERIFY(!Find<QPushButton>(m_popup.get(), "btnCopy")->isEnabled());
        QVERIFY(Result()->GetBodyText().isEmpty());
    }

    void copyPutsTheTranslationOnTheClipboard() {
        Start();
        TranslateClipboard(QStringLiteral("book"), QStringLiteral("كتاب"));
        // The clipboard still holds "book" at this point, so finding the translation there
        // afterwards proves that the button wrote it.
        QTest::mouseClick(Find<QPushButton>(m_popup.get(), "btnCopy"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("كتاب"));
    }

    // A password is not read; an empty clipboard says what to do; neither reaches the service.
    void refusedTexts_data() {
        QTest::addColumn<bool>("secret");
        QTest::addColumn<QString>("note");
        QTest::newRow("a password") << true << "strSecretNotRead";
        QTest::newRow("nothing") << false << "strNothingSelected";
    }
    void refusedTexts() {
        QFETCH(bool, secret);
        QFETCH(QString, note);
        Start();
        // Created on the heap because the clipboard takes ownership of it. In the second row it
        // stays without any data, which stands for an empty clipboard.
        auto* data = new QMimeData;
        if (secret) {
            data->setText(QStringLiteral("hunter2"));
            // Password managers on the KDE desktop add this format to mark a copied text as
            // secret. The text itself is ordinary, so only the mark can cause the refusal.
            data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
        }
        QGuiApplication::clipboard()->setMimeData(data);
        m_router->Perform(DesktopCommand::TranslateClipboard);
        // The expected text is looked up by its key, so a changed wording does not break the test.
        QTRY_COMPARE(Shown()->toPlainText(), m_popup->Message(note));
        // A request sent by mistake needs time to arrive; without the pause the empty list would
        // prove nothing.
        QTest::qWait(200);
        QVERIFY(m_service->requests().isEmpty());
    }

    // "Send to the window" puts the selection into the panes, as before the popup.
    void optionSendsTheSelectionToTheWindow() {
        Start();
        // Written while the window already runs, so it takes effect only through the ApplyOptions
        // that follows.
        IniPutString(IniPath(), QStringLiteral("Desktop"), QStringLiteral("SelectionToWindow"),
                     QStringLiteral("1"));
        m_router->ApplyOptions();
        m_service->enqueueTranslation(QStringLiteral("كتاب"));
        QGuiApplication::clipboard()->setText(QStringLiteral("book"));
        m_router->Perform(DesktopCommand::TranslateClipboard);
        QTRY_COMPARE(Result()->GetBodyText(), QStringLiteral("كتاب"));
        QCOMPARE(Source()->GetBodyText(), QStringLiteral("book"));
        QVERIFY(!m_popup->isVisible());
    }

    // The shipped English file's section holds exactly what the popup looks up, as a pass that may
    // write makes it from an empty file; the Arabic file has each of them.
    void shippedLanguageFilesHoldThePopupsTexts() {
        Start();
        const QString path = m_dir->filePath(QStringLiteral("English.ini"));
        // Each resource is switched off, allowed to create entries and pointed at a file that does
        // not exist yet, then switched on again. The order matters: the activation has to find
        // both settings in place, so that it writes the keys it misses into the new file and not
        // into a shipped one.
        for (TsmlLangRes* res : m_popup->findChildren<TsmlLangRes*>()) {
            res->setActive(false);
            res->setAutoCreateMode(true);
            res->setLangFileName(NameFromProgramFolder(path));
            res->setActive(true);
        }
        const QString header = QStringLiteral("[PopupWindow]");
        const QStringList wanted = Keys(ReadFile(path), header);
        // One caption and one message must be present, or the comparisons below could succeed on
        // two empty lists.
        QVERIFY(wanted.contains(QStringLiteral("btnCopy_Caption")));
        QVERIFY(wanted.contains(QStringLiteral("strCannotRead")));
        const QString resources = QStringLiteral(ZN_FIXTURES_DIR "/../../resources/");
        // The English file is compared in order. The Arabic one is compared after sorting, so its
        // order is free, but a missing, extra or doubled key still fails.
        QCOMPARE(Keys(ReadFile(resources + QStringLiteral("English.ini")), header), wanted);
        QStringList arabic = Keys(ReadFile(resources + QStringLiteral("Arabic.ini")), header);
        QStringList sorted = wanted;
        arabic.sort();
        sorted.sort();
        QCOMPARE(arabic, sorted);
    }

    // Listen reads the translation aloud through the window's speech; pressed again, or the popup
    // closed in any way, the reading stops and Listen reads again.
    void listenReadsTheTranslation_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Listen again") << "again";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("a click outside") << "click";
        QTest::newRow("the command again") << "command";
        QTest::newRow("the other direction") << "other";
    }
    void listenReadsTheTranslation() {
        QFETCH(QString, how);
        // Started before the window, so that speech meets a running server. If it cannot start,
        // the test ends with the server's own message.
        SoundServer server;
        QVERIFY2(server.startError().isEmpty(), qPrintable(server.startError()));
        Start();
        // Three sentences give a reading long enough to be still going when it is stopped.
        const QString translation =
            QStringLiteral("One two three four. Five six seven eight. Nine ten eleven.");
        TranslateClipboard(QStringLiteral("كتاب"), translation);
        QVERIFY(Listen()->isEnabled());
        QVERIFY(Listen()->focusPolicy() & Qt::TabFocus);
        QCOMPARE(Listen()->accessibleName(), QStringLiteral("Listen"));
        // Both spies are in place before the click, since a signal emitted earlier would not be
        // counted.
        QSignalSpy asked(m_popup.get(), &PopupWindow::listenRequested);
        QSignalSpy sound(&Speech(), &SpeechCommands::audioStarted);
        QTest::mouseClick(Listen(), Qt::LeftButton);
        QCOMPARE(asked.value(0).value(0).toString(), translation);
        // The speaking state and the caption change within the click itself, so they are checked
        // without waiting; only the sound comes later.
        QVERIFY(Speech().IsSpeaking());
        QCOMPARE(Listen()->text(), QStringLiteral("&Stop"));
        QCOMPARE(Listen()->toolTip(), QStringLiteral("Stop reading the translation aloud"));
        // Waiting for the sound makes the next step stop a reading that can be heard, not one
        // still being prepared.
        QTRY_COMPARE(sound.count(), 1);
        // The first way presses the same button, which by now says Stop. The others act on the
        // popup, and the reading has to end as a side effect of them.
        if (how == QLatin1String("again"))
            QTest::mouseClick(Listen(), Qt::LeftButton);
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(m_popup.get(), Qt::Key_Escape);
        else if (how == QLatin1String("click"))
            QTest::mouseClick(m_popup.get(), Qt::LeftButton, {}, QPoint(-30, -30));
        else if (how == QLatin1String("command"))
            m_router->Perform(DesktopCommand::TranslateSelection);
        else
            QTest::mouseClick(Find<QPushButton>(m_popup.get(), "btnOtherDirection"), Qt::LeftButton);
        QVERIFY(!Speech().IsSpeaking());
        QCOMPARE(Listen()->text(), QStringLiteral("&Listen"));
        QCOMPARE(Listen()->toolTip(), QStringLiteral("Read the translation aloud"));
        // Listen and the other direction leave the popup open; the remaining three ways close it.
        QCOMPARE(m_popup->isVisible(), how == QLatin1String("again") || how == QLatin1String("other"));
    }

    // The panes' Listen takes over: the popup's button reads again.
    void thePanesListenStopsThePopups() {
        SoundServer server;
        QVERIFY2(server.startError().isEmpty(), qPrintable(server.startError()));
        Start();
        TranslateClipboard(QStringLiteral("book"),
                           QStringLiteral("One two three four. Five six seven eight."));
        QTest::mouseClick(Listen(), Qt::LeftButton);
        QCOMPARE(Listen()->text(), QStringLiteral("&Stop"));
        Source()->SetBodyText(QStringLiteral("Nine ten eleven twelve."));
        Speech().Listen(Source());
        // Speech goes on, now with the pane's text, so the popup's button must follow whose text
        // is read and not merely whether something is read.
        QVERIFY(Speech().IsSpeaking());
        QCOMPARE(Listen()->text(), QStringLiteral("&Listen"));
        // The same in reverse: the popup takes over from the pane at once, and one press is
        // enough.
        QTest::mouseClick(Listen(), Qt::LeftButton);
        QVERIFY(Speech().IsSpeaking());
        QCOMPARE(Listen()->text(), QStringLiteral("&Stop"));
    }

    // Where the window's Listen cannot be used, the popup's is disabled with the same reason.
    void listenDisabledWithTheReason_data() {
        // Names the variable that Start will find pointing at an empty folder, so each row takes
        // away one thing that Listen needs.
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no voices") << QByteArray("ESPEAK_DATA_PATH")
                                   << "Listen needs the voices of espeak-ng (Debian package espeak-ng-data)";
        QTest::newRow("no module") << QByteArray("ZN_MODULE_DIR")
                                   << "Listen is not installed (Debian package zarnovel)";
    }
    void listenDisabledWithTheReason() {
        QFETCH(QByteArray, variable);
        QFETCH(QString, reason);
        QTemporaryDir empty;
        // An unset variable reads as an empty array here, which decides below how it is put back.
        const QByteArray before = qgetenv(variable.constData());
        qputenv(variable.constData(), QFile::encodeName(empty.path()));
        Start();
        qputenv(variable.constData(), before);
        // Writing back an empty value would leave the variable set but empty, so one that was
        // unset before is removed again.
        if (before.isEmpty())
            qunsetenv(variable.constData());
        // With a translation shown the button would normally be enabled, so its disabled state can
        // come only from what is missing.
        TranslateClipboard(QStringLiteral("book"), QStringLiteral("كتاب"));
        QVERIFY(!Listen()->isEnabled());
        QCOMPARE(Listen()->toolTip(), reason);
    }

    // The popup reads the language chosen when it was made, and another one chosen while it shows:
    // its captions, its messages (the one it shows too) and its direction, from the language files.
    void followsTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::newRow("English, then Arabic") << "English.ini"
                                              << "Arabic.ini";
        QTest::newRow("Arabic, then English") << "Arabic.ini"
                                              << "English.ini";
    }
    void followsTheInterfaceLanguage() {
        QFETCH(QString, first);
        QFETCH(QString, then);
        LanguageFolder languages;
        const QString listen = QStringLiteral("strListen");
        // Checks the test's own ground: if both files had the same word, a popup that ignored the
        // change would pass.
        QVERIFY(languages.value(first, QStringLiteral("PopupWindow"), listen) !=
                languages.value(then, QStringLiteral("PopupWindow"), listen));
        // Chosen before Start, because the popup takes its first language when it is made.
        CurrentLangFile::Choose(languages.path(first), InterfaceLanguage::Digits::Usual);
        Start();
        // The answer never comes, so the popup stays at its "translating" message and the change
        // of language meets a message on show.
        m_service->enqueueStall();
        QGuiApplication::clipboard()->setText(QStringLiteral("book"));
        m_router->Perform(DesktopCommand::TranslateClipboard);
        QTRY_COMPARE(m_service->requests().size(), 1);
        QVERIFY(m_popup->isVisible());
        // The first round checks the language the popup was made with; the second switches to the
        // other file and repeats the checks on the same popup.
        for (const QString& file : {first, then}) {
            if (file == then)
                CurrentLangFile::Choose(languages.path(file), InterfaceLanguage::Digits::Usual);
            const auto text = [&](const QString& key) {
                return languages.value(file, QStringLiteral("PopupWindow"), key);
            };
            QCOMPARE(Find<QPushButton>(m_popup.get(), "btnCopy")->text(),
                     text(QStringLiteral("btnCopy_Caption")));
            QCOMPARE(Find<QPushButton>(m_popup.get(), "btnOtherDirection")->text(),
                     text(QStringLiteral("btnOtherDirection_Caption")));
            QCOMPARE(Listen()->text(), text(QStringLiteral("strListen")));
            QCOMPARE(Listen()->toolTip(), text(QStringLiteral("strListenHint")));
            QCOMPARE(Shown()->accessibleName(), text(QStringLiteral("strTranslationName")));
            // The message was already on show before the switch, so it has to be put into the new
            // language and not just used for the next one.
            QCOMPARE(Shown()->toPlainText(), text(QStringLiteral("strTranslating")));
            QCOMPARE(m_popup->isRightToLeft(), file == QLatin1String("Arabic.ini"));
        }
    }

    // Nobody reads what a closed popup would show: its translation stops, and the window may translate.
    void closingCancelsTheTranslation() {
        Start();
        // A stalled answer keeps the translation running until Escape, so its end can come only
        // from the closing.
        m_service->enqueueStall();
        QGuiApplication::clipboard()->setText(QStringLiteral("book"));
        m_router->Perform(DesktopCommand::TranslateClipboard);
        QTRY_COMPARE(m_service->requests().size(), 1);
        // The popup translates through the window's session, so the window counts as busy too and
        // could not start its own.
        QVERIFY(m_form->IsTranslating());
        QTest::keyClick(m_popup.get(), Qt::Key_Escape);
        // The cancelling may finish after the key press returns, so the state is polled.
        QTRY_VERIFY(!m_form->IsTranslating());
        QVERIFY(Result()->GetBodyText().isEmpty());
    }
};

ZN_APPLICATION_TEST_MAIN(TestPopup)

#include "test_popup.moc"
