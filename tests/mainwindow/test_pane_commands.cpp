/*
 * Drives a main window through its small tool buttons and checks the two text panes, the
 * clipboard, the file dialogs and the paste on activation from the outside. init() makes a fresh
 * temporary folder before a test or data row, and the test then calls Start(), because the
 * settings file has to lie there before the window is made. Start() also sets the window and pane
 * pointers that the other helpers use, so they must not run earlier. Modal dialogs hold up the
 * click that opens them, so their answers are arranged before the click. A named pipe stands in
 * for a file whose loading takes as long as a test wants.
 */
#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "shell/untCommon.h"
#include "support/FifoWatch.h"
#include "support/FifoWriter.h"
#include "support/FileSizeLimit.h"
#include "support/StandInService.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

// The small buttons beside the panes, the automatic paste on activation and the panes' time-out.
class TestPaneCommands : public QObject {
    Q_OBJECT

private:
    // Declared before the window so that, should the members be destroyed without cleanup(), the
    // window still goes first and the folder with its settings file last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmMain> m_form;
    // Children of the window, not owned here. Both pointers are stale after cleanup() until the
    // next Start() looks them up again.
    RichTextPane* m_source = nullptr;
    RichTextPane* m_result = nullptr;

    // An empty name gives the folder itself, which saveCutShortKeepsTheOldFile() uses to list its
    // files.
    QString Path(const QString& name) const { return m_dir->filePath(name); }

    // Without settings no file is written, so the window starts with the path of a settings file
    // that doesn't exist. The method returns void because QVERIFY leaves a function with a plain
    // return.
    void Start(const QByteArray& settings = {}) {
        if (!settings.isEmpty())
            QVERIFY(WriteFile(Path(QStringLiteral("Zarnovel.ini")), settings));
        m_form = ShowMainWindow(Path(QStringLiteral("Zarnovel.ini")));
        // Makes the window the active one in Qt's own records, whatever the desktop does with
        // focus. SwitchAwayAndBack() needs this, as a window that isn't active has nothing to
        // lose.
        QApplication::setActiveWindow(m_form.get());
        m_source = Find<RichTextPane>(m_form.get(), "E1");
        m_result = Find<RichTextPane>(m_form.get(), "e2");
    }

    // The temporary from toLatin1() lives until the whole expression ends, so the pointer from
    // constData() stays valid during the lookup. Splitting this into two statements would need a
    // named QByteArray.
    void Click(const QString& button) {
        QTest::mouseClick(Find<QToolButton>(m_form.get(), button.toLatin1().constData()), Qt::LeftButton);
    }

    // Lets data rows pick a pane by name. The spelling matters, as the names differ in case too:
    // "E1" is the source pane, "e2" the result pane.
    RichTextPane* Pane(const QString& name) const {
        return Find<RichTextPane>(m_form.get(), name.toLatin1().constData());
    }

    // The user switches to another program and back: the window and the program are both
    // deactivated and then activated again.
    void SwitchAwayAndBack() {
        // The events of going away are processed before the return begins, so reactions to both
        // halves run in their real order. The return itself gives two triggers, the window's
        // activation and the program's signal, which is why a copied text has to be protected
        // against being pasted twice.
        QApplication::setActiveWindow(nullptr);
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(m_form.get());
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QCoreApplication::processEvents();
    }

    // Loads a file through the open button, the window's own open dialog choosing it.
    QString OpenThroughButton(const QString& fileName) {
        // The file name is captured by value because the window keeps the function after this
        // method has returned.
        m_form->setOpenDialog([fileName](QFileDialog&) { return fileName; });
        QSignalSpy finished(m_source, &RichTextPane::loadFinished);
        Click(QStringLiteral("btnOpen"));
        // wait() counts just the signals that come after it starts, so the load has to report its
        // end from the event loop and not during the click. QVERIFY can't be used in a function
        // that returns a string; the odd text returned instead makes the caller's comparison fail
        // with a readable reason.
        if (!finished.wait(5000))
            return QStringLiteral("(not loaded)");
        return m_source->GetBodyText();
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        // The window goes first, while its settings file and folder still exist.
        m_form.reset();
        m_dir.reset();
    }

    void pasteBeforeAnyCopy() {
        Start();
        m_source->SetBodyText(QStringLiteral("typed"));
        m_result->SetBodyText(QStringLiteral("result"));
        Click(QStringLiteral("btnPaste"));
        // With nothing copied yet the two paste buttons differ: the source pane takes the empty
        // text and loses "typed", while the result pane below keeps "result".
        QCOMPARE(m_source->GetBodyText(), QString());
        Click(QStringLiteral("btnPaste2"));
        QCOMPARE(m_result->GetBodyText(), "result");
    }

    void copyThenPaste_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("copyButton");
        QTest::addColumn<QString>("pasteButton");
        QTest::addColumn<QString>("to");
        QTest::newRow("source to result") << "E1"
                                          << "btnCopy"
                                          << "btnPaste2"
                                          << "e2";
        QTest::newRow("result to source") << "e2"
                                          << "btnCopy2"
                                          << "btnPaste"
                                          << "E1";
    }
    void copyThenPaste() {
        QFETCH(QString, from);
        QFETCH(QString, copyButton);
        QFETCH(QString, pasteButton);
        QFETCH(QString, to);
        Start();
        // A line break of two characters, Arabic letters and markup characters in one text: a copy
        // that went through HTML, or that turned \r\n into \n, would no longer compare equal.
        const QString text = QStringLiteral("first line\r\nمرحبا <b> & more");
        Pane(from)->SetBodyText(text);
        Pane(to)->SetBodyText(QStringLiteral("old"));
        Click(copyButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        Click(pasteButton);
        QCOMPARE(Pane(to)->GetBodyText(), text);
        QCOMPARE(Pane(from)->GetBodyText(), text);
    }

    void copyFromEmptyPane_data() {
        QTest::addColumn<QString>("copyButton");
        QTest::addColumn<QString>("sourceText");
        QTest::addColumn<QString>("resultText");
        QTest::newRow("source pane") << "btnCopy"
                                     << ""
                                     << "result";
        QTest::newRow("result pane") << "btnCopy2"
                                     << "source"
                                     << "";
    }
    void copyFromEmptyPane() {
        QFETCH(QString, copyButton);
        QFETCH(QString, sourceText);
        QFETCH(QString, resultText);
        Start();
        // Fills the clipboard and the remembered text first. Without this earlier copy both would
        // be empty anyway, and the checks below couldn't tell a copy of an empty pane from a click
        // that did nothing.
        m_source->SetBodyText(QStringLiteral("earlier"));
        Click(QStringLiteral("btnCopy"));
        m_source->SetBodyText(sourceText);
        m_result->SetBodyText(resultText);
        Click(copyButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        // The remembered text is empty too: pasting into the result pane does nothing.
        Click(QStringLiteral("btnPaste2"));
        // Had the remembered text survived the empty copy, "earlier" would show up here, in place
        // of "result" in the first row and in the empty result pane in the second.
        QCOMPARE(m_result->GetBodyText(), resultText);
        QCOMPARE(m_source->GetBodyText(), sourceText);
    }

    void otherProgramsClipboardIsNeverPasted() {
        Start("[General]\nAutoPaste=1\n");
        m_source->SetBodyText(QStringLiteral("ours"));
        Click(QStringLiteral("btnCopy"));
        // Stands for a copy made in another program: the system clipboard changes while the
        // window's own remembered text stays "ours".
        QGuiApplication::clipboard()->setText(QStringLiteral("theirs"));
        m_source->SetBodyText(QStringLiteral("typed"));
        SwitchAwayAndBack();
        // The automatic paste takes the remembered text, not the clipboard. The paste buttons
        // below are held to the same rule.
        QCOMPARE(m_source->GetBodyText(), "ours");
        Click(QStringLiteral("btnPaste2"));
        QCOMPARE(m_result->GetBodyText(), "ours");
        m_source->SetBodyText(QStringLiteral("typed"));
        Click(QStringLiteral("btnPaste"));
        QCOMPARE(m_source->GetBodyText(), "ours");
        // Pasting must not write to the clipboard either, so the other program's text is still
        // there after three pastes.
        QCOMPARE(QGuiApplication::clipboard()->text(), "theirs");
    }

    void clear_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty source pane") << "btnClear"
                                           << "E1"
                                           << "e2"
                                           << "";
        QTest::newRow("empty result pane") << "btnClear2"
                                           << "e2"
                                           << "E1"
                                           << "";
        QTest::newRow("source pane with text") << "btnClear"
                                               << "E1"
                                               << "e2"
                                               << "one\r\ntwo";
        QTest::newRow("result pane with text") << "btnClear2"
                                               << "e2"
                                               << "E1"
                                               << "one\r\ntwo";
    }
    void clear() {
        QFETCH(QString, button);
        QFETCH(QString, pane);
        QFETCH(QString, other);
        QFETCH(QString, text);
        Start();
        Pane(pane)->SetBodyText(text);
        Pane(other)->SetBodyText(QStringLiteral("stays"));
        // The revision counts edits and not differences in the text, so it shows whether clearing
        // an empty pane touched the document at all. Comparing texts would find "" equal to "" in
        // both cases.
        const int revision = Pane(pane)->document()->revision();
        Click(button);
        QCOMPARE(Pane(pane)->GetBodyText(), QString());
        QCOMPARE(Pane(other)->GetBodyText(), "stays");
        if (text.isEmpty())
            QCOMPARE(Pane(pane)->document()->revision(), revision);
    }

    void automaticPaste_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("pasteIntoResult");
        QTest::addColumn<QString>("expected");
        QTest::newRow("on: the copied text comes in")
            << QByteArray("[General]\nAutoPaste=1\n") << false << "copied result";
        QTest::newRow("off") << QByteArray("[General]\nAutoPaste=0\n") << false << "typed";
        // Pasting by hand into the result pane uses up the copy as well, so the return to the
        // window finds nothing to paste and "typed" stays.
        QTest::newRow("on, after a paste into the result pane")
            << QByteArray("[General]\nAutoPaste=1\n") << true << "typed";
    }
    void automaticPaste() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, pasteIntoResult);
        QFETCH(QString, expected);
        Start(settings);
        m_result->SetBodyText(QStringLiteral("copied result"));
        Click(QStringLiteral("btnCopy2"));
        // The result pane already holds "copied result", so this paste doesn't alter its text.
        // What it changes is that the copy now counts as used.
        if (pasteIntoResult)
            Click(QStringLiteral("btnPaste2"));
        m_source->SetBodyText(QStringLiteral("typed"));
        SwitchAwayAndBack();
        QCOMPARE(m_source->GetBodyText(), expected);
        // A second activation of the same switch finds nothing left to do.
        const int revision = m_source->document()->revision();
        QApplication::setActiveWindow(m_form.get());
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(m_source->document()->revision(), revision);
        QCOMPARE(m_result->GetBodyText(), "copied result");
    }

    void automaticPasteRunsOnProgramActivation() {
        Start("[General]\nAutoPaste=1\n");
        m_result->SetBodyText(QStringLiteral("copied result"));
        Click(QStringLiteral("btnCopy2"));
        m_source->SetBodyText(QStringLiteral("typed"));
        // The window stays active throughout, so the program's signal is the sole trigger here and
        // has to be enough by itself.
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(m_source->GetBodyText(), "copied result");
    }

    // A copied text is pasted once: what the user types afterwards stays through any number of
    // returns to the window, until a new copy.
    void automaticPasteOncePerCopy_data() {
        QTest::addColumn<QString>("copyButton");
        QTest::addColumn<bool>("pasteByHand");
        QTest::newRow("copy of the result pane") << "btnCopy2" << false;
        QTest::newRow("copy of the source pane") << "btnCopy" << false;
        QTest::newRow("pasted by hand before the return") << "btnCopy2" << true;
    }
    void automaticPasteOncePerCopy() {
        QFETCH(QString, copyButton);
        QFETCH(bool, pasteByHand);
        Start("[General]\nAutoPaste=1\n");
        // Both panes hold the same text, so whichever copy button the row names, the remembered
        // text is "copied" and the same expectations fit the three rows.
        m_source->SetBodyText(QStringLiteral("copied"));
        m_result->SetBodyText(QStringLiteral("copied"));
        Click(copyButton);
        if (pasteByHand)
            Click(QStringLiteral("btnPaste"));
        else
            SwitchAwayAndBack();
        QCOMPARE(m_source->GetBodyText(), "copied");
        // From here the copy is used up, by hand or by the first return. "edited" has to survive
        // the next return, the closing of the message box and one more return; a new copy then
        // makes the paste run again.
        m_source->SetBodyText(QStringLiteral("edited"));
        SwitchAwayAndBack();
        QCOMPARE(m_source->GetBodyText(), "edited");
        // Closing a message box activates the window again.
        QStringList box;
        AnswerNextBox(&box);
        ShowMsg(QStringLiteral("note"), MsgInformation);
        // Makes sure that the box really appeared and was answered; otherwise the checks after it
        // would say nothing about an activation by a closing box.
        QCOMPARE(box.size(), 2);
        QCoreApplication::processEvents();
        SwitchAwayAndBack();
        QCOMPARE(m_source->GetBodyText(), "edited");
        m_result->SetBodyText(QStringLiteral("copied again"));
        Click(QStringLiteral("btnCopy2"));
        SwitchAwayAndBack();
        QCOMPARE(m_source->GetBodyText(), "copied again");
    }

    void translatedResultIsNotPastedBack() {
        StandInService service;
        Start(QStringLiteral("[General]\nAutoPaste=1\nAutoCopy=1\n[Service]\nWebAddress=http://"
                             "translate.google.com\n[Connection]\nNoProxy=0\n"
                             "Address=127.0.0.1\nPort=%1\n")
                  .arg(service.port())
                  .toUtf8());
        // The answer is queued before the click, so it is ready when the request arrives.
        service.enqueueTranslation(QStringLiteral("مرحبا"));
        m_source->SetBodyText(QStringLiteral("hello"));
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
        QTRY_COMPARE(m_result->GetBodyText(), QStringLiteral("مرحبا"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("مرحبا"));
        SwitchAwayAndBack();
        // AutoCopy has put the translation on the clipboard, but that doesn't count as a copy for
        // the automatic paste. If it did, the return would replace "hello" with its own
        // translation.
        QCOMPARE(m_source->GetBodyText(), "hello");
    }

    void save_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty source pane") << "btnSave"
                                           << "E1"
                                           << "";
        QTest::newRow("empty result pane") << "btnSave2"
                                           << "e2"
                                           << "";
        QTest::newRow("source pane") << "btnSave"
                                     << "E1" << QStringLiteral("hello <world> & more");
        QTest::newRow("result pane") << "btnSave2"
                                     << "e2" << QStringLiteral("مرحبا بالعالم");
    }
    void save() {
        QFETCH(QString, button);
        QFETCH(QString, pane);
        QFETCH(QString, text);
        Start();
        Pane(pane)->SetBodyText(text);
        QStringList folders;
        const QString target = Path(QStringLiteral("saved"));
        // Both panes get the function, so whichever pane a button saves, no real dialog can open
        // and block the test. The list is captured by reference and has to outlive the click.
        for (RichTextPane* each : {m_source, m_result})
            each->setSaveDialog([&folders, target](QWidget*, const QString& folder) {
                folders << folder;
                return target;
            });
        Click(button);
        if (text.isEmpty()) {
            // An empty pane isn't saved, and the user isn't even asked for a file name.
            QVERIFY(folders.isEmpty());
            return;
        }
        // One question was asked, and it suggested no folder, as nothing had been saved before.
        QCOMPARE(folders, QStringList({QString()}));
        // The chosen name was "saved", without a suffix; the file is expected under "saved.html",
        // so the pane completes the name. The text must be escaped in it: "hello <world> & more"
        // appears as "hello &lt;world&gt; &amp; more".
        const QString html = QString::fromUtf8(ReadFile(target + QStringLiteral(".html")));
        QVERIFY2(html.contains(QLatin1String("<html")), qPrintable(html));
        QVERIFY2(html.contains(text.toHtmlEscaped()), qPrintable(html));
    }

    // A file size limit that stops the write part-way (a full disk): the user is told, and the
    // file saved before stays whole.
    void saveCutShortKeepsTheOldFile() {
        Start();
        const QString target = Path(QStringLiteral("kept.html"));
        const QByteArray before = "<html>the text saved before</html>";
        QVERIFY(WriteFile(target, before));
        // 20000 letters need far more than the 4096 bytes allowed below, so the write has to fail
        // before its end.
        m_result->SetBodyText(QString(20000, QLatin1Char('x')));
        m_result->setSaveDialog([target](QWidget*, const QString&) { return target; });
        QString told;
        OnNextModal<QMessageBox>([&told](QMessageBox* box) {
            told = box->text();
            box->accept();
        });
        {
            // Kept to its own block so that the limit covers the click and not the checks that
            // follow.
            FileSizeLimit limit(4096);
            QVERIFY(limit.isSet());
            Click(QStringLiteral("btnSave2"));
        }
        QVERIFY2(told.contains(QFileInfo(target).fileName()), qPrintable(told));
        QCOMPARE(ReadFile(target), before);
        // Hidden files are listed as well, so a partly written temporary file named after the
        // target would be found if it were left behind.
        QCOMPARE(QDir(Path(QString())).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kept")),
                 QStringList{QStringLiteral("kept.html")});
    }

    void saveOffersHtmlFiles() {
        Start();
        m_result->SetBodyText(QStringLiteral("text"));
        QStringList filters;
        // No save function is set in this test, so the pane opens its real dialog. The filters are
        // read while it is still open, and rejecting it ends the click without saving.
        OnNextModal<QFileDialog>([&filters](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            dialog->reject();
        });
        Click(QStringLiteral("btnSave2"));
        QCOMPARE(filters, QStringList({"HTML files (*.html *.htm)"}));
    }

    void open_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString text = QStringLiteral("Hello مرحبا\r\nبالعالم");
        QTest::newRow("UTF-8") << text.toUtf8() << text;
        QByteArray utf16("\xFF\xFE");
        // Writes the low byte of each unit first, as the byte-order mark FF FE announces: "H"
        // (U+0048) becomes 48 00 and "م" (U+0645) becomes 45 06.
        for (const QChar c : text)
            utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        QTest::newRow("UTF-16 with byte-order mark") << utf16 << text;
        // مرحبا بالعالم in Windows-1256.
        QTest::newRow("Windows-1256") << QByteArray("\xE3\xD1\xCD\xC8\xC7 \xC8\xC7\xE1\xDA\xC7\xE1\xE3")
                                      << QStringLiteral("مرحبا بالعالم");
    }
    void open() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        Start();
        QVERIFY(WriteFile(Path(QStringLiteral("note.txt")), bytes));
        QCOMPARE(OpenThroughButton(Path(QStringLiteral("note.txt"))), text);
    }

    void openDialogSettings() {
        Start();
        QFileDialog* shown = nullptr;
        m_form->setOpenDialog([&shown](QFileDialog& dialog) {
            shown = &dialog;
            // An empty name means that the user cancelled, so the window must load nothing.
            return QString();
        });
        m_source->SetBodyText(QStringLiteral("kept"));
        Click(QStringLiteral("btnOpen"));
        auto* dialog = Find<QFileDialog>(m_form.get(), "dgOpen");
        QCOMPARE(shown, dialog);
        // The window keeps the one dialog for its whole run.
        Click(QStringLiteral("btnOpen"));
        QCOMPARE(shown, dialog);
        QCOMPARE(dialog->nameFilters(),
                 QStringList(
                     {"Text Documents(*.txt)", "Pictures (*.png *.jpg *.jpeg *.webp *.bmp *.tif *.tiff)"}));
        QCOMPARE(dialog->defaultSuffix(), "txt");
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // AnyFile lets the dialog accept a name that doesn't exist; ExistingFile would refuse it,
        // and the "missing file" row of openTypedName() would fail.
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        // Cancel changes nothing.
        QCOMPARE(m_source->GetBodyText(), "kept");
    }

    // The real dialog, answered as a user would by typing a name: the default suffix completes it,
    // and a name of a missing file is accepted and loads nothing.
    void openTypedName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("existing file without suffix") << "note"
                                                      << "from the file";
        QTest::newRow("missing file") << "missing.txt"
                                      << "kept";
    }
    void openTypedName() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Start();
        QVERIFY(WriteFile(Path(QStringLiteral("note.txt")), "from the file"));
        m_source->SetBodyText(QStringLiteral("kept"));
        QSignalSpy finished(m_source, &RichTextPane::loadFinished);
        bool answered = false;
        OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
            answered = true;
            // A typed name without a folder is taken relative to the dialog's directory, so this
            // has to come before accept(). With the default suffix "note" then becomes note.txt in
            // the temporary folder.
            dialog->setDirectory(m_dir->path());
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), typed);
            // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the
            // call through the base still runs the file dialog's own checks of the name.
            static_cast<QDialog*>(dialog)->accept(); // as the dialog's Open button does
            // A refused name leaves the dialog open. It is then rejected by hand, or its event
            // loop would keep the click from returning and the test would hang.
            if (dialog->isVisible()) {
                QTest::qFail("the typed name was refused", __FILE__, __LINE__);
                dialog->reject();
            }
        });
        Click(QStringLiteral("btnOpen"));
        // The "missing file" row expects no change, so it would also pass if no dialog had opened;
        // this rules that out.
        QVERIFY(answered);
        // A missing file starts no load, so there is no signal to wait for in that row.
        if (expected != "kept")
            QVERIFY(finished.wait(5000));
        QCOMPARE(m_source->GetBodyText(), expected);
    }

    // The panes exchange their plain texts exactly, and a second swap gives both back.
    void swap_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("result");
        QTest::newRow("line breaks") << "line one\r\nline two\r\n\r\nline four"
                                     << "a\r\nb";
        // QTextDocument::toPlainText() turns a no-break space into an ordinary one and HTML joins
        // runs of blanks, so this row fails if the texts pass through either without care.
        QTest::newRow("blanks and tabs")
            << "  two  spaces\tand\t\ttabs  " << QStringLiteral("no-break\u00A0space");
        QTest::newRow("less-than") << "if a<b then c"
                                   << "x < y > z";
        // Entities in a text are plain characters: "AT&amp;T" must not come out as "AT&T", nor
        // "&lt;b&gt;" as "<b>".
        QTest::newRow("ampersands") << "AT&amp;T and what follows"
                                    << "AT&T &lt;b&gt; &#39;";
        QTest::newRow("markup-looking text")
            << "a <b>x</b> & y" << QStringLiteral("<div>مرحبا</div><!-- c --><script>s</script>");
        QTest::newRow("an empty pane") << ""
                                       << "only the result";
    }
    void swap() {
        QFETCH(QString, source);
        QFETCH(QString, result);
        Start();
        m_source->SetBodyText(source);
        m_result->SetBodyText(result);
        Click(QStringLiteral("btnSwap"));
        QCOMPARE(m_source->GetBodyText(), result);
        QCOMPARE(m_result->GetBodyText(), source);
        // Looks at the format as well as the characters: bold type at the end of the swapped text
        // would mean that a tag had been taken as markup.
        QTextCursor cursor(m_source->document());
        cursor.movePosition(QTextCursor::End);
        QVERIFY(cursor.charFormat().fontWeight() != int(QFont::Bold));
        // The way back catches a text that is escaped or unescaped once too often, as such errors
        // add up with a second swap.
        Click(QStringLiteral("btnSwap"));
        QCOMPARE(m_source->GetBodyText(), source);
        QCOMPARE(m_result->GetBodyText(), result);
        QVERIFY(Find<QRadioButton>(m_form.get(), "rbEngToChn")->isChecked());
    }

    // A text that names a file in HTML is swapped as text: nothing reads the file.
    void swapReadsNoNamedFile() {
        Start();
        FifoWatch fifo(Path(QStringLiteral("fifo")));
        QVERIFY(fifo.made());
        const QString text = QStringLiteral("<img src=\"%1\">").arg(Path(QStringLiteral("fifo")));
        m_result->SetBodyText(text);
        Click(QStringLiteral("btnSwap"));
        // Forces the pane to paint. A document may ask for its images as late as layout or
        // painting, so without this a read of the pipe could be missed.
        m_source->viewport()->grab();
        QCoreApplication::processEvents();
        QCOMPARE(m_source->GetBodyText(), text);
        QVERIFY(!fifo.readerSeen());
    }

    void printPreviewShowsResultPane() {
        Start();
        m_source->SetBodyText(QStringLiteral("source"));
        m_result->SetBodyText(QStringLiteral("result to print"));
        int pages = 0;
        QWidget* dialogParent = nullptr;
        // The function writes to local variables by reference. That works because the click
        // returns after the dialog has closed, while they still exist.
        OnNextModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dialog) {
            dialogParent = dialog->parentWidget();
            pages = dialog->findChild<QPrintPreviewWidget*>()->pageCount();
            dialog->reject();
        });
        Click(QStringLiteral("btnPrint"));
        // The preview belongs to the result pane, which shows that this pane and not the source
        // pane is being printed.
        QCOMPARE(dialogParent, m_result);
        QVERIFY(pages >= 1);
    }

    // While the source pane loads it answers "BUSY", and copy passes that on as its text.
    void busySourcePane() {
        Start();
        const QString fifo = Path(QStringLiteral("fifo"));
        // Opening a pipe for reading waits until somebody opens it for writing, so the load stays
        // unfinished for as long as the test holds back its writer. The pipe must exist before
        // LoadFromFile() is called.
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        m_result->SetBodyText(QStringLiteral("result"));
        QSignalSpy finished(m_source, &RichTextPane::loadFinished);
        QVERIFY(m_source->LoadFromFile(fifo));
        Click(QStringLiteral("btnCopy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), "BUSY");
        Click(QStringLiteral("btnPaste"));
        // The paste of the remembered "BUSY" must neither end nor replace the running load; the
        // pane is empty at the end, as the file was.
        QVERIFY(m_source->IsBusy());
        // A writer that opens and closes ends the load with an empty file.
        const int writer = OpenFifoWriter(fifo);
        QVERIFY(writer >= 0);
        ::close(writer);
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_source->GetBodyText(), QString());
    }

    // A swap while a pane still loads a file does nothing: the other pane's text (a translation)
    // is not replaced by the busy text, and the file's text arrives where it was loaded.
    void swapWhileAPaneLoadsDoesNothing_data() {
        QTest::addColumn<QString>("loading");
        QTest::newRow("the source pane loads") << "E1";
        QTest::newRow("the result pane loads") << "e2";
    }
    void swapWhileAPaneLoadsDoesNothing() {
        QFETCH(QString, loading);
        Start();
        const QString fifo = Path(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        RichTextPane* busy = Pane(loading);
        // The pane that isn't loading holds the text at risk: a swap that went ahead would put
        // "BUSY" there and lose the translation.
        RichTextPane* other = busy == m_source ? m_result : m_source;
        other->SetBodyText(QStringLiteral("the translation"));
        QSignalSpy finished(busy, &RichTextPane::loadFinished);
        QVERIFY(busy->LoadFromFile(fifo));
        Click(QStringLiteral("btnSwap"));
        QCOMPARE(other->GetBodyText(), "the translation");
        const int writer = OpenFifoWriter(fifo);
        QVERIFY(writer >= 0);
        // "loaded text" is 11 bytes, short enough for the pipe to take in one write. The close
        // that follows marks the end of the file and lets the load finish.
        QCOMPARE(::write(writer, "loaded text", 11), 11);
        ::close(writer);
        QVERIFY(finished.wait(5000));
        QCOMPARE(busy->GetBodyText(), "loaded text");
        QCOMPARE(other->GetBodyText(), "the translation");
    }

    void timeOutShowsMessage_data() {
        QTest::addColumn<QString>("pane");
        QTest::newRow("source pane") << "E1";
        QTest::newRow("result pane") << "e2";
    }
    void timeOutShowsMessage() {
        QFETCH(QString, pane);
        Start();
        const QString fifo = Path(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        Pane(pane)->setTimeoutSeconds(1);
        QStringList box;
        QTimer answer;
        // The message box appears about a second later and runs its own event loop, in which this
        // timer goes on firing. It looks for the box every 20 ms, notes title, text, icon and
        // number of buttons, and closes it so that the pane's code can go on.
        connect(&answer, &QTimer::timeout, this, [&box] {
            if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box << shown->windowTitle() << shown->text() << QString::number(shown->icon())
                    << QString::number(shown->buttons().size());
                shown->accept();
            }
        });
        answer.start(20);
        QVERIFY(Pane(pane)->LoadFromFile(fifo));
        // Five seconds leave ample room for the time-out of one second set above, and the wait
        // keeps the event loop running for both timers.
        QTRY_VERIFY_WITH_TIMEOUT(!box.isEmpty(), 5000);
        QCOMPARE(box, QStringList({"Zarnovel", "Time out.", QString::number(QMessageBox::Information), "1"}));
        // After the time-out the pane is usable again: it answers with an empty text and no longer
        // with "BUSY".
        QCOMPARE(Pane(pane)->GetBodyText(), QString());
        // Let the stray reader go.
        const int writer = OpenFifoWriter(fifo);
        QVERIFY(writer >= 0);
        ::close(writer);
    }
};

ZN_APPLICATION_TEST_MAIN(TestPaneCommands)
#include "test_pane_commands.moc"
