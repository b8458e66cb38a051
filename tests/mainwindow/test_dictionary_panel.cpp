#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "support/Dictd.h"
#include "support/StandInDictServer.h"
#include "support/StandInService.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>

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
        const QString told = Bar()->currentMessage();
        QVERIFY2(told.contains("Install dictd, dict-freedict-eng-ara and dict-freedict-ara-eng"),
                 qPrintable(told));
        QVERIFY2(told.contains(server.mid(7)), qPrintable(told));
        QVERIFY(Bar()->toolTip().contains(QLatin1Char('\n')));
        Bar()->showMessage(copyright);
        Translate(QStringLiteral("book"));
        QVERIFY(Panel()->isHidden());
        QCOMPARE(Bar()->currentMessage(), copyright);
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

ZN_APPLICATION_TEST_MAIN(TestDictionaryPanel)
#include "test_dictionary_panel.moc"
