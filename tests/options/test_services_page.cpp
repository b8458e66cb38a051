/*
 * Runs the options dialog on a temporary ini file and checks its list of services, address boxes,
 * key box and warning label. Most tests store a [Service] section with put or leave the file
 * absent, open the dialog through showDialog, work the controls by object name and then read the
 * file or the controls again. Params is shared by the whole program and is loaded before the
 * dialog is built, so anything stored has to be written before showDialog. Where the close is
 * expected to be refused, the answer to the message box is arranged before OK is clicked.
 */
#include "core/DataProtection.h"
#include "langres/SMLFormLangRes.h"
#include "options/frm_Options.h"
#include "platform/Application.h"
#include "settings/IniAccess.h"
#include "settings/Params.h"
#include "settings/ServiceSettings.h"
#include "settings/SettingsFile.h"
#include "support/ModalAnswer.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The Services page of the options dialog: what it shows of the [Service] section and what the
// close writes back, in the dialog's one write.
class TestServicesPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void showsTheStoredServices();
    void orderAndBoxesAreSaved();
    void keyBoxLeftAsShownKeepsTheStoredKey();
    // Qt Test calls a slot ending in _data before the slot of the same name, which then runs once
    // for each row with init before it.
    void malformedAddressIsRefused_data();
    void malformedAddressIsRefused();
    void noServiceTickedIsRefused();
    void defaultGivesTheWebServiceAlone();
    void languageFileCaptionsThePage();
    void keySentInTheClearIsWarned_data();
    void keySentInTheClearIsWarned();

private:
    std::unique_ptr<TfrmOptions> showDialog();
    // QVERIFY leaves the function with a plain return when it fails, so this has to return void.
    void put(const QByteArray& bytes) const { QVERIFY(WriteFile(m_ini, bytes)); }
    static QStringList listed(QWidget& dialog);
    // Name and type must both match. A miss ends the program through qFatal, so no caller has to
    // test for null.
    template <typename T> static T* child(QWidget& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    UserFolders m_home; // the key that protects the API key lives below it
    // Replacing the pointer in init destroys the previous folder and removes it from the disk with
    // its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
};

void TestServicesPage::initTestCase() {
    QVERIFY(m_home.isValid());
    Application::SetTitle(QStringLiteral("Zarnovel"));
}

void TestServicesPage::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
}

// The dialog is shown without blocking and passes to the caller. It has to be shown because the
// tests rely on isVisible, both for the dialog after OK and for the warning label.
std::unique_ptr<TfrmOptions> TestServicesPage::showDialog() {
    Params = SettingsFile(m_ini).Load();
    auto dialog = std::make_unique<TfrmOptions>(m_ini);
    dialog->show();
    return dialog;
}

// Each entry as "title" or "title (ticked)", in the list's order.
QStringList TestServicesPage::listed(QWidget& dialog) {
    QStringList entries;
    auto* list = child<QListWidget>(dialog, "lstServices");
    for (int row = 0; row < list->count(); ++row)
        entries << list->item(row)->text() +
                       (list->item(row)->checkState() == Qt::Checked ? " (ticked)" : "");
    return entries;
}

// Order names the ticked services in their sequence; a service it leaves out is still listed,
// after them and unticked. Here lingva,web gives Lingva, Web service, then LibreTranslate without
// a tick.
void TestServicesPage::showsTheStoredServices() {
    // The file holds the key in protected form, so the test has to protect it as well; the box is
    // then expected to show the plain sk-1.
    put("[Service]\nOrder=lingva,web\nTryNext=0\nLibreTranslateAddress=http://lt:5000\n"
        "LibreTranslateKey=" +
        DataProtection::Protect("sk-1").toLatin1() + "\nLingvaAddress=https://lingva.example\n");
    const auto dialog = showDialog();
    QCOMPARE(child<QTabWidget>(*dialog, "PageControl1")->tabText(2), QStringLiteral("Services"));
    QCOMPARE(listed(*dialog), QStringList({"Lingva (ticked)", "Web service (ticked)", "LibreTranslate"}));
    QVERIFY(!child<QCheckBox>(*dialog, "chkTryNext")->isChecked());
    QCOMPARE(child<QLineEdit>(*dialog, "edtLibreTranslateAddress")->text(), QStringLiteral("http://lt:5000"));
    QCOMPARE(child<QLineEdit>(*dialog, "edtLibreTranslateKey")->text(), QStringLiteral("sk-1"));
    QCOMPARE(child<QLineEdit>(*dialog, "edtLibreTranslateKey")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(*dialog, "edtLingvaAddress")->text(), QStringLiteral("https://lingva.example"));
    // A stored key for an http:// address elsewhere is warned of as the page opens.
    child<QTabWidget>(*dialog, "PageControl1")->setCurrentIndex(2);
    // isVisible is true only if all parents are visible too, and a tab widget hides the pages that
    // are not current, hence the switch to page 2 first.
    QVERIFY(child<QLabel>(*dialog, "labKeyInClear")->isVisible());
}

// With no file the list starts as web, LibreTranslate, Lingva. Two clicks on Up bring Lingva from
// row 2 to row 0, giving Lingva, web, LibreTranslate; Down on row 1 then swaps the last two, which
// is the order expected in the file. The repeated clicks work only if the selection moves along
// with the entry.
void TestServicesPage::orderAndBoxesAreSaved() {
    const auto dialog = showDialog();
    auto* list = child<QListWidget>(*dialog, "lstServices");
    QCOMPARE(listed(*dialog), QStringList({"Web service (ticked)", "LibreTranslate", "Lingva"}));
    // Order lists ticked services only, so both are ticked here for all three to appear in it.
    list->item(1)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked);
    list->setCurrentRow(2);
    child<QPushButton>(*dialog, "btnServiceUp")->click();
    child<QPushButton>(*dialog, "btnServiceUp")->click();
    child<QPushButton>(*dialog, "btnServiceUp")->click(); // already first: nothing moves
    list->setCurrentRow(1);
    child<QPushButton>(*dialog, "btnServiceDown")->click();
    child<QLineEdit>(*dialog, "edtLibreTranslateAddress")
        ->setText(QStringLiteral(" http://127.0.0.1:5000/ "));
    child<QLineEdit>(*dialog, "edtLibreTranslateKey")->setText(QStringLiteral("sk-typed"));
    // The box starts ticked when nothing is stored, so one click has to end as 0 in the file.
    child<QCheckBox>(*dialog, "chkTryNext")->click();
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(IniGetString(m_ini, "Service", "Order"), QStringLiteral("lingva,libretranslate,web"));
    QCOMPARE(IniGetString(m_ini, "Service", "TryNext"), QStringLiteral("0"));
    // The blanks typed around the address are gone, while its final slash is kept.
    QCOMPARE(IniGetString(m_ini, "Service", "LibreTranslateAddress"),
             QStringLiteral("http://127.0.0.1:5000/"));
    // The typed key must not stand in the file as plain text, yet loading the settings must give
    // it back.
    QVERIFY(!ReadFile(m_ini).contains("sk-typed"));
    QCOMPARE(ServiceSettings(m_ini).Load().LibreTranslateKey, QStringLiteral("sk-typed"));
}

void TestServicesPage::keyBoxLeftAsShownKeepsTheStoredKey() {
    const QByteArray stored = DataProtection::Protect("sk-1").toLatin1();
    put("[Service]\nLibreTranslateKey=" + stored + "\n");
    const auto dialog = showDialog();
    child<QPushButton>(*dialog, "btnOk")->click();
    // Compares the protected text itself and not the key behind it, so a close that protected the
    // key again into different text would fail here.
    QCOMPARE(IniGetString(m_ini, "Service", "LibreTranslateKey").toLatin1(), stored);
}

void TestServicesPage::malformedAddressIsRefused_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("address");
    // By URL syntax localhost reads as the scheme here, so it is not enough for the dialog to find
    // some scheme; it has to be http or https.
    QTest::newRow("LibreTranslate without scheme") << "edtLibreTranslateAddress"
                                                   << "localhost:5000";
    QTest::newRow("Lingva with a blank") << "edtLingvaAddress"
                                         << "https://lingva .example";
    // Ports end at 65535, so 70000 is out of range although the address is otherwise well formed.
    QTest::newRow("web service on a bad port") << "edtWebAddress"
                                               << "https://translate.example:70000";
}

// Refused at the close like a bad port: the page shows, the box has the focus, nothing is written.
void TestServicesPage::malformedAddressIsRefused() {
    QFETCH(QString, box);
    QFETCH(QString, address);
    const auto dialog = showDialog();
    child<QLineEdit>(*dialog, qPrintable(box))->setText(address);
    QStringList message;
    // Has to come before the click: the message box is modal and holds up click() until it is
    // answered.
    AnswerNextBox(&message);
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(dialog->isVisible());
    // value(1) gives an empty string when no box came up, so the comparison fails instead of
    // reading past the end of the list.
    QCOMPARE(message.value(1), QStringLiteral("A service address begins with http:// or https:// and names a "
                                              "server, like http://localhost:5000."));
    QCOMPARE(child<QTabWidget>(*dialog, "PageControl1")->currentIndex(), 2);
    QCOMPARE(dialog->focusWidget()->objectName(), box);
    // This test stores nothing beforehand, so a file at this path could only come from the refused
    // close.
    QVERIFY(!QFile::exists(m_ini));
    // Mended, the close goes through.
    child<QLineEdit>(*dialog, qPrintable(box))->setText(QStringLiteral("http://localhost:5000"));
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(!dialog->isVisible());
}

void TestServicesPage::noServiceTickedIsRefused() {
    const auto dialog = showDialog();
    // Row 0 is the web service, the one entry ticked when nothing is stored, so clearing it leaves
    // none.
    child<QListWidget>(*dialog, "lstServices")->item(0)->setCheckState(Qt::Unchecked);
    QStringList message;
    AnswerNextBox(&message);
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(message.value(1), QStringLiteral("Please tick at least one translation service."));
}

// Default puts the order, the ticks and chkTryNext back but leaves the addresses alone: the stored
// Lingva address is still in its box afterwards.
void TestServicesPage::defaultGivesTheWebServiceAlone() {
    put("[Service]\nOrder=lingva,libretranslate\nTryNext=0\nLingvaAddress=https://lingva.example\n");
    const auto dialog = showDialog();
    child<QPushButton>(*dialog, "btnDefault")->click();
    QCOMPARE(listed(*dialog), QStringList({"Web service (ticked)", "LibreTranslate", "Lingva"}));
    QVERIFY(child<QCheckBox>(*dialog, "chkTryNext")->isChecked());
    QCOMPARE(child<QLineEdit>(*dialog, "edtLingvaAddress")->text(), QStringLiteral("https://lingva.example"));
}

void TestServicesPage::languageFileCaptionsThePage() {
    // A caption's key is the control's object name followed by _Caption, in a section named after
    // the dialog.
    const QString langFile = m_dir->filePath(QStringLiteral("Deutsch.ini"));
    QVERIFY(WriteFile(langFile, "[TfrmOptions]\ntsServices_Caption=Dienste\nchkTryNext_Caption=Den naechsten "
                                "versuchen\nlabLingvaAddress_Caption=Lingva-Adresse :\n"
                                "labKeyInClear_Caption=Unverschluesselt\n"));
    // The language file is passed as a path relative to the program's folder. relativeFilePath
    // compares the paths as text, so both are made canonical first; otherwise a symbolic link in
    // one of them could give a wrong result. canonicalFilePath is empty for a file that does not
    // exist, so the file is written before this.
    const QString exeFolder = QFileInfo(Application::ExeFolder()).canonicalFilePath();
    TfrmOptions dialog(m_ini, QDir(exeFolder).relativeFilePath(QFileInfo(langFile).canonicalFilePath()));
    dialog.ApplyLangFile();
    QCOMPARE(child<QTabWidget>(dialog, "PageControl1")->tabText(2), QStringLiteral("Dienste"));
    QCOMPARE(child<QCheckBox>(dialog, "chkTryNext")->text(), QStringLiteral("Den naechsten versuchen"));
    QCOMPARE(child<QLabel>(dialog, "labLingvaAddress")->text(), QStringLiteral("Lingva-Adresse :"));
    QCOMPARE(child<QLabel>(dialog, "labKeyInClear")->text(), QStringLiteral("Unverschluesselt"));
}

void TestServicesPage::keySentInTheClearIsWarned_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("warned");
    QTest::newRow("http to another computer") << "http://lt.example:5000"
                                              << "sk-1" << true;
    // The scheme has to be recognised in capitals and with blanks around the address.
    QTest::newRow("HTTP, blanks around") << " HTTP://LT.example/api "
                                         << "sk-1" << true;
    // An address on a private network still counts as another computer; only loopback is spared.
    QTest::newRow("http to an address elsewhere") << "http://192.168.1.20:5000"
                                                  << "sk-1" << true;
    QTest::newRow("https") << "https://lt.example"
                           << "sk-1" << false;
    QTest::newRow("no key") << "http://lt.example:5000"
                            << "" << false;
    QTest::newRow("localhost") << "http://localhost:5000"
                               << "sk-1" << false;
    QTest::newRow("127.0.0.1") << "http://127.0.0.1:5000"
                               << "sk-1" << false;
    QTest::newRow("elsewhere in 127/8") << "http://127.20.30.40:5000"
                                        << "sk-1" << false;
    QTest::newRow("::1") << "http://[::1]:5000"
                         << "sk-1" << false;
    // This is a host name and not an IP address, so a test on the leading 127. alone would wrongly
    // spare it.
    QTest::newRow("a name that begins like loopback") << "http://127.0.0.1.example:5000"
                                                      << "sk-1" << true;
    QTest::newRow("no address yet") << ""
                                    << "sk-1" << false;
}

// The key would cross the network unencrypted: the page says so under the key while the boxes
// read that way.
void TestServicesPage::keySentInTheClearIsWarned() {
    QFETCH(QString, address);
    QFETCH(QString, key);
    QFETCH(bool, warned);
    const auto dialog = showDialog();
    child<QTabWidget>(*dialog, "PageControl1")->setCurrentIndex(2);
    auto* warning = child<QLabel>(*dialog, "labKeyInClear");
    QVERIFY(!warning->isVisible());
    // setText emits textChanged but not textEdited, so the warning has to follow each change of
    // the text, not just typing by the user.
    child<QLineEdit>(*dialog, "edtLibreTranslateKey")->setText(key);
    child<QLineEdit>(*dialog, "edtLibreTranslateAddress")->setText(address);
    QCOMPARE(warning->isVisible(), warned);
    // Checked for the rows without a warning too: the label keeps its text while hidden, and only
    // its visibility changes.
    QCOMPARE(warning->text(), QStringLiteral("Over http:// the key is sent unencrypted."));
    child<QLineEdit>(*dialog, "edtLibreTranslateAddress")->setText(QStringLiteral("https://lt.example"));
    QVERIFY(!warning->isVisible());
}

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestServicesPage)
#include "test_services_page.moc"
