#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "support/FifoWriter.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>

#include <functional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

class TestRichTextPane : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RichTextPane> m_pane;

    QString Path(const QString& name) const { return m_dir->filePath(name); }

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
        m_pane.reset();
        m_dir.reset();
    }

    void createdOnceTheEventLoopRuns() {
        RichTextPane pane;
        QSignalSpy created(&pane, &RichTextPane::created);
        QCOMPARE(created.size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(created.size(), 1);
    }

    void bodyTextRoundTrip_data() {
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
        QTest::newRow("no-break space kept") << QStringLiteral("a\u00A0b") << QStringLiteral("a\u00A0b");
    }
    void bodyTextRoundTrip() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QVERIFY(m_pane->SetBodyText(text));
        QCOMPARE(m_pane->GetBodyText(), shown);
        // The text shown again is skipped: the document does not change.
        const int revision = m_pane->document()->revision();
        QVERIFY(m_pane->SetBodyText(shown));
        QCOMPARE(m_pane->document()->revision(), revision);
    }

    void sourceIsHtml() {
        QSignalSpy sourceSet(m_pane.get(), &RichTextPane::sourceSet);
        QVERIFY(m_pane->SetSource(QStringLiteral("<div>a <b>b</b></div><div>c</div>")));
        QCOMPARE(m_pane->GetBodyText(), "a b\r\nc");
        QCOMPARE(sourceSet.size(), 1);
    }

    void decodesFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString arabic = QStringLiteral("مرحبا");
        QTest::newRow("UTF-8") << arabic.toUtf8() << arabic;
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + arabic.toUtf8() << arabic;
        QByteArray le("\xFF\xFE"), be("\xFE\xFF");
        for (QChar c : arabic) {
            le += char(c.unicode() & 0xFF), le += char(c.unicode() >> 8);
            be += char(c.unicode() >> 8), be += char(c.unicode() & 0xFF);
        }
        QTest::newRow("UTF-16LE with mark") << le << arabic;
        QTest::newRow("UTF-16BE with mark") << be << arabic;
        QTest::newRow("Windows-1256") << QByteArray("\xE3\xD1\xCD\xC8\xC7 ok") << arabic + " ok";
        QTest::newRow("plain ASCII") << QByteArray("hello\r\nworld") << "hello\r\nworld";
    }
    void decodesFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        WriteFile(Path("in.txt"), bytes);
        QVERIFY(Load(Path("in.txt")));
        QCOMPARE(m_pane->GetBodyText(), text);
    }

    void htmlFileIsReadAsHtml() {
        WriteFile(Path("in.html"), "<html><body><p>a <i>b</i></p></body></html>");
        QVERIFY(Load(Path("in.html")));
        QCOMPARE(m_pane->GetBodyText(), "a b");
    }

    void bareNameMeansProgramFolder() {
        const QString name = QStringLiteral("zn-pane-test-%1.txt").arg(QCoreApplication::applicationPid());
        const QString path = Application::ExeFolder() + name;
        WriteFile(path, "beside the program");
        const bool loaded = Load(name);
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
        QDir(m_dir->path()).mkdir(QStringLiteral("folder"));
        m_pane->SetBodyText(QStringLiteral("kept"));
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
            {"PrintPreview", [&] { return m_pane->PrintPreview(); }},
            {"SaveAsDialog",
             [&] {
                 QString name;
                 return m_pane->SaveAsDialog(m_dir->path(), name);
             }},
            {"LoadFromFile", [&] { return m_pane->LoadFromFile(Path("fifo")); }},
        };
        m_pane->setSaveDialog([&](QWidget*, const QString&) { return Path("saved.html"); });
        for (const auto& [name, operation] : refused)
            QVERIFY2(!operation(), name);
        QVERIFY(!QFile::exists(Path("saved.html")));
        QCOMPARE(m_pane->layoutDirection(), Qt::LeftToRight);
        m_pane->BeginUpdate();
        QVERIFY(!m_pane->viewport()->updatesEnabled());
        m_pane->EndUpdate();
        QVERIFY(m_pane->viewport()->updatesEnabled());
        QVERIFY(timedOut.wait(5000));
        QVERIFY(!m_pane->IsBusy());
        QCOMPARE(m_pane->GetBodyText(), QString());
        // Let the stray reader go: a writer that opens and closes ends its read.
        const int writer = OpenFifoWriter(fifo);
        QVERIFY(writer >= 0);
        ::close(writer);
        QTest::qWait(50);
        QCOMPARE(m_pane->GetBodyText(), QString());
        QCOMPARE(timedOut.size(), 1);
    }

    void saveWritesHtml() {
        m_pane->SetBodyText(QStringLiteral("مرحبا <x> & y"));
        QString asked;
        m_pane->setSaveDialog([&](QWidget*, const QString& folder) {
            asked = folder;
            return Path("saved");
        });
        QString fileName;
        QVERIFY(m_pane->SaveAsDialog(QStringLiteral("/start"), fileName));
        QCOMPARE(asked, "/start");
        QCOMPARE(fileName, Path("saved.html"));
        const QString html = QString::fromUtf8(ReadFile(fileName));
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\"")));
        QVERIFY(html.contains(QStringLiteral("مرحبا &lt;x&gt; &amp; y")));
        QTextDocument reread;
        reread.setHtml(html);
        QCOMPARE(reread.toPlainText(), QStringLiteral("مرحبا <x> & y"));
    }

    void saveCancelledWritesNothing() {
        m_pane->SetBodyText(QStringLiteral("text"));
        m_pane->setSaveDialog([](QWidget*, const QString&) { return QString(); });
        QString fileName = QStringLiteral("unchanged");
        QVERIFY(!m_pane->SaveAsDialog(QString(), fileName));
        QCOMPARE(fileName, "unchanged");
        QVERIFY(QDir(m_dir->path()).isEmpty());
    }

    void failedSaveNamesFileAndReason() {
        WriteFile(Path("blocker"), "x");
        const QString target = Path("blocker/out.html");
        m_pane->setSaveDialog([&](QWidget*, const QString&) { return target; });
        QStringList box;
        AnswerNextBox(&box);
        QString fileName;
        QVERIFY(!m_pane->SaveAsDialog(QString(), fileName));
        QCOMPARE(box.size(), 2);
        QVERIFY2(box.at(1).startsWith("Cannot save the file " + target + ": "), qPrintable(box.at(1)));
        QVERIFY(box.at(1).size() > QString("Cannot save the file " + target + ": .").size());
        QCOMPARE(ReadFile(Path("blocker")), QByteArray("x"));
    }

    void productSaveDialogOffersHtml() {
        QString filter, suffix;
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
        bool previewed = false;
        OnNextModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dialog) {
            previewed = true;
            dialog->reject();
        });
        QVERIFY(m_pane->PrintPreview());
        QVERIFY(previewed);
    }

    void directions() {
        m_pane->SetBodyText(QStringLiteral("one\r\ntwo"));
        QVERIFY(m_pane->SetDirRTL());
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(m_pane->layoutDirection(), Qt::RightToLeft);
            for (QTextBlock block = m_pane->document()->begin(); block.isValid(); block = block.next())
                QCOMPARE(block.textDirection(), Qt::RightToLeft);
            QVERIFY(m_pane->document()->defaultTextOption().alignment() & Qt::AlignRight);
            // New content keeps the direction.
            m_pane->SetSource(QStringLiteral("<p>new</p><p>content</p>"));
        }
        QVERIFY(m_pane->SetDirLTR());
        QCOMPARE(m_pane->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(m_pane->document()->firstBlock().textDirection(), Qt::LeftToRight);
        QVERIFY(m_pane->document()->defaultTextOption().alignment() & Qt::AlignLeft);
    }

    void updatesNest() {
        m_pane->BeginUpdate();
        m_pane->BeginUpdate();
        m_pane->EndUpdate();
        QVERIFY(!m_pane->viewport()->updatesEnabled());
        m_pane->EndUpdate();
        QVERIFY(m_pane->viewport()->updatesEnabled());
        m_pane->EndUpdate(); // unbalanced: no harm
        QVERIFY(m_pane->viewport()->updatesEnabled());
    }

    void findAndReplace() {
        m_pane->SetBodyText(QStringLiteral("Ab ab AB"));
        QVERIFY(!m_pane->FindNextText()); // nothing remembered yet
        QVERIFY(m_pane->FindText(QStringLiteral("ab"), false, false));
        QCOMPARE(m_pane->textCursor().selectionStart(), 0);
        QVERIFY(m_pane->ReplaceSelection(QStringLiteral("x")));
        QCOMPARE(m_pane->textCursor().selectedText(), "x");
        QVERIFY(m_pane->FindNextText());
        QCOMPARE(m_pane->textCursor().selectionStart(), 2);
        QVERIFY(m_pane->FindNextText());
        QCOMPARE(m_pane->textCursor().selectionStart(), 5);
        QVERIFY(!m_pane->FindNextText());
        QVERIFY(!m_pane->FindNextText()); // the miss forgot the search
        QVERIFY(m_pane->FindText(QStringLiteral("ab"), false, true));
        QCOMPARE(m_pane->textCursor().selectionStart(), 2);
        QVERIFY(!m_pane->FindText(QStringLiteral("a"), true, false)); // whole words only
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
        QVERIFY(!m_pane->textCursor().hasSelection());
        m_pane->EndUpdate();
        QCOMPARE(m_pane->textCursor().selectionStart(), 6);
        QCOMPARE(m_pane->textCursor().selectedText(), "two");
        QCOMPARE(m_pane->GetBodyText(), "one 2 two");
    }

    void ownContextMenuOnly() {
        m_pane->show();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                m_pane->viewport()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(m_pane->viewport(), &event);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QVERIFY(m_pane->ShowContextMenu(5, 5));
        QVERIFY(QApplication::activePopupWidget());
        QApplication::activePopupWidget()->close();
    }
};

ZN_APPLICATION_TEST_MAIN(TestRichTextPane)
#include "test_rich_text_pane.moc"
