#include "options/DictionaryPage.h"
#include "options/frm_Options.h"
#include "platform/Application.h"
#include "settings/IniAccess.h"
#include "settings/Params.h"
#include "settings/SettingsFile.h"
#include "support/ClosedPort.h"
#include "support/Dictd.h"
#include "support/ModalAnswer.h"
#include "support/StandInDictServer.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// The Dictionary page of the options dialog: what it shows of the [Dictionary] section, what the
// close writes back in the dialog's one write, and its Test against real servers and none.
class TestDictionaryPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void showsDefaultsWithoutSection();
    void showsAndSavesTheSection();
    void malformedEntryIsRefused_data();
    void malformedEntryIsRefused();
    void defaultResetsThePage();
    void testAgainstDictd_data();
    void testAgainstDictd();
    void testAgainstNothingListening();
    void testOfASilentServerKeepsTheDialogResponsive();
    void closingDuringATestEndsIt();

private:
    std::unique_ptr<TfrmOptions> showDialog();
    void put(const QByteArray& bytes) const { QVERIFY(WriteFile(m_ini, bytes)); }
    static void setServers(QWidget& dialog, const QString& text);
    static QString testResult(QWidget& dialog);
    template <typename T> static T* child(QWidget& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    UserFolders m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
};

void TestDictionaryPage::initTestCase() {
    QVERIFY(m_home.isValid());
    Application::SetTitle(QStringLiteral("Zarnovel"));
}

void TestDictionaryPage::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
}

// The page's default server, dict://localhost:2628, is on this machine; a test presses Test only
// once it has pointed the page at a server of its own on loopback.
std::unique_ptr<TfrmOptions> TestDictionaryPage::showDialog() {
    Params = SettingsFile(m_ini).Load();
    auto dialog = std::make_unique<TfrmOptions>(m_ini);
    dialog->show();
    child<QTabWidget>(*dialog, "PageControl1")->setCurrentWidget(child<QWidget>(*dialog, "tsDictionary"));
    return dialog;
}

void TestDictionaryPage::setServers(QWidget& dialog, const QString& text) {
    child<QPlainTextEdit>(dialog, "edtServers")->setPlainText(text);
}

QString TestDictionaryPage::testResult(QWidget& dialog) {
    return child<QLabel>(dialog, "labTestResult")->text();
}

void TestDictionaryPage::showsDefaultsWithoutSection() {
    const auto dialog = showDialog();
    auto* pages = child<QTabWidget>(*dialog, "PageControl1");
    QCOMPARE(pages->tabText(pages->indexOf(child<QWidget>(*dialog, "tsDictionary"))),
             QStringLiteral("Dictionary"));
    QCOMPARE(pages->indexOf(child<QWidget>(*dialog, "tsDictionary")), 3);
    QVERIFY(child<QCheckBox>(*dialog, "chkDictionary")->isChecked());
    QCOMPARE(child<QPlainTextEdit>(*dialog, "edtServers")->toPlainText(),
             QStringLiteral("dict://localhost:2628"));
    QCOMPARE(child<QLineEdit>(*dialog, "edtEnglishToArabic")->text(), QStringLiteral("fd-eng-ara"));
    QCOMPARE(child<QLineEdit>(*dialog, "edtArabicToEnglish")->text(), QStringLiteral("fd-ara-eng"));
    QCOMPARE(child<QCheckBox>(*dialog, "chkDictionary")->text(),
             QStringLiteral("Look up texts of one to three words in the offline dictionary."));
}

// Shown as stored, the servers in their order; the close writes the section in the same write as
// the dialog's other values, and the window and the command line read it back so.
void TestDictionaryPage::showsAndSavesTheSection() {
    put("[Dictionary]\nEnabled=0\nServers=dict://b.test:2700, dict://127.0.0.1:1 ,dict://a.test\n"
        "Databases=eng-x,x-eng\n");
    const auto dialog = showDialog();
    QVERIFY(!child<QCheckBox>(*dialog, "chkDictionary")->isChecked());
    QCOMPARE(child<QPlainTextEdit>(*dialog, "edtServers")->toPlainText(),
             QStringLiteral("dict://b.test:2700\ndict://127.0.0.1:1\ndict://a.test"));
    QCOMPARE(child<QLineEdit>(*dialog, "edtEnglishToArabic")->text(), QStringLiteral("eng-x"));
    QCOMPARE(child<QLineEdit>(*dialog, "edtArabicToEnglish")->text(), QStringLiteral("x-eng"));

    child<QCheckBox>(*dialog, "chkDictionary")->click();
    setServers(*dialog, QStringLiteral("  dict://z.test:2628 \n\ndict://127.0.0.1:2629\ndict://a.test\n"));
    child<QLineEdit>(*dialog, "edtEnglishToArabic")->setText(QStringLiteral(" fd-eng-ara "));
    child<QLineEdit>(*dialog, "edtArabicToEnglish")->setText(QStringLiteral("ara-eng-2"));
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(IniGetString(m_ini, "Dictionary", "Enabled"), QStringLiteral("1"));
    QCOMPARE(IniGetString(m_ini, "Dictionary", "Servers"),
             QStringLiteral("dict://z.test:2628,dict://127.0.0.1:2629,dict://a.test"));
    QCOMPARE(IniGetString(m_ini, "Dictionary", "Databases"), QStringLiteral("fd-eng-ara,ara-eng-2"));
    // One write: the section comes right after the services', as SaveOptions lists them.
    const QStringList lines = QString::fromUtf8(ReadFile(m_ini)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.count(QStringLiteral("[Dictionary]")), 1);
    const DictionaryConfig read = SettingsFile(m_ini).LoadDictionary();
    QVERIFY(read.enabled);
    QCOMPARE(read.servers, QStringList({"dict://z.test:2628", "dict://127.0.0.1:2629", "dict://a.test"}));
    QCOMPARE(read.arabicToEnglish, QStringLiteral("ara-eng-2"));

    // Switched off, the next showing says so.
    const auto again = showDialog();
    child<QCheckBox>(*again, "chkDictionary")->click();
    child<QPushButton>(*again, "btnOk")->click();
    QVERIFY(!SettingsFile(m_ini).LoadDictionary().enabled);
}

void TestDictionaryPage::malformedEntryIsRefused_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString server = "A dictionary server is written dict://host:port, like dict://localhost:2628.";
    const QString database = "A database name is one word, like fd-eng-ara.";
    QTest::newRow("server without scheme") << "edtServers"
                                           << "dict://localhost:2628\nlocalhost:2628" << server;
    QTest::newRow("http server") << "edtServers"
                                 << "http://localhost:2628" << server;
    QTest::newRow("server with a comma") << "edtServers"
                                         << "dict://a.test,dict://b.test" << server;
    QTest::newRow("database with a comma") << "edtEnglishToArabic"
                                           << "fd-eng-ara,x" << database;
    QTest::newRow("database of two words") << "edtArabicToEnglish"
                                           << "fd ara" << database;
}

// Refused at the close like a malformed service address: the page shows, the control has the
// focus, the box says why, nothing is written; mended, the close goes through.
void TestDictionaryPage::malformedEntryIsRefused() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const auto dialog = showDialog();
    child<QTabWidget>(*dialog, "PageControl1")->setCurrentIndex(0);
    if (box == QLatin1String("edtServers"))
        setServers(*dialog, text);
    else
        child<QLineEdit>(*dialog, qPrintable(box))->setText(text);
    QStringList shown;
    AnswerNextBox(&shown);
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(shown.value(1), message);
    QCOMPARE(child<QTabWidget>(*dialog, "PageControl1")->currentWidget()->objectName(),
             QStringLiteral("tsDictionary"));
    QCOMPARE(dialog->focusWidget()->objectName(), box);
    QVERIFY(!QFile::exists(m_ini));
    dialog->findChild<DictionaryPage*>()->Reset();
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(!dialog->isVisible());
}

void TestDictionaryPage::defaultResetsThePage() {
    put("[Dictionary]\nEnabled=0\nServers=dict://b.test\nDatabases=a,b\n");
    const auto dialog = showDialog();
    child<QPushButton>(*dialog, "btnDefault")->click();
    QVERIFY(child<QCheckBox>(*dialog, "chkDictionary")->isChecked());
    QCOMPARE(child<QPlainTextEdit>(*dialog, "edtServers")->toPlainText(),
             QStringLiteral("dict://localhost:2628"));
    QCOMPARE(child<QLineEdit>(*dialog, "edtEnglishToArabic")->text(), QStringLiteral("fd-eng-ara"));
    QCOMPARE(child<QLineEdit>(*dialog, "edtArabicToEnglish")->text(), QStringLiteral("fd-ara-eng"));
}

void TestDictionaryPage::testAgainstDictd_data() {
    QTest::addColumn<QList<Dictd::Database>>("databases");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both databases")
        << Dictd::FreeDict() << "%1 answered \"%2\" and has both databases, fd-eng-ara and fd-ara-eng.";
    QTest::newRow("English to Arabic only")
        << QList<Dictd::Database>{{QStringLiteral("fd-eng-ara"), QStringLiteral("freedict-eng-ara")}}
        << "%1 answered \"%2\" but has no database fd-ara-eng. It has: fd-eng-ara.";
}

// A real dictd: the page names it, quotes its greeting and says whether it has the databases. The
// first server is asked, not the ones after it.
void TestDictionaryPage::testAgainstDictd() {
    QFETCH(QList<Dictd::Database>, databases);
    QFETCH(QString, expected);
    Dictd dictd(databases);
    QVERIFY2(dictd.startError().isEmpty(), qPrintable(dictd.startError()));
    ClosedPort closed;
    const auto dialog = showDialog();
    setServers(*dialog, dictd.url() + QStringLiteral("\ndict://127.0.0.1:%1").arg(closed.port()));
    auto* button = child<QPushButton>(*dialog, "btnTestDictionary");
    button->click();
    QVERIFY(!button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
    const QString where = QStringLiteral("127.0.0.1:%1").arg(dictd.port());
    QVERIFY2(testResult(*dialog).startsWith(where + QStringLiteral(" answered \"")),
             qPrintable(testResult(*dialog)));
    const QString greeting = testResult(*dialog).section(QLatin1Char('"'), 1, 1);
    QVERIFY2(greeting.contains(QStringLiteral("dictd")), qPrintable(greeting));
    QCOMPARE(testResult(*dialog), expected.arg(where, greeting));
}

// Nothing listens: the page says so, with the packages to install.
void TestDictionaryPage::testAgainstNothingListening() {
    ClosedPort closed;
    const auto dialog = showDialog();
    setServers(*dialog, QStringLiteral("dict://127.0.0.1:%1").arg(closed.port()));
    auto* button = child<QPushButton>(*dialog, "btnTestDictionary");
    button->click();
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
    QCOMPARE(
        testResult(*dialog),
        QStringLiteral("No dictionary server at 127.0.0.1:%1: the connection was refused. Install dictd, "
                       "dict-freedict-eng-ara and dict-freedict-ara-eng (sudo apt install dictd "
                       "dict-freedict-eng-ara dict-freedict-ara-eng).")
            .arg(closed.port()));
}

// A server that takes the connection and never says a word: while the page waits the dialog
// takes input, and after the page's time-out the page says the server did not answer.
void TestDictionaryPage::testOfASilentServerKeepsTheDialogResponsive() {
    StandInDictServer silent;
    silent.setGreeting(QByteArray());
    const auto dialog = showDialog();
    setServers(*dialog, silent.url());
    auto* button = child<QPushButton>(*dialog, "btnTestDictionary");
    QElapsedTimer clock;
    clock.start();
    button->click();
    QCOMPARE(testResult(*dialog), QStringLiteral("Asking %1 ...").arg(silent.url()));
    // The event loop runs while the server is silent: a timer fires and typing reaches a box.
    bool ticked = false;
    QTimer::singleShot(200, this, [&] { ticked = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ticked, 1000);
    auto* box = child<QLineEdit>(*dialog, "edtEnglishToArabic");
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("-2"));
    QCOMPARE(box->text(), QStringLiteral("fd-eng-ara-2"));
    QVERIFY(!button->isEnabled());
    QVERIFY(clock.elapsed() < DictionaryPage::TestWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 3 * DictionaryPage::TestWaitMs);
    QVERIFY(clock.elapsed() >= DictionaryPage::TestWaitMs);
    QCOMPARE(testResult(*dialog),
             QStringLiteral("No answer from the dictionary server at 127.0.0.1:%1 for 5 seconds.")
                 .arg(silent.port()));
}

// The dialog closes while its test waits: the test ends at once with it.
void TestDictionaryPage::closingDuringATestEndsIt() {
    StandInDictServer silent;
    silent.setGreeting(QByteArray());
    auto dialog = showDialog();
    setServers(*dialog, silent.url());
    child<QPushButton>(*dialog, "btnTestDictionary")->click();
    QTRY_COMPARE_WITH_TIMEOUT(silent.connections(), 1, 5000);
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(!dialog->isVisible());
    QElapsedTimer clock;
    clock.start();
    dialog.reset();
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(silent.waitForEnded(1, 5000));
    QCOMPARE(IniGetString(m_ini, "Dictionary", "Servers"), silent.url());
}

QTEST_MAIN(TestDictionaryPage)
#include "test_dictionary_page.moc"
