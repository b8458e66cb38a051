#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "support/Dictd.h"
#include "support/StandInDictServer.h"
#include "support/StandInResolver.h"
#include "support/StandInService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>

namespace {
const char ResolverArgument[] = "--with-a-name-server-that-never-answers";
} // namespace

// The offline dictionary beside the translation, in the real window: a real dictd on loopback
// serves the FreeDict databases named in the settings file; the translation goes through the
// proxy of that file to a stand-in service.
class TestDictionaryPanel : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Dictd> m_dictd;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<TfrmMain> m_form;

    void Start(int direction, const QString& servers) {
        const QString ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
        QVERIFY(WriteFile(
            ini, QStringLiteral("[General]\nDirection=%1\n[Service]\nWebAddress=http://translate.google.com\n"
                                "[Connection]\nNoProxy=0\n"
                                "Address=127.0.0.1\nPort=%2\n[Dictionary]\nServers=%3\n")
                     .arg(direction)
                     .arg(m_service->port())
                     .arg(servers)
                     .toUtf8()));
        m_form = ShowMainWindow(ini);
    }

    QWidget* Panel() const { return Find<QWidget>(m_form.get(), "pnlDictionary"); }
    QTextBrowser* Entries() const { return Find<QTextBrowser>(m_form.get(), "edDictionary"); }
    RichTextPane* Result() const { return Find<RichTextPane>(m_form.get(), "e2"); }
    QStatusBar* Bar() const { return Find<QStatusBar>(m_form.get(), "Bar"); }

    // Translates the text and waits until both the translation and the lookup have ended.
    void Translate(const QString& text) {
        Find<RichTextPane>(m_form.get(), "E1")->SetBodyText(text);
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
        QTRY_VERIFY(!m_form->IsTranslating() && !m_form->IsLookingUp());
        QCoreApplication::processEvents();
    }

    // The panel shares the result pane's place: the pane above, the panel below, nothing over
    // the buttons beside them.
    void VerifyShared(const QRect& area) const {
        const QRect pane = Result()->geometry();
        const QRect panel = Panel()->geometry();
        QCOMPARE(pane.top(), area.top());
        QCOMPARE(panel.bottom(), area.bottom());
        QCOMPARE(panel.top(), pane.bottom() + 1 + MainWindowLayout::PanelGap);
        QCOMPARE(pane.left(), area.left());
        QCOMPARE(panel.width(), area.width());
        QVERIFY2(panel.height() < pane.height(), qPrintable(QStringLiteral("%1").arg(panel.height())));
        // Three lines of the panel's text, and more for the pane, at the smallest window.
        QVERIFY(panel.height() >= 3 * Entries()->fontMetrics().height() + 2 * Entries()->frameWidth());
        QVERIFY(Entries()->isVisible());
    }

private slots:
    void initTestCase() {
        m_dictd = std::make_unique<Dictd>();
        QVERIFY2(m_dictd->startError().isEmpty(), qPrintable(m_dictd->startError()));
    }
    void cleanupTestCase() { m_dictd.reset(); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
    }
    void cleanup() {
        m_form.reset();
        m_service.reset();
        m_dir.reset();
    }

    // Beside the translation: the headword in bold, then the senses in the direction of their
    // language.
    void showsTheEntries_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("headword");
        QTest::addColumn<QString>("sense");
        QTest::addColumn<Qt::LayoutDirection>("senseDirection");
        QTest::newRow("English word") << 0 << "book" << QString::fromUtf8("Book /bˈʊk/")
                                      << QString::fromUtf8("الكتاب") << Qt::RightToLeft;
        QTest::newRow("Arabic word") << 1 << QString::fromUtf8("كتاب") << QString::fromUtf8("كتاب /kitˈaːb/")
                                     << "Casebook" << Qt::LeftToRight;
        QTest::newRow("three words") << 0 << " Ku Klux\nKlan "
                                     << QString::fromUtf8("Ku Klux Klan /kˈuː klˈʌks klˈan/")
                                     << QString::fromUtf8("جماعة كو كلوكس كلان") << Qt::RightToLeft;
    }
    void showsTheEntries() {
        QFETCH(int, direction);
        QFETCH(QString, word);
        QFETCH(QString, headword);
        QFETCH(QString, sense);
        QFETCH(Qt::LayoutDirection, senseDirection);
        Start(direction, m_dictd->url());
        QVERIFY(Panel()->isHidden());
        const QRect area = Result()->geometry();
        m_service->enqueueTranslation(QStringLiteral("translated"));
        Translate(word);
        QCOMPARE(Result()->GetBodyText(), QStringLiteral("translated"));
        QVERIFY(Panel()->isVisible());
        VerifyShared(area);
        QTextDocument* document = Entries()->document();
        QVERIFY2(document->blockCount() >= 3, qPrintable(document->toPlainText()));
        QVERIFY2(document->findBlockByNumber(0).text().contains("FreeDict"),
                 qPrintable(document->toPlainText()));
        const QTextBlock head = document->findBlockByNumber(1);
        QCOMPARE(head.text(), headword);
        QCOMPARE(head.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        const QTextBlock senses = document->findBlockByNumber(2);
        QVERIFY2(senses.text().startsWith(sense), qPrintable(senses.text()));
        QCOMPARE(senses.blockFormat().layoutDirection(), senseDirection);
        QCOMPARE(senses.begin().fragment().charFormat().fontWeight(), int(QFont::Normal));
    }

    void noEntryShowsCloseHeadwords() {
        Start(0, m_dictd->url());
        Translate(QStringLiteral("bookx"));
        QVERIFY(Panel()->isVisible());
        QVERIFY2(
            Entries()->toPlainText().startsWith("No entry for \"bookx\" in fd-eng-ara.\nClose headwords: "),
            qPrintable(Entries()->toPlainText()));
        QVERIFY(Entries()->toPlainText().contains("book"));
    }

    // A longer text hides the panel at once, and the result pane has its whole place again.
    void fourWordsHideThePanel() {
        Start(0, m_dictd->url());
        const QRect area = Result()->geometry();
        Translate(QStringLiteral("book"));
        QVERIFY(Panel()->isVisible());
        Find<RichTextPane>(m_form.get(), "E1")->SetBodyText(QStringLiteral("one book\ntwo  books"));
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
        QVERIFY(Panel()->isHidden());
        QVERIFY(!m_form->IsLookingUp());
        QCOMPARE(Result()->geometry(), area);
        QTRY_VERIFY(!m_form->IsTranslating());
        QVERIFY(Panel()->isHidden());
    }

    // Offline: the service cannot be reached, the dictionary still answers.
    void translationFailureStillShowsTheEntry() {
        Start(0, m_dictd->url());
        m_service->enqueueCloseAtOnce();
        Translate(QStringLiteral("book"));
        QVERIFY2(Result()->GetBodyText().startsWith("Internet Connection Closed."),
                 qPrintable(Result()->GetBodyText()));
        QVERIFY(Panel()->isVisible());
        QVERIFY2(Entries()->toPlainText().contains(QString::fromUtf8("الكتاب")),
                 qPrintable(Entries()->toPlainText()));
    }

    // No server, or one without the direction's database: no panel, and the status bar says why
    // and what to install, once in the session.
    void noDictionarySaysWhyOnce_data() {
        QTest::addColumn<bool>("serverThere");
        QTest::newRow("no server") << false;
        QTest::newRow("no database for the direction") << true;
    }
    void noDictionarySaysWhyOnce() {
        QFETCH(bool, serverThere);
        // A loopback port where nothing listens any more.
        const QString gone = [] { return StandInDictServer().url(); }();
        Dictd arabicOnly({{QStringLiteral("fd-ara-eng"), QStringLiteral("freedict-ara-eng")}});
        QVERIFY2(arabicOnly.startError().isEmpty(), qPrintable(arabicOnly.startError()));
        const QString server = serverThere ? arabicOnly.url() : gone;
        Start(0, server);
        const QString copyright = Bar()->currentMessage();
        Translate(QStringLiteral("book"));
        QVERIFY(Panel()->isHidden());
        const QString told = Find<QLabel>(m_form.get(), "labDictionaryHint")->text();
        QVERIFY2(told.contains("Install dictd, dict-freedict-eng-ara and dict-freedict-ara-eng"),
                 qPrintable(told));
        QVERIFY2(told.contains(server.mid(7)), qPrintable(told));
        QVERIFY(Bar()->toolTip().contains(QLatin1Char('\n')));
        Bar()->showMessage(copyright);
        Translate(QStringLiteral("book"));
        QVERIFY(Panel()->isHidden());
        QCOMPARE(Bar()->currentMessage(), copyright);
    }

    // The status bar's line about the missing dictionary is whole at the window's smallest width:
    // it wraps, and the bar grows upwards to hold it, below the window's buttons; the window keeps
    // it whole when made as small as it goes afterwards.
    void noDictionaryLineIsWholeAtTheSmallestWidth_data() {
        QTest::addColumn<bool>("shrinkAfter");
        QTest::newRow("told at the smallest size") << false;
        QTest::newRow("made smallest after") << true;
    }
    void noDictionaryLineIsWholeAtTheSmallestWidth() {
        QFETCH(bool, shrinkAfter);
        const QString gone = [] { return StandInDictServer().url(); }();
        Start(0, gone);
        if (!shrinkAfter) {
            m_form->resize(QSize(100, 100));
            QTRY_COMPARE(m_form->size(), m_form->minimumSize());
        }
        Translate(QStringLiteral("book"));
        if (shrinkAfter)
            m_form->resize(QSize(100, 100));
        QTRY_COMPARE(m_form->size().width(), MainWindowLayout::DescribedSize.width());
        QTRY_COMPARE(m_form->size(), m_form->size().expandedTo(m_form->minimumSize()));
        QCoreApplication::processEvents();
        auto* hint = Find<QLabel>(m_form.get(), "labDictionaryHint");
        QVERIFY(hint->isVisible());
        QVERIFY(hint->wordWrap());
        const QString text = hint->text();
        QVERIFY2(text.endsWith("(sudo apt install dictd dict-freedict-eng-ara dict-freedict-ara-eng)."),
                 qPrintable(text));
        // The lines it takes at its width fit in it, and it lies wholly inside the bar and the window.
        const QRect needed = hint->fontMetrics().boundingRect(hint->contentsRect(), Qt::TextWordWrap, text);
        QVERIFY2(
            needed.height() <= hint->contentsRect().height(),
            qPrintable(QStringLiteral("%1 > %2").arg(needed.height()).arg(hint->contentsRect().height())));
        QVERIFY(needed.width() <= hint->contentsRect().width());
        QVERIFY(needed.height() > hint->fontMetrics().height()); // it needs more than one line here
        const QRect inWindow(hint->mapTo(m_form.get(), QPoint(0, 0)), hint->size());
        QVERIFY(m_form->rect().contains(inWindow));
        QVERIFY(Bar()->geometry().contains(inWindow));
        for (const char* name : {"btnTranslate", "btnHelp"})
            QVERIFY(Find<QPushButton>(m_form.get(), name)->geometry().bottom() < Bar()->geometry().top());
        QVERIFY(Find<QWidget>(m_form.get(), "rgDirection")->geometry().bottom() < Bar()->geometry().top());
    }

    // The panel shares the result pane at the smallest window, and at a large one.
    void sharesTheResultPane_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest") << QSize(100, 100);
        QTest::newRow("large") << QSize(900, 800);
    }
    void sharesTheResultPane() {
        QFETCH(QSize, size);
        Start(0, m_dictd->url());
        m_form->resize(size);
        QTRY_COMPARE(m_form->size(), size.expandedTo(m_form->minimumSize()));
        const QRect area = Result()->geometry();
        Translate(QStringLiteral("book"));
        VerifyShared(area);
        // Controls beside the pane and below it keep their places.
        for (QWidget* control : m_form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control != Panel() && control->isVisible())
                QVERIFY2(!control->geometry().intersects(Panel()->geometry()),
                         qPrintable(control->objectName()));
    }

    // The panel is the source text's: a swap, an entry of the history put back, or typing looks
    // the new text up, and a text too long for the dictionary hides it.
    void followsTheSourceText() {
        Start(0, m_dictd->url());
        m_service->enqueueTranslation(QStringLiteral("pen"));
        Translate(QStringLiteral("book"));
        const QString book = QString::fromUtf8("الكتاب");
        const QString pen = QString::fromUtf8("القلم");
        QVERIFY2(Entries()->toPlainText().contains(book), qPrintable(Entries()->toPlainText()));
        QTest::mouseClick(Find<QToolButton>(m_form.get(), "btnSwap"), Qt::LeftButton);
        QCOMPARE(Find<RichTextPane>(m_form.get(), "E1")->GetBodyText(), QStringLiteral("pen"));
        QTRY_VERIFY2(Entries()->toPlainText().contains(pen), qPrintable(Entries()->toPlainText()));
        QVERIFY(Panel()->isVisible());

        QTest::keyClick(m_form.get(), Qt::Key_H, Qt::ControlModifier);
        auto* history = m_form->findChild<QWidget*>(QStringLiteral("frmHistory"));
        QVERIFY(history);
        QTRY_VERIFY(history->isVisible());
        auto* list = Find<QTreeWidget>(history, "lstEntries");
        // The history window lists its entries once its search beside the window answers.
        QTRY_VERIFY(list->topLevelItemCount() > 0);
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(Find<RichTextPane>(m_form.get(), "E1")->GetBodyText(), QStringLiteral("book"));
        QTRY_VERIFY2(Entries()->toPlainText().contains(book) && !m_form->IsLookingUp(),
                     qPrintable(Entries()->toPlainText()));
        history->close();

        Find<RichTextPane>(m_form.get(), "E1")->SetBodyText(QStringLiteral(" pen\n"));
        QTRY_VERIFY2(Entries()->toPlainText().contains(pen), qPrintable(Entries()->toPlainText()));
        Find<RichTextPane>(m_form.get(), "E1")->SetBodyText(QStringLiteral("a book and a pen"));
        QVERIFY(Panel()->isHidden());
        QVERIFY(!m_form->IsLookingUp());
        QTest::qWait(1000);
        QVERIFY(Panel()->isHidden());
        QVERIFY(!m_form->IsLookingUp());
    }

    // A server named by host name whose name server never answers: see ResolverChild, run in a
    // process of its own since it changes how that process resolves names.
    void nameServerThatNeverAnswersLeavesTheWindowAlive() {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ResolverArgument)});
        QVERIFY(child.waitForFinished(240000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : ResolverChild::newLookupDoesNotWaitForTheNameServer()"),
                 output.constData());
    }

    // Closing the window stops a lookup that the server never answers.
    void closeEndsAStalledLookup() {
        StandInDictServer silent;
        silent.setGreeting(QByteArray());
        Start(0, silent.url());
        Find<RichTextPane>(m_form.get(), "E1")->SetBodyText(QStringLiteral("book"));
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
        QTRY_VERIFY(!m_form->IsTranslating());
        QTRY_COMPARE(silent.connections(), 1);
        QVERIFY(m_form->IsLookingUp());
        m_form->close();
        QVERIFY(!m_form->IsLookingUp());
        QVERIFY(silent.waitForEnded(1, 5000));
        QVERIFY(Panel()->isHidden());
    }
};

// Threads of this process now.
int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Run by nameServerThatNeverAnswersLeavesTheWindowAlive in a process of its own, whose names
// resolve through a name server on loopback that reads each query and, until told, answers none
// (a query is given up after 4 seconds and tried twice). The dictionary server is named by a
// host name that only that name server knows.
class ResolverChild : public QObject {
    Q_OBJECT

public:
    explicit ResolverChild(StandInResolver& resolver) : m_resolver(resolver) {}

private:
    StandInResolver& m_resolver;

    // The click comes back while the lookup before waits for the name server.
    static void Translate(TfrmMain& form, StandInService& service, const QString& text) {
        service.enqueueTranslation(QStringLiteral("translated"));
        Find<RichTextPane>(&form, "E1")->SetBodyText(text);
        QElapsedTimer click;
        click.start();
        QTest::mouseClick(Find<QPushButton>(&form, "btnTranslate"), Qt::LeftButton);
        QVERIFY2(click.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(click.elapsed())));
        QVERIFY(form.IsLookingUp());
        QTRY_VERIFY(!form.IsTranslating());
    }

private slots:
    void newLookupDoesNotWaitForTheNameServer() {
        Dictd dictd;
        QVERIFY2(dictd.startError().isEmpty(), qPrintable(dictd.startError()));
        QTemporaryDir dir;
        StandInService service;
        const QString ini = dir.filePath(QStringLiteral("Zarnovel.ini"));
        QVERIFY(WriteFile(ini, QStringLiteral("[Service]\nWebAddress=http://translate.google.com\n"
                                              "[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%1\n"
                                              "[Dictionary]\nServers=dict://dictd.zarnovel.test:%2\n")
                                   .arg(service.port())
                                   .arg(dictd.port())
                                   .toUtf8()));
        auto form = ShowMainWindow(ini);
        auto* entries = Find<QTextBrowser>(form.get(), "edDictionary");

        Translate(*form, service, QStringLiteral("book"));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(m_resolver.queries() > 0);
        const int threads = threadCount();
        // Each new translation ends the lookup before at once, and the name's one resolution goes
        // on alone: no thread for each lookup that gave up.
        for (const char* word : {"pen", "house", "tree", "water", "sun", "book"}) {
            Translate(*form, service, QString::fromLatin1(word));
            QVERIFY(!QTest::currentTestFailed());
            QVERIFY2(threadCount() <= threads + 1, qPrintable(QString::number(threadCount() - threads)));
        }
        // The name server answers again: the next lookup finds the entry.
        m_resolver.setAnswering(true);
        Translate(*form, service, QStringLiteral("book"));
        QTRY_VERIFY_WITH_TIMEOUT(!form->IsLookingUp(), 20000);
        QVERIFY2(entries->toPlainText().contains(QString::fromUtf8("الكتاب")),
                 qPrintable(entries->toPlainText()));
        Translate(*form, service, QStringLiteral("pen"));
        QTRY_VERIFY(!form->IsLookingUp());
        QVERIFY2(entries->toPlainText().contains(QString::fromUtf8("القلم")),
                 qPrintable(entries->toPlainText()));

        // Silent again: the window closes at once, and the program ends with the resolution
        // still waiting.
        m_resolver.setAnswering(false);
        const int asked = m_resolver.queries();
        Find<RichTextPane>(form.get(), "E1")->SetBodyText(QStringLiteral("tree"));
        QTest::mouseClick(Find<QPushButton>(form.get(), "btnTranslate"), Qt::LeftButton);
        QTRY_VERIFY(m_resolver.queries() > asked);
        QElapsedTimer close;
        close.start();
        form.reset();
        QVERIFY2(close.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(close.elapsed())));
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], ResolverArgument) == 0) {
        StandInResolver resolver;
        if (const QString error = resolver.UseInPrivateMounts(4, 2); !error.isEmpty()) {
            std::fprintf(stderr, "no private name server: %s\n", qPrintable(error));
            return 3;
        }
        UserFolders folders;
        Application app(argc, argv);
        ResolverChild test(resolver);
        return QTest::qExec(&test, 1, argv);
    }
    UserFolders folders;
    Application app(argc, argv);
    TestDictionaryPanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_dictionary_panel.moc"
