/*
 * Drives a RichTextPane through its public calls and checks the text, document, signals, dialogs
 * and files that result. Before each test and each data row init makes a new temporary folder and
 * a new pane, and cleanup drops both, so no text, search or file carries over. A function ending
 * in _data fills the rows that the test of the same name fetches. Loads end through the event
 * loop, so a test starts one with LoadFromFile and then waits for loadFinished or timeout.
 * Handlers for dialogs and message boxes are installed before the call that opens them.
 */
#include "MainWindowFixture.h"
#include "core/ModuleLoader.h"
#include "mainwindow/RichTextPane.h"
#include "print/PrintPreview.h"
#include "support/FifoWatch.h"
#include "support/FifoWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>
#include <utility>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

class TestRichTextPane : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init can replace it for each row; destroying it deletes the folder
    // with whatever the test left there.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RichTextPane> m_pane;

    // Only builds the path and creates nothing, so a name such as "missing.txt" stays a path to no
    // file.
    QString Path(const QString& name) const { return m_dir->filePath(name); }

    // The built print module, as the window loads it.
    static PrintPreview& Preview() {
        // A static local: the loader is built on the first call and lives until the program ends,
        // past every test that uses the reference returned.
        static ModuleLoader print({QStringLiteral("print"), QStringLiteral("zarnovel"), {}},
                                  ModuleLoader::Folders(QCoreApplication::applicationDirPath()));
        // A null result ends the whole run, since qFatal aborts, so callers need no check of their
        // own.
        PrintPreview* preview = print.Load<PrintPreview>();
        if (!preview)
            qFatal("the print module does not load from %s: %s", qPrintable(print.FileName()),
                   qPrintable(print.Failure()->detail));
        return *preview;
    }

    // True only if the load starts, loadFinished arrives within five seconds and its first
    // argument is true. A file refused at the start costs no wait. The wait counts only signals
    // that arrive while it runs, so it relies on loadFinished coming from the event loop and not
    // from inside LoadFromFile.
    bool Load(const QString& fileName) {
        QSignalSpy finished(m_pane.get(), &RichTextPane::loadFinished);
        return m_pane->LoadFromFile(fileName) && finished.wait(5000) && finished.first().first().toBool();
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_pane = std::make_unique<RichTextPane>();
    }
    void cleanup() {
        // The pane goes before the folder, the reverse of the order in init, so no live pane
        // outlasts the files it was given.
        m_pane.reset();
        m_dir.reset();
    }

    void createdOnceTheEventLoopRuns() {
        // A pane of its own, so that the spy is connected before the event loop first turns for
        // it.
        RichTextPane pane;
        QSignalSpy created(&pane, &RichTextPane::created);
        QCOMPARE(created.size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(created.size(), 1);
    }

    void bodyTextRoundTrip_data() {
        // "text" is what goes in and "shown" what GetBodyText gives back: whichever line break is
        // set, CR LF comes out.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("line breaks as CR LF") << "one\r\ntwo\r\n\r\nthree"
                                              << "one\r\ntwo\r\n\r\nthree";
        QTest::newRow("LF read as a line break") << "one\ntwo"
                                                 << "one\r\ntwo";
        QTest::newRow("lone CR read as a line break") << "one\rtwo"
                                                      << "one\r\ntwo";
        QTest::newRow("markup stays text") << "<b>bold</b> &amp; more"
                                           << "<b>bold</b> &amp; more";
        QTest::newRow("blanks kept") << "  two  spaces\t"
                                     << "  two  spaces\t";
        QTest::newRow("Arabic") << QStringLiteral("مرحبا\r\nبالعالم") << QStringLiteral("مرحبا\r\nبالعالم");
        // QTextDocument::toPlainText turns U+00A0 into an ordinary space, so a pane that passed on
        // its result as it is would fail this row.
        QTest::newRow("no-break space kept") << QStringLiteral("a\u00A0b") << QStringLiteral("a\u00A0b");
    }
    void bodyTextRoundTrip() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QVERIFY(m_pane->SetBodyText(text));
        QCOMPARE(m_pane->GetBodyText(), shown);
        // The text shown again is skipped: the document does not change.
        const int revision = m_pane->document()->revision();
        // A skipped call still reports success. What is passed is the normalised text: in the row
        // that set "one\ntwo" it is "one\r\ntwo".
        QVERIFY(m_pane->SetBodyText(shown));
        QCOMPARE(m_pane->document()->revision(), revision);
    }

    void sourceIsHtml() {
        QSignalSpy sourceSet(m_pane.get(), &RichTextPane::sourceSet);
        // Each div becomes a paragraph and the bold mark leaves only its letter. No event loop
        // turns before the count below, so sourceSet has to be sent before SetSource returns.
        QVERIFY(m_pane->SetSource(QStringLiteral("<div>a <b>b</b></div><div>c</div>")));
        QCOMPARE(m_pane->GetBodyText(), "a b\r\nc");
        QCOMPARE(sourceSet.size(), 1);
    }

    // HTML that names a file (a FIFO here, which would stall the window for good) never makes the
    // pane read it, whichever way the HTML arrives and however the pane is drawn.
    void namedResourcesAreNotRead_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("way");
        const QString image = QStringLiteral("<p>a <img src=\"%1\"> b</p>");
        const QString background = QStringLiteral("<body background=\"%1\"><p>a b</p></body>");
        // The way is both part of the row's name, such as "image, paste", and the value the test
        // branches on. The test's last branch takes whatever the others do not match, so a new way
        // added here needs a branch there.
        for (const QString way : {"source", "html file", "paste", "print"})
            QTest::newRow(qPrintable("image, " + way)) << image << way;
        QTest::newRow("background, source") << background << "source";
    }
    void namedResourcesAreNotRead() {
        QFETCH(QString, html);
        QFETCH(QString, way);
        // The FIFO exists before any HTML names it, so that a pane that opened it would show up as
        // a reader.
        FifoWatch fifo(Path("fifo"));
        QVERIFY(fifo.made());
        // The column holds a pattern: %1 becomes the FIFO's file URL, known only now because the
        // folder is new for each row.
        html = html.arg(QUrl::fromLocalFile(Path("fifo")).toString());
        m_pane->resize(300, 200);
        m_pane->show();
        if (way == "source") {
            QVERIFY(m_pane->SetSource(html));
        } else if (way == "html file") {
            QVERIFY(WriteFile(Path("in.html"), html.toUtf8()));
            QVERIFY(Load(Path("in.html")));
        } else if (way == "paste") {
            auto* data = new QMimeData; // the clipboard takes it
            data->setHtml(html);
            QGuiApplication::clipboard()->setMimeData(data);
            m_pane->paste();
        } else {
            QVERIFY(m_pane->SetSource(html));
            // The handler goes in first because the modal dialog runs inside PrintPreview, which
            // returns only once the dialog is closed.
            OnNextModal<QPrintPreviewDialog>([](QPrintPreviewDialog* dialog) { dialog->reject(); });
            QVERIFY(m_pane->PrintPreview(Preview()));
        }
        // Drawing can ask for an image or background that setting the HTML did not, so the
        // viewport is drawn at once, and events left waiting are run before the FIFO is checked.
        m_pane->viewport()->grab();
        QCoreApplication::processEvents();
        QVERIFY(!fifo.readerSeen());
        // Without this a row would also pass if the HTML had never reached the pane.
        QVERIFY2(m_pane->GetBodyText().contains(QLatin1String("a")), qPrintable(m_pane->GetBodyText()));
    }

    void decodesFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString arabic = QStringLiteral("مرحبا");
        QTest::newRow("UTF-8") << arabic.toUtf8() << arabic;
        // The mark only tells the encoding and must not turn up in the text.
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + arabic.toUtf8() << arabic;
        // Both start with their byte order mark and then take each UTF-16 unit as two bytes. The
        // first letter, U+0645, is added as 45 06 to the little-endian bytes and as 06 45 to the
        // big-endian ones.
        QByteArray le("\xFF\xFE"), be("\xFE\xFF");
        for (QChar c : arabic) {
            le += char(c.unicode() & 0xFF), le += char(c.unicode() >> 8);
            be += char(c.unicode() >> 8), be += char(c.unicode() & 0xFF);
        }
        QTest::newRow("UTF-16LE with mark") << le << arabic;
        QTest::newRow("UTF-16BE with mark") << be << arabic;
        // These bytes cannot be UTF-8: E3 would open a sequence of three bytes, but D1 cannot
        // continue one. The pane has to fall back to Windows-1256.
        QTest::newRow("Windows-1256") << QByteArray("\xE3\xD1\xCD\xC8\xC7 ok") << arabic + " ok";
        QTest::newRow("plain ASCII") << QByteArray("hello\r\nworld") << "hello\r\nworld";
    }
    void decodesFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QVERIFY(WriteFile(Path("in.txt"), bytes));
        QVERIFY(Load(Path("in.txt")));
        QCOMPARE(m_pane->GetBodyText(), text);
    }

    void htmlFileIsReadAsHtml() {
        QVERIFY(WriteFile(Path("in.html"), "<html><body><p>a <i>b</i></p></body></html>"));
        QVERIFY(Load(Path("in.html")));
        QCOMPARE(m_pane->GetBodyText(), "a b");
    }

    void bareNameMeansProgramFolder() {
        // The process id keeps two runs at the same time apart, as they may share the program's
        // folder.
        const QString name = QStringLiteral("zn-pane-test-%1.txt").arg(QCoreApplication::applicationPid());
        const QString path = Application::ExeFolder() + name;
        QVERIFY(WriteFile(path, "beside the program"));
        const bool loaded = Load(name);
        // Removed before the result is checked, because a failing QVERIFY returns at once and
        // would leave the file beside the program.
        QFile::remove(path);
        QVERIFY(loaded);
        QCOMPARE(m_pane->GetBodyText(), "beside the program");
    }

    void unloadableFileChangesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.txt";
        QTest::newRow("a folder") << "folder";
    }
    void unloadableFileChangesNothing() {
        QFETCH(QString, name);
        // Made for both rows, though only "a folder" names it.
        QDir(m_dir->path()).mkdir(QStringLiteral("folder"));
        m_pane->SetBodyText(QStringLiteral("kept"));
        // The refusal comes from the call itself, so the pane is not busy afterwards although no
        // event loop has turned.
        QVERIFY(!m_pane->LoadFromFile(Path(name)));
        QVERIFY(!m_pane->IsBusy());
        QCOMPARE(m_pane->GetBodyText(), "kept");
    }

    // A FIFO that no one writes never finishes loading.
    void stalledLoadTimesOut() {
        const QString fifo = Path("fifo");
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        m_pane->SetBodyText(QStringLiteral("before"));
        m_pane->setTimeoutSeconds(1);
        QSignalSpy timedOut(m_pane.get(), &RichTextPane::timeout);
        QVERIFY(m_pane->LoadFromFile(fifo));
        QVERIFY(m_pane->IsBusy());
        // While a load runs, GetBodyText answers "BUSY" in place of the pane's text.
        QCOMPARE(m_pane->GetBodyText(), "BUSY");
        // Every operation but BeginUpdate, EndUpdate, Invalidate and setFocus reports failure.
        const std::pair<const char*, std::function<bool()>> refused[] = {
            {"SetBodyText", [&] { return m_pane->SetBodyText(QStringLiteral("ignored")); }},
            {"SetSource", [&] { return m_pane->SetSource(QStringLiteral("<p>ignored</p>")); }},
            {"FindText", [&] { return m_pane->FindText(QStringLiteral("b"), false, false); }},
            {"FindNextText", [&] { return m_pane->FindNextText(); }},
            {"ReplaceSelection", [&] { return m_pane->ReplaceSelection(QStringLiteral("x")); }},
            {"SetDirRTL", [&] { return m_pane->SetDirRTL(); }},
            {"SetDirLTR", [&] { return m_pane->SetDirLTR(); }},
            {"AddStyleSheet", [&] { return m_pane->AddStyleSheet(QStringLiteral("p{}")); }},
            {"ShowContextMenu", [&] { return m_pane->ShowContextMenu(1, 1); }},
            {"PrintPreview", [&] { return m_pane->PrintPreview(Preview()); }},
            {"SaveAsDialog",
             [&] {
                 QString name;
                 return m_pane->SaveAsDialog(m_dir->path(), name);
             }},
            {"LoadFromFile", [&] { return m_pane->LoadFromFile(Path("fifo")); }},
        };
        // The dialog would give a usable path, so a SaveAsDialog that did not refuse would leave
        // saved.html behind for the check below to find.
        m_pane->setSaveDialog([&](QWidget*, const QString&) { return Path("saved.html"); });
        for (const auto& [name, operation] : refused)
            QVERIFY2(!operation(), name);
        QVERIFY(!QFile::exists(Path("saved.html")));
        // SetDirRTL was among the refused calls, so this shows that it changed nothing besides
        // returning false.
        QCOMPARE(m_pane->layoutDirection(), Qt::LeftToRight);
        m_pane->BeginUpdate();
        QVERIFY(!m_pane->viewport()->updatesEnabled());
        m_pane->EndUpdate();
        QVERIFY(m_pane->viewport()->updatesEnabled());
        QVERIFY(timedOut.wait(5000));
        QVERIFY(!m_pane->IsBusy());
        // A time-out leaves the pane empty: "before" does not come back, whereas a file refused at
        // the start leaves the text as it was.
        QCOMPARE(m_pane->GetBodyText(), QString());
        // Let the stray reader go: a writer that opens and closes ends its read.
        const int writer = OpenFifoWriter(fifo);
        QVERIFY(writer >= 0);
        ::close(writer);
        // Gives the released reader time to report. Its late result must neither put text into the
        // pane nor send a second timeout.
        QTest::qWait(50);
        QCOMPARE(m_pane->GetBodyText(), QString());
        QCOMPARE(timedOut.size(), 1);
    }

    // A file larger than a pane holds is refused with a message naming it and its size, before or
    // while it is read; the pane keeps its text.
    void largeFileRefused_data() {
        QTest::addColumn<QString>("file");
        // The size as the message words it: exact where it is known beforehand, "more than" the
        // limit where it is not.
        QTest::addColumn<QString>("size");
        QTest::newRow("a file one byte past the limit")
            << "big.txt" << QLocale().toString(FileLoad::MaxBytes + 1) + " bytes";
        // The device reports no length, so the limit is met only by reading.
        QTest::newRow("an endless device")
            << "/dev/zero"
            << "more than " + QLocale().toString(FileLoad::MaxBytes) + " bytes";
    }
    void largeFileRefused() {
        QFETCH(QString, file);
        QFETCH(QString, size);
        // An absolute name is taken as it stands; any other lies in the test's folder.
        const QString path = file.startsWith('/') ? file : Path(file);
        if (!file.startsWith('/')) {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(FileLoad::MaxBytes + 1)); // sparse: takes no room on the disk
        }
        m_pane->SetBodyText(QStringLiteral("kept"));
        QStringList box;
        // Installed before the load, because the message may already appear inside LoadFromFile.
        AnswerNextBox(&box);
        QSignalSpy finished(m_pane.get(), &RichTextPane::loadFinished);
        // Both courses are allowed. A file refused by the call itself sends nothing to wait for; a
        // load that did start must end with loadFinished, and reading up to the limit may take a
        // while.
        if (m_pane->LoadFromFile(path))
            QVERIFY(finished.wait(20000));
        QTRY_COMPARE(box.size(), 2);
        QCOMPARE(box.at(1),
                 "Cannot open the file " + path + " (" + size + "): a pane opens files of up to 64 MiB.");
        QVERIFY(!m_pane->IsBusy());
        QCOMPARE(m_pane->GetBodyText(), "kept");
        // If loadFinished came at all, it has to report failure.
        if (!finished.isEmpty())
            QCOMPARE(finished.first().first().toBool(), false);
    }

    // The time-out abandons a load that is still being fed, and the reading stops: the writer
    // finds the FIFO closed long before the limit.
    void abandonedLoadStopsReading() {
        const QString fifo = Path("fifo");
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        // By default SIGPIPE ends the process when it writes to a pipe that no one reads. Ignored,
        // it lets write fail with EPIPE, which is how the loop below learns that the reading has
        // stopped.
        const auto oldHandler = ::signal(SIGPIPE, SIG_IGN);
        m_pane->setTimeoutSeconds(1);
        QSignalSpy timedOut(m_pane.get(), &RichTextPane::timeout);
        // The load starts before the writer is opened, so that the FIFO has a reader to meet it.
        QVERIFY(m_pane->LoadFromFile(fifo));
        const int writer = OpenFifoWriter(fifo);
        QVERIFY(writer >= 0);
        const QByteArray chunk(64 * 1024, 'a');
        // Data goes in before the time-out, so the load given up is one that is being fed and not
        // one still waiting for a writer.
        QVERIFY(::write(writer, chunk.constData(), chunk.size()) > 0);
        QVERIFY(timedOut.wait(5000));
        qint64 written = 0;
        bool closed = false;
        QElapsedTimer clock;
        clock.start();
        // Ends when the FIFO is closed, after 16 MiB or after ten seconds. 16 MiB is 256 full
        // chunks and well below the 64 MiB a pane opens, so a FIFO found closed was not closed for
        // its size.
        while (!closed && written < 16 * 1024 * 1024 && clock.elapsed() < 10000) {
            // A write may take only part of the chunk, so the bytes it reports are what is
            // counted. An error other than EPIPE, such as a full pipe on a descriptor that does
            // not block, is tried again after a short wait.
            const ssize_t count = ::write(writer, chunk.constData(), chunk.size());
            if (count > 0)
                written += count;
            else if (errno == EPIPE)
                closed = true;
            else
                QTest::qWait(5);
        }
        ::close(writer);
        ::signal(SIGPIPE, oldHandler);
        // Checked only after the writer is closed and the signal handler put back, since a failure
        // returns from the test at once.
        QVERIFY2(closed, qPrintable(QString::number(written)));
        QCOMPARE(m_pane->GetBodyText(), QString());
    }

    void saveWritesHtml() {
        m_pane->SetBodyText(QStringLiteral("مرحبا <x> & y"));
        QString asked;
        m_pane->setSaveDialog([&](QWidget*, const QString& folder) {
            asked = folder;
            return Path("saved");
        });
        QString fileName;
        // The folder only has to reach the dialog function unchanged; nothing opens it here.
        QVERIFY(m_pane->SaveAsDialog(QStringLiteral("/start"), fileName));
        QCOMPARE(asked, "/start");
        // The dialog answered "saved" without a suffix, so the pane adds .html and hands the
        // completed name back to the caller.
        QCOMPARE(fileName, Path("saved.html"));
        const QString html = QString::fromUtf8(ReadFile(fileName));
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\"")));
        QVERIFY(html.contains(QStringLiteral("مرحبا &lt;x&gt; &amp; y")));
        // A separate document reads the file back, showing that the escaped &lt;x&gt; becomes the
        // typed <x> again.
        QTextDocument reread;
        reread.setHtml(html);
        QCOMPARE(reread.toPlainText(), QStringLiteral("مرحبا <x> & y"));
    }

    void saveCancelledWritesNothing() {
        m_pane->SetBodyText(QStringLiteral("text"));
        // An empty name is how the dialog function reports a cancel.
        m_pane->setSaveDialog([](QWidget*, const QString&) { return QString(); });
        QString fileName = QStringLiteral("unchanged");
        QVERIFY(!m_pane->SaveAsDialog(QString(), fileName));
        QCOMPARE(fileName, "unchanged");
        QVERIFY(QDir(m_dir->path()).isEmpty());
    }

    void failedSaveNamesFileAndReason() {
        // A plain file stands where the target path needs a folder, so the save fails whatever
        // rights the test runs with.
        QVERIFY(WriteFile(Path("blocker"), "x"));
        const QString target = Path("blocker/out.html");
        m_pane->setSaveDialog([&](QWidget*, const QString&) { return target; });
        QStringList box;
        AnswerNextBox(&box);
        QString fileName;
        QVERIFY(!m_pane->SaveAsDialog(QString(), fileName));
        QCOMPARE(box.size(), 2);
        QVERIFY2(box.at(1).startsWith("Cannot save the file " + target + ": "), qPrintable(box.at(1)));
        // The right side is the message with an empty reason; a longer one shows that a reason was
        // given.
        QVERIFY(box.at(1).size() > QString("Cannot save the file " + target + ": .").size());
        QCOMPARE(ReadFile(Path("blocker")), QByteArray("x"));
    }

    void productSaveDialogOffersHtml() {
        QString filter, suffix;
        // Reads the settings while the dialog is open and then rejects it, which makes
        // RunSaveDialog return an empty name.
        OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
            filter = dialog->nameFilters().join(';');
            suffix = dialog->defaultSuffix();
            dialog->reject();
        });
        QCOMPARE(RichTextPane::RunSaveDialog(nullptr, m_dir->path()), QString());
        QCOMPARE(filter, "HTML files (*.html *.htm)");
        QCOMPARE(suffix, "html");
    }

    void printPreviewShowsTheDocument() {
        m_pane->SetBodyText(QStringLiteral("to print"));
        // Shows that the dialog really opened; the true returned by PrintPreview would not prove
        // it. Rejecting the preview still counts as success.
        bool previewed = false;
        OnNextModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dialog) {
            previewed = true;
            dialog->reject();
        });
        QVERIFY(m_pane->PrintPreview(Preview()));
        QVERIFY(previewed);
    }

    void directions() {
        m_pane->SetBodyText(QStringLiteral("one\r\ntwo"));
        QVERIFY(m_pane->SetDirRTL());
        QCOMPARE(m_pane->layoutDirection(), Qt::RightToLeft);
        QVERIFY(m_pane->SetDirLTR());
        QCOMPARE(m_pane->layoutDirection(), Qt::LeftToRight);
    }

    // Each paragraph reads in the direction of its first strong letter and lines up at its own
    // start, whichever the pane's direction; a text without letters takes the pane's direction.
    void paragraphDirections_data() {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("directions"); // one letter per paragraph: L or R
        const QString mixed = QStringLiteral("مرحبا بالعالم.\r\nZarnovel 2.0\r\n«الترجمة» جاهزة.");
        for (const bool rtl : {true, false}) {
            const char* pane = rtl ? "right-to-left pane, " : "left-to-right pane, ";
            // The first strong letters are Arabic, Latin and Arabic, hence RLR; the opening
            // guillemet of the third paragraph has no direction of its own.
            QTest::newRow(qPrintable(pane + QStringLiteral("mixed text"))) << rtl << mixed << "RLR";
            // Digits, brackets and quotes are passed over: the first paragraph goes by its Arabic
            // word, the second by the "h" of "hello".
            QTest::newRow(qPrintable(pane + QStringLiteral("leading digits and marks")))
                << rtl << QStringLiteral("1. مرحبا\r\n(2) \"hello\"") << "RL";
            QTest::newRow(qPrintable(pane + QStringLiteral("empty"))) << rtl << "" << (rtl ? "R" : "L");
            QTest::newRow(qPrintable(pane + QStringLiteral("no letters")))
                << rtl << "12 + 3\r\n..." << (rtl ? "RR" : "LL");
        }
        QTest::newRow("wait text in the Arabic pane") << true << "Translation, please wait ..."
                                                      << "L";
        QTest::newRow("error text in the Arabic pane")
            << true << "ERROR: Failed to parse translation results."
            << "L";
    }
    void paragraphDirections() {
        QFETCH(bool, rightToLeft);
        QFETCH(QString, text);
        QFETCH(QString, directions);
        m_pane->resize(400, 300);
        m_pane->show();
        QVERIFY(rightToLeft ? m_pane->SetDirRTL() : m_pane->SetDirLTR());
        // The second round turns the pane the other way and back, so the paragraphs have to keep
        // their directions through two changes while the pane ends as it began.
        for (int round = 0; round < 2; ++round) {
            // New content and a later change of the pane's direction both keep the rule.
            if (round == 0)
                QVERIFY(m_pane->SetBodyText(text));
            else
                QVERIFY(rightToLeft ? (m_pane->SetDirLTR() && m_pane->SetDirRTL())
                                    : (m_pane->SetDirRTL() && m_pane->SetDirLTR()));
            QCOMPARE(m_pane->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            QString seen;
            const qreal width = m_pane->document()->textWidth();
            for (QTextBlock block = m_pane->document()->begin(); block.isValid(); block = block.next()) {
                const bool rtl = block.textDirection() == Qt::RightToLeft;
                seen += rtl ? 'R' : 'L';
                // Called for its effect: the document lays out its blocks lazily, and asking for
                // the rectangle makes sure this block has the line read below.
                m_pane->document()->documentLayout()->blockBoundingRect(block);
                // An empty paragraph has a direction, already noted in "seen", but no text whose
                // place could be measured.
                if (block.text().isEmpty())
                    continue;
                const QRectF line = block.layout()->lineAt(0).naturalTextRect();
                // The natural rectangle covers the text alone, not the whole line. In a document
                // 390 wide, a right-to-left line must end beyond 370 and a left-to-right one begin
                // before 20.
                QVERIFY2(rtl ? line.right() > width - 20 : line.left() < 20, qPrintable(block.text()));
            }
            QCOMPARE(seen, directions);
        }
    }

    // Typing the first letter into an empty pane gives the paragraph the letter's direction;
    // deleting it gives the pane's back.
    void typingSetsTheDirection() {
        QVERIFY(m_pane->SetDirRTL());
        m_pane->show();
        QCOMPARE(m_pane->document()->firstBlock().textDirection(), Qt::RightToLeft);
        QTest::keyClicks(m_pane.get(), QStringLiteral("Hi"));
        QCOMPARE(m_pane->document()->firstBlock().textDirection(), Qt::LeftToRight);
        // One Backspace for each letter typed; only after the second is the paragraph without
        // letters again.
        QTest::keyClick(m_pane.get(), Qt::Key_Backspace);
        QTest::keyClick(m_pane.get(), Qt::Key_Backspace);
        QCOMPARE(m_pane->document()->firstBlock().textDirection(), Qt::RightToLeft);
    }

    void updatesNest() {
        m_pane->BeginUpdate();
        m_pane->BeginUpdate();
        m_pane->EndUpdate();
        // Two BeginUpdate calls need two EndUpdate calls: with one still open, drawing stays off.
        QVERIFY(!m_pane->viewport()->updatesEnabled());
        m_pane->EndUpdate();
        QVERIFY(m_pane->viewport()->updatesEnabled());
        m_pane->EndUpdate(); // unbalanced: no harm
        QVERIFY(m_pane->viewport()->updatesEnabled());
    }

    void findAndReplace() {
        m_pane->SetBodyText(QStringLiteral("Ab ab AB"));
        QVERIFY(!m_pane->FindNextText()); // nothing remembered yet
        // The second argument asks for whole words and the third for matching case. With both off,
        // "ab" finds "Ab" at 0.
        QVERIFY(m_pane->FindText(QStringLiteral("ab"), false, false));
        QCOMPARE(m_pane->textCursor().selectionStart(), 0);
        QVERIFY(m_pane->ReplaceSelection(QStringLiteral("x")));
        QCOMPARE(m_pane->textCursor().selectedText(), "x");
        // The text is now "x ab AB", one character shorter, so the next matches start at 2 and 5.
        // After the last one the search does not wrap round.
        QVERIFY(m_pane->FindNextText());
        QCOMPARE(m_pane->textCursor().selectionStart(), 2);
        QVERIFY(m_pane->FindNextText());
        QCOMPARE(m_pane->textCursor().selectionStart(), 5);
        QVERIFY(!m_pane->FindNextText());
        QVERIFY(!m_pane->FindNextText()); // the miss forgot the search
        // A new FindText searches from the top again, and matching case it takes "ab" at 2.
        QVERIFY(m_pane->FindText(QStringLiteral("ab"), false, true));
        QCOMPARE(m_pane->textCursor().selectionStart(), 2);
        QVERIFY(!m_pane->FindText(QStringLiteral("a"), true, false)); // whole words only
        // Case is ignored here, so the whole word "ab" at 2 comes before "AB" at 5.
        QVERIFY(m_pane->FindText(QStringLiteral("AB"), true, false));
        QCOMPARE(m_pane->textCursor().selectionStart(), 2);
        QCOMPARE(m_pane->GetBodyText(), "x ab AB");
    }

    void selectionReachesTheWidgetWhenDrawingResumes() {
        m_pane->SetBodyText(QStringLiteral("one two two"));
        m_pane->BeginUpdate();
        QVERIFY(m_pane->FindText(QStringLiteral("two"), false, false));
        QVERIFY(m_pane->ReplaceSelection(QStringLiteral("2")));
        QVERIFY(m_pane->FindNextText());
        // While drawing is held back, finding and replacing work on a selection that the widget
        // does not show yet; EndUpdate hands it over.
        QVERIFY(!m_pane->textCursor().hasSelection());
        m_pane->EndUpdate();
        // Replacing the first "two" gives "one 2 two", where the second one starts at 6 instead of
        // 8.
        QCOMPARE(m_pane->textCursor().selectionStart(), 6);
        QCOMPARE(m_pane->textCursor().selectedText(), "two");
        QCOMPARE(m_pane->GetBodyText(), "one 2 two");
    }

    void contextMenuReadsAsTheInterface_data() {
        QTest::addColumn<bool>("arabicText");
        QTest::addColumn<Qt::LayoutDirection>("interface");
        QTest::newRow("Arabic text, English interface") << true << Qt::LeftToRight;
        QTest::newRow("English text, Arabic interface") << false << Qt::RightToLeft;
    }

    // The menu's entries are the interface's, whichever way the pane's text runs.
    void contextMenuReadsAsTheInterface() {
        QFETCH(bool, arabicText);
        QFETCH(Qt::LayoutDirection, interface);
        // Set against the direction of the pane's text in both rows, so that a menu following the
        // pane would be told apart from one following the interface.
        QGuiApplication::setLayoutDirection(interface);
        m_pane->show();
        QVERIFY(arabicText ? m_pane->SetDirRTL() : m_pane->SetDirLTR());
        QVERIFY(m_pane->ShowContextMenu(5, 5));
        QWidget* menu = QApplication::activePopupWidget();
        // Put back before the first check after it, because a failure returns at once and would
        // leave the direction to the tests that follow.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        QVERIFY(menu);
        // Read before the menu is closed, as a closed menu may be deleted.
        const Qt::LayoutDirection shown = menu->layoutDirection();
        menu->close();
        QCOMPARE(shown, interface);
    }

    void ownContextMenuOnly() {
        m_pane->show();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                m_pane->viewport()->mapToGlobal(QPoint(5, 5)));
        // The event a right click leads to opens nothing by itself; only ShowContextMenu brings up
        // a menu.
        QCoreApplication::sendEvent(m_pane->viewport(), &event);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QVERIFY(m_pane->ShowContextMenu(5, 5));
        QVERIFY(QApplication::activePopupWidget());
        QApplication::activePopupWidget()->close();
    }
};

ZN_APPLICATION_TEST_MAIN(TestRichTextPane)
#include "test_rich_text_pane.moc"
