#include "MainWindowFixture.h"
#include "MainWindowFocusChain.h"
#include "mainwindow/RichTextPane.h"
#include "settings/IniAccess.h"
#include "support/StandInService.h"
#include "translation/Translation.h"

#include <QClipboard>
#include <QGroupBox>
#include <QHelpEvent>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>

// The main window from the keyboard: each command has a shortcut that works with the focus in a
// pane, the buttons' hints name them, and while a translation runs only the commands that the
// window takes then (cancel, quit, the text size) answer.
class TestShortcuts : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<TfrmMain> m_form;
    // Both panes belong to m_form. Start() sets the pointers, and they must not be used after
    // cleanup() has released the window.
    RichTextPane* m_source = nullptr;
    RichTextPane* m_result = nullptr;
    // Filled by the callbacks that Start() and WatchForPreview() install, and emptied by init() so
    // that one data row does not see the dialogs of another.
    int m_openDialogs = 0;
    QStringList m_previews;
    QStringList m_saved;

    QString IniPath() const { return m_dir->filePath(QStringLiteral("Zarnovel.ini")); }

    // Brings the window to the state that the tests compare with. m_service must exist by now, as
    // its port goes into the settings, and the settings must be written before the window reads
    // them. Answers can be queued after this call, since opening the window starts no translation.
    void Start() {
        QVERIFY(WriteFile(
            IniPath(),
            QStringLiteral("[Service]\nWebAddress=http://"
                           "translate.google.com\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%1\n")
                .arg(m_service->port())
                .toUtf8()));
        m_form = ShowMainWindow(IniPath());
        // QApplication::focusWidget() gives a widget only while a window of the program is active,
        // and Press() and the Tab test depend on it.
        QApplication::setActiveWindow(m_form.get());
        // The callback takes the place of the file dialog. Its empty answer means that no file was
        // chosen, so the panes keep their text and the count alone shows that the command ran.
        m_form->setOpenDialog([this](QFileDialog&) {
            ++m_openDialogs;
            return QString();
        });
        m_source = Find<RichTextPane>(m_form.get(), "E1");
        m_result = Find<RichTextPane>(m_form.get(), "e2");
        m_source->SetBodyText(QStringLiteral("hello"));
        m_result->SetBodyText(QStringLiteral("world"));
        // A known text, so that a test can tell "nothing was copied" from "the same text was
        // copied".
        QApplication::clipboard()->setText(QStringLiteral("before"));
        for (RichTextPane* pane : {m_source, m_result})
            pane->setSaveDialog([this, pane](QWidget*, const QString&) {
                m_saved << pane->objectName();
                return QString();
            });
    }

    // The focus is checked before the key is sent, because a control that refused it would make
    // the row test another situation than its name says. The control is found by its object name,
    // so a data row can give it as plain text.
    void Press(const QString& focus, QKeyCombination keys) {
        auto* target = Find<QWidget>(m_form.get(), focus.toLatin1().constData());
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
    }

    void StartStalledTranslation() {
        // The stall has to be queued before the click. Once the request has arrived, the window
        // waits for an answer that does not come, which leaves the translation running for as long
        // as the test needs it.
        m_service->enqueueStall();
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
        QVERIFY(m_service->waitForRequests(1, 5000));
        QVERIFY(m_form->IsTranslating());
    }

    // A print preview that opens is recorded and closed.
    void WatchForPreview() {
        // Has to be called before the key that may open the preview: a modal dialog would
        // otherwise stand open with nobody to close it. The handler notes the title first, and
        // reject() then lets the window go on.
        OnNextModal<QPrintPreviewDialog>([this](QPrintPreviewDialog* dialog) {
            m_previews.append(dialog->windowTitle());
            dialog->reject();
        });
    }

    // The window's own figure and the fonts of both panes must agree; a change that reached one
    // pane alone fails here.
    void VerifyTextSize(int pixels) {
        QCOMPARE(m_form->TextSize(), pixels);
        QCOMPARE(m_source->font().pixelSize(), pixels);
        QCOMPARE(m_result->font().pixelSize(), pixels);
    }

private slots:
    // Runs before each data row as well as before each test, so a row starts with a new service,
    // an empty queue and a new settings file.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
        m_openDialogs = 0;
        m_previews.clear();
        m_saved.clear();
    }
    void cleanup() {
        m_form.reset();
        m_service.reset();
        m_dir.reset();
    }

    // Each row gives the keys, the object name of the control that has the focus, and a word that
    // command() uses to choose its checks. A new word needs its own branch there, since an unknown
    // one ends in the text size check.
    void command_data() {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("command");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+Return in the source pane") << QKeyCombination(ctrl, Qt::Key_Return) << "E1"
                                                        << "translate";
        // The keypad's Enter is another key code than Return and carries the keypad modifier, so
        // it needs a row of its own.
        QTest::newRow("Ctrl+Enter of the keypad in the result pane")
            << QKeyCombination(ctrl | Qt::KeypadModifier, Qt::Key_Enter) << "e2"
            << "translate";
        QTest::newRow("Ctrl+D in the source pane") << QKeyCombination(ctrl, Qt::Key_D) << "E1"
                                                   << "direction";
        QTest::newRow("Ctrl+D on a direction button") << QKeyCombination(ctrl, Qt::Key_D) << "rbEngToChn"
                                                      << "direction";
        QTest::newRow("Ctrl+Shift+S in the result pane") << QKeyCombination(ctrlShift, Qt::Key_S) << "e2"
                                                         << "swap";
        QTest::newRow("Ctrl+O on the translate button") << QKeyCombination(ctrl, Qt::Key_O) << "btnTranslate"
                                                        << "open";
        QTest::newRow("Ctrl+O in the source pane") << QKeyCombination(ctrl, Qt::Key_O) << "E1"
                                                   << "open";
        const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
        // The focus is in the pane that the command does not act on. This shows that the keys
        // choose the pane, not the focus; the other copy, clear, save and paste rows are built the
        // same way.
        QTest::newRow("Ctrl+Shift+C in the source pane") << QKeyCombination(ctrlShift, Qt::Key_C) << "E1"
                                                         << "copy result";
        QTest::newRow("Ctrl+Alt+C in the result pane") << QKeyCombination(ctrlAlt, Qt::Key_C) << "e2"
                                                       << "copy source";
        QTest::newRow("Ctrl+Shift+Backspace in the result pane")
            << QKeyCombination(ctrlShift, Qt::Key_Backspace) << "e2"
            << "clear source";
        QTest::newRow("Ctrl+Shift+Delete in the source pane")
            << QKeyCombination(ctrlShift, Qt::Key_Delete) << "E1"
            << "clear result";
        QTest::newRow("Ctrl+S in the result pane") << QKeyCombination(ctrl, Qt::Key_S) << "e2"
                                                   << "save source";
        QTest::newRow("Ctrl+Alt+S in the source pane") << QKeyCombination(ctrlAlt, Qt::Key_S) << "E1"
                                                       << "save result";
        QTest::newRow("Ctrl+Shift+V in the result pane") << QKeyCombination(ctrlShift, Qt::Key_V) << "e2"
                                                         << "paste source";
        QTest::newRow("Ctrl+Alt+V in the source pane") << QKeyCombination(ctrlAlt, Qt::Key_V) << "E1"
                                                       << "paste result";
        QTest::newRow("Ctrl+P in the result pane") << QKeyCombination(ctrl, Qt::Key_P) << "e2"
                                                   << "print";
        QTest::newRow("Ctrl+Q in the source pane") << QKeyCombination(ctrl, Qt::Key_Q) << "E1"
                                                   << "quit";
        QTest::newRow("Ctrl+Plus") << QKeyCombination(ctrl, Qt::Key_Plus) << "E1"
                                   << "larger";
        QTest::newRow("Ctrl+= (plus without Shift)") << QKeyCombination(ctrl, Qt::Key_Equal) << "e2"
                                                     << "larger";
        // The focus is on a button here, so the text size keys are shown to work outside the panes
        // too.
        QTest::newRow("Ctrl+Minus") << QKeyCombination(ctrl, Qt::Key_Minus) << "btnHelp"
                                    << "smaller";
        QTest::newRow("Ctrl+0") << QKeyCombination(ctrl, Qt::Key_0) << "E1"
                                << "described size";
    }
    // Prepares what the row's command needs, presses the keys once and then checks the effect by
    // the command word. The last checks look for side effects: an unwanted translation or a
    // changed pane.
    void command() {
        QFETCH(QKeyCombination, keys);
        QFETCH(QString, focus);
        QFETCH(QString, command);
        Start();
        // Queued for all rows, though only "translate" uses it; what is left over goes away with
        // the service in cleanup().
        m_service->enqueueTranslation(QStringLiteral("مرحبا"));
        // Counts clicks of the translate button. The shortcut must cause exactly one, and the
        // other commands none.
        QSignalSpy translate(Find<QPushButton>(m_form.get(), "btnTranslate"), &QPushButton::clicked);
        // The window opens at 14, so the size is first moved to 20; without that, going back to 14
        // would change nothing that could be seen.
        if (command == QLatin1String("described size"))
            m_form->SetTextSize(20);
        if (command == QLatin1String("print"))
            WatchForPreview();
        // What is pasted is the program's own last copy: the other pane's text, copied by its key.
        if (command == QLatin1String("paste source"))
            Press(focus, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_C));
        if (command == QLatin1String("paste result"))
            Press(focus, QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_C));
        // For "paste source" the clipboard now holds "world" from the result pane, and the paste
        // makes both panes "world". For "paste result" it holds "hello", and both panes become
        // "hello".
        Press(focus, keys);
        if (command == QLatin1String("translate")) {
            QCOMPARE(translate.size(), 1);
            QTRY_VERIFY(!m_form->IsTranslating());
            QCOMPARE(m_result->GetBodyText(), QStringLiteral("مرحبا"));
        } else if (command == QLatin1String("direction")) {
            // The direction starts at 0 with rbEngToChn checked. The first press gives 1 and the
            // second gives 0 again, and the settings file must follow right after each press, not
            // when the window closes.
            QVERIFY(Find<QRadioButton>(m_form.get(), "rbChnToEng")->isChecked());
            QCOMPARE(IniGetInteger(IniPath(), QStringLiteral("General"), QStringLiteral("Direction")), 1);
            Press(focus, keys);
            QVERIFY(Find<QRadioButton>(m_form.get(), "rbEngToChn")->isChecked());
            QCOMPARE(IniGetInteger(IniPath(), QStringLiteral("General"), QStringLiteral("Direction")), 0);
        } else if (command == QLatin1String("swap")) {
            QCOMPARE(m_source->GetBodyText(), QStringLiteral("world"));
            QCOMPARE(m_result->GetBodyText(), QStringLiteral("hello"));
        } else if (command == QLatin1String("open")) {
            QCOMPARE(m_openDialogs, 1);
        } else if (command == QLatin1String("copy result")) {
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("world"));
        } else if (command == QLatin1String("copy source")) {
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hello"));
        } else if (command.startsWith(QLatin1String("clear"))) {
            // "clear source" leaves an empty source and "world"; "clear result" leaves "hello" and
            // an empty result. Both panes are compared, so clearing the wrong one or both fails.
            const bool source = command == QLatin1String("clear source");
            QCOMPARE(m_source->GetBodyText(), source ? QString() : QStringLiteral("hello"));
            QCOMPARE(m_result->GetBodyText(), source ? QStringLiteral("world") : QString());
        } else if (command.startsWith(QLatin1String("save"))) {
            // Comparing the whole list also fails if the dialog was asked for twice or by both
            // panes.
            QCOMPARE(m_saved, QStringList{command == QLatin1String("save source") ? "E1" : "e2"});
        } else if (command.startsWith(QLatin1String("paste"))) {
            const QString copied =
                command == QLatin1String("paste source") ? QStringLiteral("world") : QStringLiteral("hello");
            QCOMPARE(m_source->GetBodyText(), copied);
            QCOMPARE(m_result->GetBodyText(), copied);
        } else if (command == QLatin1String("print")) {
            // Waits with the event loop running, so the preview may also open after the key press
            // has returned.
            QTRY_COMPARE(m_previews.size(), 1);
        } else if (command == QLatin1String("quit")) {
            // Closing hides the window but does not delete it: m_form still owns it, and the pane
            // checks below still read from it.
            QVERIFY(!m_form->isVisible());
        } else {
            // One step is one pixel from the starting 14: 15 for larger and 13 for smaller. The
            // described size comes back from 20 to 14.
            VerifyTextSize(command == QLatin1String("larger")    ? 15
                           : command == QLatin1String("smaller") ? 13
                                                                 : 14);
        }
        if (command != QLatin1String("translate"))
            QCOMPARE(translate.size(), 0);
        // The pane that had the focus took no key of the shortcut.
        if (command != QLatin1String("swap") && command != QLatin1String("translate") &&
            !command.startsWith(QLatin1String("clear")) && !command.startsWith(QLatin1String("paste"))) {
            QCOMPARE(m_source->GetBodyText(), QStringLiteral("hello"));
            QCOMPARE(m_result->GetBodyText(), QStringLiteral("world"));
        }
    }

    void returnInAPaneBreaksTheLine() {
        Start();
        QSignalSpy translate(Find<QPushButton>(m_form.get(), "btnTranslate"), &QPushButton::clicked);
        // The caret goes to the end first, so that the break comes after "hello" and the typed
        // word lands on the second line.
        m_source->moveCursor(QTextCursor::End);
        Press(QStringLiteral("E1"), QKeyCombination(Qt::Key_Return));
        QTest::keyClicks(m_source, QStringLiteral("there"));
        QCOMPARE(m_source->GetBodyText(), QStringLiteral("hello\r\nthere"));
        QCOMPARE(translate.size(), 0);
    }

    // The outcome words choose the expected state in whileTranslating(): "held back" changes
    // nothing, "larger" changes the text size alone, and "cancelled" and "closed" end the
    // translation.
    void whileTranslating_data() {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<QString>("outcome");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+D is held back") << QKeyCombination(ctrl, Qt::Key_D) << "held back";
        QTest::newRow("Ctrl+Shift+S is held back") << QKeyCombination(ctrlShift, Qt::Key_S) << "held back";
        QTest::newRow("Ctrl+O is held back") << QKeyCombination(ctrl, Qt::Key_O) << "held back";
        QTest::newRow("Ctrl+Shift+C is held back") << QKeyCombination(ctrlShift, Qt::Key_C) << "held back";
        QTest::newRow("Ctrl+P is held back") << QKeyCombination(ctrl, Qt::Key_P) << "held back";
        QTest::newRow("Ctrl+Return cancels, as the button does")
            << QKeyCombination(ctrl, Qt::Key_Return) << "cancelled";
        QTest::newRow("Ctrl+Q closes, as the close box does") << QKeyCombination(ctrl, Qt::Key_Q) << "closed";
        QTest::newRow("Ctrl+Plus changes the text size") << QKeyCombination(ctrl, Qt::Key_Plus) << "larger";
    }
    // Presses one shortcut in the middle of a stalled translation. The same checks run for all
    // rows, so a key that should be held back is also caught when it does something other than its
    // own command.
    void whileTranslating() {
        QFETCH(QKeyCombination, keys);
        QFETCH(QString, outcome);
        Start();
        StartStalledTranslation();
        // No row expects a preview. The watcher is there so that one that opens by mistake is
        // recorded and closed, and the test fails instead of hanging.
        WatchForPreview();
        Press(QStringLiteral("E1"), keys);
        // That nothing happens cannot be waited for, so a fixed 200 ms gives a late effect the
        // time to show.
        QTest::qWait(200);
        QCOMPARE(m_previews, QStringList());
        QCOMPARE(m_openDialogs, 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(Find<QRadioButton>(m_form.get(), "rbEngToChn")->isChecked());
        QCOMPARE(m_source->GetBodyText(), QStringLiteral("hello"));
        // Changing the text size must leave the translation running, just as a key that is held
        // back does; cancelling and closing both end it.
        QCOMPARE(m_form->IsTranslating(),
                 outcome == QLatin1String("held back") || outcome == QLatin1String("larger"));
        QCOMPARE(m_form->isVisible(), outcome != QLatin1String("closed"));
        QCOMPARE(m_form->TextSize(), outcome == QLatin1String("larger") ? 15 : 14);
        // The result text is not compared after closing. In the other rows it is either the
        // cancelled text or the waiting text, which replaced "world" when the translation began.
        if (outcome == QLatin1String("cancelled"))
            QCOMPARE(m_result->GetBodyText(), QString::fromLatin1(TranslationOutcome::CancelledText));
        else if (outcome != QLatin1String("closed"))
            QCOMPARE(m_result->GetBodyText(), QStringLiteral("Translation, please wait ..."));
    }

    // The hint names the shortcut; the hint itself stays as the form gives it, so that a language
    // file that translates it keeps the shortcut in the shown hint.
    void hintsNameTheirShortcuts_data() {
        // "hint" is the tool tip property that the control holds, and "shown" is the text that
        // really appears. With an empty hint, the shown text takes its name from the control's
        // caption or title.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("shown");
        QTest::newRow("btnOpen") << "btnOpen"
                                 << "Open"
                                 << "Open (Ctrl+O)";
        QTest::newRow("btnSwap") << "btnSwap"
                                 << "Swap"
                                 << "Swap (Ctrl+Shift+S)";
        QTest::newRow("btnCopy2") << "btnCopy2"
                                  << "Copy To Clipboard"
                                  << "Copy To Clipboard (Ctrl+Shift+C)";
        QTest::newRow("btnPrint") << "btnPrint"
                                  << "Print"
                                  << "Print (Ctrl+P)";
        QTest::newRow("btnTranslate, named by its caption") << "btnTranslate"
                                                            << ""
                                                            << "Translate (Ctrl+Return)";
        QTest::newRow("rgDirection, named by its title") << "rgDirection"
                                                         << ""
                                                         << "Translation Direction (Ctrl+D)";
        QTest::newRow("btnCopy") << "btnCopy"
                                 << "Copy To Clipboard"
                                 << "Copy To Clipboard (Ctrl+Alt+C)";
        QTest::newRow("btnSave, the source's") << "btnSave"
                                               << "Save"
                                               << "Save (Ctrl+S)";
        QTest::newRow("btnSave2, the result's") << "btnSave2"
                                                << "Save"
                                                << "Save (Ctrl+Alt+S)";
        QTest::newRow("btnClear2") << "btnClear2"
                                   << "Clear"
                                   << "Clear (Ctrl+Shift+Del)";
        QTest::newRow("btnPaste") << "btnPaste"
                                  << "Paste From Clipboard"
                                  << "Paste From Clipboard (Ctrl+Shift+V)";
        // The counterpart to the other rows: a control without a shortcut shows its hint
        // unchanged.
        QTest::newRow("Label1, a link and no command button") << "Label1"
                                                              << "FREE DOWNLOAD NOW"
                                                              << "FREE DOWNLOAD NOW";
    }
    void hintsNameTheirShortcuts() {
        QFETCH(QString, control);
        QFETCH(QString, hint);
        QFETCH(QString, shown);
        Start();
        auto* widget = Find<QWidget>(m_form.get(), control.toLatin1().constData());
        QCOMPARE(widget->toolTip(), hint);
        // Sends the tool tip event straight to the control, so the test needs neither a mouse
        // pointer nor the usual delay. The point lies just inside the control and is also given in
        // screen coordinates, as the event requires.
        const auto showHint = [widget] {
            const QPoint at(5, 5);
            QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
            QApplication::sendEvent(widget, &event);
        };
        showHint();
        QTRY_COMPARE(QToolTip::text(), shown);
        QToolTip::hideText();
        // A control without a hint of its own has nothing here that a language file could
        // translate.
        if (!hint.isEmpty()) {
            widget->setToolTip(QStringLiteral("Öffnen"));
            showHint();
            // The earlier hint can stay for a moment after hideText(), so the test waits for the
            // new beginning before it compares the whole text.
            QTRY_VERIFY(QToolTip::text().startsWith(QStringLiteral("Öffnen")));
            // Puts the new word into the expected text: "Open (Ctrl+O)" becomes "Öffnen (Ctrl+O)".
            // The shortcut must stay although the hint was replaced after the window was made.
            QCOMPARE(QToolTip::text(), shown.replace(hint, QStringLiteral("Öffnen")));
            QToolTip::hideText();
        }
    }

    // Tab visits every control that takes the focus, the buttons beside the panes included, from
    // the top of the window to the bottom, and within a row from left to right, and then comes
    // back to the first. Of the two direction buttons Tab visits the checked one (the arrows move
    // between them).
    void focusRunsTopToBottom_data() {
        // Two sizes, because the order is checked by position and must also hold when the controls
        // have moved and stretched with the window.
        QTest::addColumn<QSize>("size");
        QTest::newRow("described") << QSize(528, 545);
        QTest::newRow("larger") << QSize(900, 800);
    }
    void focusRunsTopToBottom() {
        QFETCH(QSize, size);
        Start();
        m_form->resize(size);
        m_source->setFocus();
        QList<QWidget*> visited{QApplication::focusWidget()};
        // Goes on until Tab is back at the source pane. The first condition lets the loop begin
        // while the list holds one entry, and the limit of 40 ends it if the focus runs in a
        // circle that leaves out the start.
        for (int i = 0; i < 40 && (visited.size() == 1 || visited.last() != visited.first()); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        // Fails if the limit was reached before the focus came back. The repeated first entry is
        // then removed, so each control is compared once.
        QCOMPARE(visited.last(), visited.first());
        visited.removeLast();
        QStringList names;
        for (qsizetype i = 0; i < visited.size(); ++i) {
            names << visited[i]->objectName();
            if (i == 0)
                continue;
            // The controls may have different parents, so their top left corners are compared in
            // the window's coordinates. After (60, 40), a control at (90, 40) or (5, 80) is in
            // order, but one at (10, 40) is not. Controls count as one row only if their tops are
            // exactly equal. The step from the last control back to the first is not compared.
            const QPoint here = visited[i]->mapTo(m_form.get(), QPoint());
            const QPoint before = visited[i - 1]->mapTo(m_form.get(), QPoint());
            QVERIFY2(here.y() > before.y() || (here.y() == before.y() && here.x() > before.x()),
                     qPrintable(names.join(QStringLiteral(", "))));
        }
        QCOMPARE(names, MainWindowFocusChain());
        // Nothing that takes the focus is left out of the chain.
        for (QWidget* widget : m_form->findChildren<QWidget*>()) {
            // Tab focus must be part of the policy, so a control that takes the focus by a click
            // alone is not expected. One with a focus proxy hands the focus on and would never be
            // seen holding it.
            const bool focusable = (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
                                   widget->isVisible() && widget->isEnabled() && !widget->focusProxy();
            // rbEngToChn is checked at the start, so rbChnToEng is the one focusable control that
            // Tab passes over.
            if (focusable && widget != Find<QRadioButton>(m_form.get(), "rbChnToEng"))
                QVERIFY2(visited.contains(widget), qPrintable(widget->objectName()));
        }
    }
};

ZN_APPLICATION_TEST_MAIN(TestShortcuts)
#include "test_shortcuts.moc"
