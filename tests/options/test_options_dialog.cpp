/*
 * Drives the options dialog through its real widgets, as a user would, and checks what reaches the
 * settings file, the message boxes and the language components. For each data row init sets up a
 * new folder and a settings path in it; showDialog then loads Params from that path and opens a
 * dialog on it, and the test clicks or types and reads the file back. Some state outlives a row:
 * the password key below m_home, the globals Params and IniFileName, and the language chosen in
 * CurrentLangFile. Tests that damage the key or choose a language therefore put things back before
 * they end.
 */
#include "core/AppException.h"
#include "core/DataProtection.h"
#include "langres/CurrentLangFile.h"
#include "langres/SMLFormLangRes.h"
#include "langres/SMLMsgLangRes.h"
#include "options/frm_Options.h"
#include "platform/Application.h"
#include "settings/IniAccess.h"
#include "settings/Params.h"
#include "settings/SettingsFile.h"
#include "support/ModalAnswer.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// The order matters: showsSettings pairs these names by index with the four entries of its texts
// column.
const char* const BoxNames[] = {"edtAddress", "edtPort", "edtUserName", "edtPassword"};

// The name to give a language component for a file outside the program folder: the
// components put the program folder in front of every name.
QString NameFromProgramFolder(const QString& path) {
    // Both folders are made canonical, so a temporary folder reached through a symbolic link still
    // gives a relative path that leads to the file.
    const QString exeFolder = QFileInfo(Application::ExeFolder()).canonicalFilePath();
    const QFileInfo file(path);
    // Only the folder is resolved, not the file: canonicalFilePath gives an empty string for a
    // path that does not exist, and shippedLanguageFileHoldsTheDialogsKeys asks for a file that is
    // yet to be written.
    const QString folder = QFileInfo(file.path()).canonicalFilePath();
    // With the program in /opt/app, /tmp/x/English.ini becomes ../../tmp/x/English.ini, which
    // leads back to the file once the program folder is put in front.
    return QDir(exeFolder).relativeFilePath(folder + QLatin1Char('/') + file.fileName());
}

// Splits a file into trimmed lines, so that line endings and empty lines play no part in a
// comparison. The trim also takes blanks off the end of a value: a check made on these entries
// cannot see them.
QStringList Entries(const QByteArray& bytes) {
    QStringList result;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        result.append(line.trimmed());
    return result;
}

// The lines of one section of a language file, its header included.
QStringList Section(const QStringList& entries, const QString& header) {
    const qsizetype start = entries.indexOf(header);
    if (start < 0)
        return {};
    // Runs on to the next header or the end of the file. With the header at 3 and the next one at
    // 7, mid(3, 4) gives the header and its three entries; an unknown header has already given an
    // empty list.
    qsizetype end = start + 1;
    while (end < entries.size() && !entries[end].startsWith(QLatin1Char('[')))
        ++end;
    return entries.mid(start, end - start);
}

} // namespace

// Qt Test calls the private slots in the order they are declared here, and calls a slot ending in
// _data only to fill the table of the test it is named after. init runs again before every row of
// such a table, so no row sees the settings file of another.
class TestOptionsDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void formShape();
    void tabWalksEachPageTopToBottom();
    void showsSettings_data();
    void showsSettings();
    void radioButtonsSwitchTheBoxes();
    void closeSavesInOrder_data();
    void closeSavesInOrder();
    void manualProxyNeedsAddressAndPort_data();
    void manualProxyNeedsAddressAndPort();
    void portOutsideOneTo65535IsRefused_data();
    void portOutsideOneTo65535IsRefused();
    void firstSaveMakesTheSettingsFolder();
    void defaultThenClose();
    void typedAddressKeptBesideNoProxy();
    void translatorAndLanguageOnEverySave();
    void passwordRoundTrip_data();
    void passwordRoundTrip();
    void failedSaveIsToldAndNextCloseLeaves_data();
    void failedSaveIsToldAndNextCloseLeaves();
    void passwordBoxLeftAsShownKeepsStoredValue_data();
    void passwordBoxLeftAsShownKeepsStoredValue();
    void tooLongPasswordIsRefused_data();
    void tooLongPasswordIsRefused();
    void escapeAndEnterCloseNothing_data();
    void escapeAndEnterCloseNothing();
    void languageFileGivesCaptions();
    void shippedLanguageFileHoldsTheDialogsKeys();
    void languageChangeSavesAndRepointsComponents();
    void languageChangeKeepsEveryControlInSight_data();
    void everyListEntryShowsWhole_data();
    void longerCaptionStaysOnItsPage_data();
    void dictionaryCaptionsFit_data();
    void dictionaryCaptionsFit();
    void longerCaptionStaysOnItsPage();
    void everyListEntryShowsWhole();
    void languageChangeKeepsEveryControlInSight();
    void languageChangeKeepsTooLongPlainPassword();
    void executeRunsModallyOverMainForm();
    void executeShowsAfterCloseError();
    void historyOptions_data();
    void historyOptions();
    void directionFromTextOption_data();
    void directionFromTextOption();
    void defaultTicksDirectionFromText();

private:
    // A dialog as the Options command shows it: Params loaded from the file first.
    std::unique_ptr<TfrmOptions> showDialog();
    void put(const QByteArray& bytes) const;
    QByteArray contents() const { return ReadFile(m_ini); }
    static void fillProxy(TfrmOptions& dialog, const QString& address, const QString& port);

    // Finds a control by its object name and type at any depth. A missing one ends the whole run
    // through qFatal, so callers use the result without a null check, and a control renamed in the
    // form must be renamed here too.
    template <typename T> static T* child(QWidget& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    // One for the whole class, unlike m_dir, so a key made or damaged in one test is still there
    // in the next unless that test removes it.
    UserFolders m_home; // the password key lives below it
    // Held by pointer so that init can replace it; destroying the previous QTemporaryDir deletes
    // that folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Only a path at first: the file appears when a test calls put or when the dialog saves.
    // Several tests rely on that to show that nothing was written.
    QString m_ini;
};

// The title set here is what the tests expect as the first of the two strings taken from a message
// box.
void TestOptionsDialog::initTestCase() {
    QVERIFY(m_home.isValid());
    Application::SetTitle(QStringLiteral("Zarnovel"));
}

void TestOptionsDialog::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
    IniFileName = m_ini; // for the Options command only; the tests build the dialog on m_ini
}

// The returned dialog is shown but not run modally, so the test keeps control between clicks.
// Params must be loaded before the dialog is built, because the tests expect the controls to show
// what the file holds.
std::unique_ptr<TfrmOptions> TestOptionsDialog::showDialog() {
    Params = SettingsFile(m_ini).Load();
    auto dialog = std::make_unique<TfrmOptions>(m_ini);
    dialog->show();
    dialog->activateWindow();
    // Focus events go only to an active window. On a platform that never activates one, the test
    // goes on with a warning, and this line in the log explains a later failure about focus.
    if (!QTest::qWaitForWindowActive(dialog.get()))
        qWarning("the dialog did not become active");
    return dialog;
}

// Replaces the whole settings file. The local QFile is flushed and closed on return, so showDialog
// reads complete content. A failed check leaves only this function: the test is marked as failed
// but runs on.
void TestOptionsDialog::put(const QByteArray& bytes) const {
    QFile file(m_ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The radio button comes first, as it must for a user: without it the boxes are read-only. setText
// works on a read-only box as well, so this helper does not prove that the boxes can be edited. It
// works whichever page is in front, since click does not need a visible button.
void TestOptionsDialog::fillProxy(TfrmOptions& dialog, const QString& address, const QString& port) {
    child<QRadioButton>(dialog, "rbManuallyProxy")->click();
    child<QLineEdit>(dialog, "edtAddress")->setText(address);
    child<QLineEdit>(dialog, "edtPort")->setText(port);
}

// With the keyboard alone, Tab from a page's tab goes through that page's controls from the top
// down: none is reached after one that stands below it in its column.
void TestOptionsDialog::tabWalksEachPageTopToBottom() {
    const auto dialog = showDialog();
    auto* tabs = child<QTabWidget>(*dialog, "PageControl1");
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QWidget* shown = tabs->currentWidget();
        QList<QWidget*> walked;
        // The focus chain is a ring through the whole window, so the walk ends when it is back at
        // the tab widget; the limit of 200 ends it should the ring never lead there. Controls that
        // are hidden, disabled or not reached by Tab are left out, because a keyboard user never
        // stops on them.
        for (QWidget* next = tabs->nextInFocusChain(); next != tabs && walked.size() < 200;
             next = next->nextInFocusChain())
            if (shown->isAncestorOf(next) && next->isVisibleTo(shown) && next->isEnabled() &&
                (next->focusPolicy() & Qt::TabFocus) && !walked.contains(next))
                walked << next;
        // In one column, a control wholly above the one before it was passed over.
        for (int i = 1; i < walked.size(); ++i) {
            // Controls may sit inside group boxes with coordinates of their own, so both
            // rectangles are brought to the coordinates of the page before they are compared.
            const QRect before(walked[i - 1]->mapTo(shown, QPoint()), walked[i - 1]->size());
            const QRect next(walked[i]->mapTo(shown, QPoint()), walked[i]->size());
            // Two controls share a column when their horizontal extents overlap. Extents 10 to 100
            // and 90 to 150 do; 10 to 100 and 120 to 200 do not, so a step from the foot of one
            // column to the top of the next is allowed.
            const bool sameColumn = next.left() <= before.right() && before.left() <= next.right();
            // With the previous control starting at 80, one that ends at 60 fails, while one from
            // 70 to 90 passes as standing in the same row.
            QVERIFY2(!sameColumn || next.bottom() >= before.top(),
                     qPrintable(QStringLiteral("%1: %2 before %3")
                                    .arg(shown->objectName(), walked[i - 1]->objectName(),
                                         walked[i]->objectName())));
        }
    }
}

void TestOptionsDialog::formShape() {
    const auto dialog = showDialog();
    QCOMPARE(dialog->metaObject()->className(), "TfrmOptions");
    QCOMPARE(dialog->objectName(), QStringLiteral("frmOptions"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Options"));
    // The form's height; wider only as far as every page's tab needs, with OK kept at the right.
    QCOMPARE(dialog->height(), 283);
    QVERIFY(dialog->width() >= 457);
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    const auto* tabs = child<QTabWidget>(*dialog, "PageControl1");
    // A tab bar that needs more width than it has would hide tabs behind scroll arrows.
    QVERIFY(tabs->tabBar()->sizeHint().width() <= tabs->width());
    // The distance of OK from the right edge stays 18 however wide the dialog becomes: at a width
    // of 457 its right edge is at 439, at 500 it would have to be at 482.
    QCOMPARE(dialog->width() - child<QPushButton>(*dialog, "btnOk")->geometry().right(), 457 - 439);
    // The interface-language group is shown; with no language file at hand its list is empty.
    QVERIFY(child<QGroupBox>(*dialog, "rgLang")->isVisibleTo(dialog.get()));
    QCOMPARE(child<QGroupBox>(*dialog, "rgLang")->title(), QStringLiteral("Interface language"));
    QCOMPARE(child<QComboBox>(*dialog, "cmbLang")->count(), 0);
    QCOMPARE(child<QLineEdit>(*dialog, "edtPassword")->echoMode(), QLineEdit::Password);
    // displayText is what the box paints, so four characters, the blank included, must appear as
    // four asterisks. The character Qt uses by itself depends on the style, so the asterisk is
    // checked as well as the count.
    child<QLineEdit>(*dialog, "edtPassword")->setText(QStringLiteral("pw d"));
    QCOMPARE(child<QLineEdit>(*dialog, "edtPassword")->displayText(), QStringLiteral("****"));
    // A push button in a QDialog is autoDefault unless told otherwise, and Enter in a text box
    // would then click it. escapeAndEnterCloseNothing depends on both being off.
    for (const char* name : {"btnOk", "btnDefault"}) {
        QVERIFY(!child<QPushButton>(*dialog, name)->isDefault());
        QVERIFY(!child<QPushButton>(*dialog, name)->autoDefault());
    }
    // The dialog holds more than one TsmlMsgLangRes. Looked up without a name, the first match is
    // returned, so the next check also settles which one the other tests get that way.
    QCOMPARE(dialog->findChild<TsmlFormLangRes*>()->objectName(), QStringLiteral("smlFormLangRes1"));
    QCOMPARE(dialog->findChild<TsmlMsgLangRes*>()->objectName(), QStringLiteral("smlMsgLangRes1"));
    // Showing reads the settings only.
    QVERIFY(!QFile::exists(m_ini));
}

void TestOptionsDialog::showsSettings_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("autoPaste");
    QTest::addColumn<bool>("autoCopy");
    QTest::addColumn<bool>("noProxy");
    QTest::addColumn<QStringList>("texts");
    // The four texts stand in the order of BoxNames.
    const QStringList empty{"", "", "", ""};
    // An empty file column means that no settings file is written at all, not that an empty one
    // is.
    QTest::newRow("first use without a settings file") << QByteArray() << false << false << true << empty;
    // With NoProxy=1 the boxes start empty although the file holds an address, a port and a user
    // name.
    QTest::newRow("direct connection empties stored texts")
        << QByteArray("[General]\nAutoPaste=1\n[Connection]\nNoProxy=1\nAddress=host\nPort=81\nUserName=u\n")
        << true << false << true << empty;
    // A password stored as plain text, without the enc1: mark that a save writes, is shown as it
    // stands.
    QTest::newRow("manual proxy")
        << QByteArray("[General]\nAutoCopy=1\n[Connection]\nNoProxy=0\nAddress=host\nPort=81\nUserName=u\n"
                      "Password=plain\n")
        << false << true << false << QStringList{"host", "81", "u", "plain"};
}

void TestOptionsDialog::showsSettings() {
    QFETCH(QByteArray, file);
    QFETCH(bool, autoPaste);
    QFETCH(bool, autoCopy);
    QFETCH(bool, noProxy);
    QFETCH(QStringList, texts);
    if (!file.isEmpty())
        put(file);
    const auto dialog = showDialog();
    QCOMPARE(child<QCheckBox>(*dialog, "chkAutoPaste")->isChecked(), autoPaste);
    QCOMPARE(child<QCheckBox>(*dialog, "chkAutoCopy")->isChecked(), autoCopy);
    // The language list is empty here, so no entry can be current and the index is -1.
    QCOMPARE(child<QComboBox>(*dialog, "cmbLang")->currentIndex(), -1);
    QCOMPARE(child<QRadioButton>(*dialog, "rbNoProxy")->isChecked(), noProxy);
    QCOMPARE(child<QRadioButton>(*dialog, "rbManuallyProxy")->isChecked(), !noProxy);
    // Read-only boxes take the window colour and editable ones the usual base colour, so the user
    // can see which state they are in.
    const QColor colour = dialog->palette().color(noProxy ? QPalette::Window : QPalette::Base);
    for (int i = 0; i < 4; ++i) {
        auto* box = child<QLineEdit>(*dialog, BoxNames[i]);
        QCOMPARE(box->text(), texts[i]);
        // Without a proxy the boxes are read-only, not disabled: they stay enabled and within
        // reach of Tab, which the last two checks of this loop hold on to.
        QCOMPARE(box->isReadOnly(), noProxy);
        QCOMPARE(box->palette().color(QPalette::Base), colour);
        QVERIFY(box->isEnabled());
        QVERIFY(box->focusPolicy() & Qt::TabFocus);
    }
    auto* pages = child<QTabWidget>(*dialog, "PageControl1");
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsGeneral"));
}

void TestOptionsDialog::radioButtonsSwitchTheBoxes() {
    const auto dialog = showDialog();
    auto* address = child<QLineEdit>(*dialog, "edtAddress");
    // Checked first, because in a palette where the window and base colours were equal the
    // comparisons below could not tell the two states apart.
    QVERIFY(address->palette().color(QPalette::Base) != dialog->palette().color(QPalette::Base));
    child<QRadioButton>(*dialog, "rbManuallyProxy")->click();
    QVERIFY(!address->isReadOnly());
    QCOMPARE(address->palette().color(QPalette::Base), dialog->palette().color(QPalette::Base));
    // Key presses change only an editable box, so the text found at the end proves that the box
    // was really opened.
    QTest::keyClicks(address, "typed");
    child<QRadioButton>(*dialog, "rbNoProxy")->click();
    QVERIFY(address->isReadOnly());
    QCOMPARE(address->palette().color(QPalette::Base), dialog->palette().color(QPalette::Window));
    // Switching back to no proxy locks the box but keeps its text; the text is emptied only when a
    // dialog opens on a file with NoProxy=1.
    QCOMPARE(address->text(), QStringLiteral("typed"));
}

// OK gives 1, the value of QDialog::Accepted, and the close box gives 2. That leaves 0 for a
// dialog that has not closed, which the tests of a refused close check for.
void TestOptionsDialog::closeSavesInOrder_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<int>("result");
    QTest::newRow("&OK") << false << 1;
    QTest::newRow("close box") << true << 2;
}

// Nine writes in a fixed order give the file its line order; texts go as typed.
void TestOptionsDialog::closeSavesInOrder() {
    QFETCH(bool, closeBox);
    QFETCH(int, result);
    const auto dialog = showDialog();
    child<QCheckBox>(*dialog, "chkAutoPaste")->click();
    // The blanks around the address and the letter in the port are there to show that neither is
    // tidied up: the blank in front is still in the line, and 80a is written as typed. The blank
    // behind is out of sight here, because Entries trims it.
    fillProxy(*dialog, QStringLiteral(" proxy.example "), QStringLiteral("80a"));
    child<QLineEdit>(*dialog, "edtUserName")->setText(QStringLiteral("me"));
    child<QLineEdit>(*dialog, "edtPassword")->setText(QStringLiteral("secret"));
    if (closeBox)
        QVERIFY(dialog->close());
    else
        child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), result);
    QStringList lines = Entries(contents());
    // The first 11 lines are two headers and nine values; the 18 after them are written by the
    // same save, although the test touched none of those settings. There is no history section and
    // no DirectionFromText line, as those are written only after a change.
    QCOMPARE(lines.mid(11),
             QStringList({"[Service]", "WebAddress=https://translate.google.com", "Order=web", "TryNext=1",
                          "LibreTranslateAddress=", "LibreTranslateKey=", "LingvaAddress=", "[Dictionary]",
                          "Enabled=1", "Servers=dict://localhost:2628", "Databases=fd-eng-ara,fd-ara-eng",
                          "[Speech]", "Rate=175", "English=en-us", "[Writing]", "Spelling=1",
                          "BritishSpelling=0", "LatinLetters=0"}));
    lines = lines.mid(0, 11);
    // The protected text is checked by its mark alone and then taken off the list. That it holds
    // the right password is shown by loading it again at the end.
    QVERIFY(lines.last().startsWith(QStringLiteral("Password=enc1:")));
    lines.removeLast();
    const QStringList expected{"[General]",        "Translator=0", "AutoPaste=1", "AutoCopy=0",
                               "DisplayLanguage=", "[Connection]", "NoProxy=0",   "Address= proxy.example",
                               "Port=80a",         "UserName=me"};
    QCOMPARE(lines, expected);
    QCOMPARE(SettingsFile(m_ini).Load().Password, QStringLiteral("secret"));
}

void TestOptionsDialog::manualProxyNeedsAddressAndPort_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("empty address, &OK") << ""
                                        << "8080"
                                        << "edtAddress" << false;
    QTest::newRow("empty address, close box") << ""
                                              << "8080"
                                              << "edtAddress" << true;
    QTest::newRow("empty port, &OK") << "host"
                                     << ""
                                     << "edtPort" << false;
    QTest::newRow("empty port, close box") << "host"
                                           << ""
                                           << "edtPort" << true;
    // The two blanks are not trimmed before the test for an empty box, so the search passes the
    // address and stops at the port.
    QTest::newRow("blank address counts as filled") << "  "
                                                    << ""
                                                    << "edtPort" << false;
}

void TestOptionsDialog::manualProxyNeedsAddressAndPort() {
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, focused);
    QFETCH(bool, closeBox);
    const QByteArray before("[General]\nAutoPaste=0\n");
    put(before);
    const auto dialog = showDialog();
    fillProxy(*dialog, address, port);
    // Focus and page are deliberately set elsewhere, so that finding the connection page in front
    // with the right box focused can only be the work of the refused close.
    child<QCheckBox>(*dialog, "chkAutoPaste")->setFocus();
    auto* pages = child<QTabWidget>(*dialog, "PageControl1");
    pages->setCurrentIndex(0);
    // QWidget::close returns false when the close event was not accepted, so the close box must be
    // refused just as OK is.
    if (closeBox)
        QVERIFY(!dialog->close());
    else
        child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->result(), 0);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsConnection"));
    QVERIFY(dialog->focusWidget());
    QCOMPARE(dialog->focusWidget()->objectName(), focused);
    // The check comes before any write: the file is the same byte for byte, not partly saved.
    QCOMPARE(contents(), before);
}

void TestOptionsDialog::portOutsideOneTo65535IsRefused_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("83616") << "83616" << false;
    QTest::newRow("0") << "0" << false;
    // The dollar sign marks a hexadecimal number: $10000 is 65536, one more than the highest port.
    QTest::newRow("65536 in hexadecimal") << "$10000" << false;
    QTest::newRow("-8080") << "-8080" << false;
    QTest::newRow("65535") << "65535" << true;
    QTest::newRow("1") << "1" << true;
    // Text that cannot be read as a number passes the range check and is saved unchanged.
    QTest::newRow("no number is saved as before") << "80a" << true;
}

// A number that no port can have is refused with a word; 83616 would otherwise reach port 18080.
void TestOptionsDialog::portOutsideOneTo65535IsRefused() {
    // The 18080 above is what is left of 83616 in the 16 bits of a port: 83616 - 65536 = 18080.
    QFETCH(QString, port);
    QFETCH(bool, accepted);
    const auto dialog = showDialog();
    fillProxy(*dialog, QStringLiteral("host"), port);
    child<QTabWidget>(*dialog, "PageControl1")->setCurrentIndex(0);
    QStringList box;
    // The answer has to be arranged before the click: the message box is modal, so click does not
    // return until the box has been closed. box then holds its title and its text.
    if (!accepted)
        AnswerNextBox(&box);
    child<QPushButton>(*dialog, "btnOk")->click();
    QCOMPARE(dialog->isVisible(), !accepted);
    if (accepted) {
        QCOMPARE(IniGetString(m_ini, "Connection", "Port"), port);
        return;
    }
    QCOMPARE(box, QStringList({"Zarnovel", "The port must be a number from 1 to 65535."}));
    QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("edtPort"));
    // A refused port leaves no file behind, not even one with the other settings.
    QVERIFY(!QFile::exists(m_ini));
}

// A new user of the installed program has no configuration folder yet: OK makes it.
void TestOptionsDialog::firstSaveMakesTheSettingsFolder() {
    // Neither config nor the folder in it exists yet. Loading from such a path must still give the
    // defaults, and the save must create both levels.
    m_ini = m_dir->filePath(QStringLiteral("config/Zarnovel/Zarnovel.ini"));
    const auto dialog = showDialog();
    child<QCheckBox>(*dialog, "chkAutoCopy")->click();
    QStringList box;
    // No box is expected, but a failed save would show one and block the click. With an answer
    // ready, the failure turns up as text in the comparison below instead.
    AnswerNextBox(&box);
    child<QPushButton>(*dialog, "btnOk")->click();
    QCOMPARE(box, QStringList());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(IniGetString(m_ini, "General", "AutoCopy"), QStringLiteral("1"));
}

void TestOptionsDialog::defaultThenClose() {
    put("[General]\nAutoPaste=1\nAutoCopy=1\n[Connection]\nNoProxy=0\nAddress=host\nPort=81\nUserName=u\n"
        "Password=pw\n");
    auto dialog = showDialog();
    child<QPushButton>(*dialog, "btnDefault")->click();
    // Default changes the controls at once but not the file, so AutoPaste=1 is still stored until
    // the close writes 0.
    QVERIFY(!child<QCheckBox>(*dialog, "chkAutoPaste")->isChecked());
    QVERIFY(!child<QCheckBox>(*dialog, "chkAutoCopy")->isChecked());
    QVERIFY(child<QRadioButton>(*dialog, "rbNoProxy")->isChecked());
    QVERIFY(child<QLineEdit>(*dialog, "edtAddress")->isReadOnly());
    QVERIFY(contents().contains("AutoPaste=1")); // nothing written before the close
    QVERIFY(dialog->close());
    QCOMPARE(IniGetString(m_ini, "General", "AutoPaste"), QStringLiteral("0"));
    QCOMPARE(IniGetString(m_ini, "General", "AutoCopy"), QStringLiteral("0"));
    QCOMPARE(IniGetString(m_ini, "Connection", "NoProxy"), QStringLiteral("1"));
    // The save sets NoProxy to 1 and leaves the four stored texts alone, so a user who returns to
    // the default does not lose the proxy details.
    const TParams saved = SettingsFile(m_ini).Load();
    QCOMPARE(QStringList({saved.Address, saved.Port, saved.UserName, saved.Password}),
             QStringList({"host", "81", "u", "pw"}));

    // The texts are still in the file, yet the second dialog shows the boxes empty, because it now
    // loads NoProxy=1.
    dialog = showDialog();
    for (const char* name : BoxNames)
        QCOMPARE(child<QLineEdit>(*dialog, name)->text(), QString());
}

void TestOptionsDialog::typedAddressKeptBesideNoProxy() {
    const auto dialog = showDialog();
    child<QRadioButton>(*dialog, "rbManuallyProxy")->click();
    // Typed with the keys and not set from code, so it also needs the box to be editable after the
    // first click. Text entered in this dialog is saved even when no proxy is chosen in the end.
    QTest::keyClicks(child<QLineEdit>(*dialog, "edtAddress"), "10.0.0.1");
    child<QRadioButton>(*dialog, "rbNoProxy")->click();
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(IniGetString(m_ini, "Connection", "NoProxy"), QStringLiteral("1"));
    QCOMPARE(IniGetString(m_ini, "Connection", "Address"), QStringLiteral("10.0.0.1"));
}

// A stored language whose file is not at hand is not lost by a save.
void TestOptionsDialog::translatorAndLanguageOnEverySave() {
    put("[General]\nTranslator=5\nDisplayLanguage=Arabic\n");
    const auto dialog = showDialog();
    QVERIFY(dialog->close());
    // The stored 5 is not carried over: each of these saves writes Translator=0. The language name
    // is kept although the list has no entry for it.
    QVERIFY(contents().contains("Translator=0\n"));
    QVERIFY(contents().contains("DisplayLanguage=Arabic\n"));
}

void TestOptionsDialog::passwordRoundTrip_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "secret";
    // Blanks at the ends and enclosing quotes are what a plain value in an ini file easily loses
    // on reading; a protected value must bring them back.
    QTest::newRow("blanks at both ends") << "  pass word ";
    QTest::newRow("quotes and equals") << "\"a=b\"";
    QTest::newRow("Arabic") << QStringLiteral("\u0643\u0644\u0645\u0629");
    // Decoders commonly take a leading U+FEFF for a byte order mark and drop it, so this row
    // checks that it survives as part of the password.
    QTest::newRow("begins with U+FEFF") << QStringLiteral("\uFEFFsecret");
}

void TestOptionsDialog::passwordRoundTrip() {
    QFETCH(QString, password);
    const auto dialog = showDialog();
    fillProxy(*dialog, QStringLiteral("host"), QStringLiteral("3128"));
    child<QLineEdit>(*dialog, "edtPassword")->insert(password);
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(SettingsFile(m_ini).Load().Password, password);
    // The password must not be readable in the file. It is trimmed for the search so that a bare
    // copy that had lost its outer blanks would be found too.
    QVERIFY(!contents().contains(password.trimmed().toUtf8()));
}

void TestOptionsDialog::failedSaveIsToldAndNextCloseLeaves_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file, &OK") << false << "read-only"
                                         << "the file is read-only";
    QTest::newRow("read-only file, close box") << true << "read-only"
                                               << "the file is read-only";
    QTest::newRow("folder where the file should be") << false << "folder"
                                                     << "it is not a file";
    // Here the reason looked for is the path of the key file, as that is what the user has to put
    // right.
    QTest::newRow("password key cannot be read") << false << "key" << DataProtection::KeyFilePath();
}

// The user learns that nothing was saved, where and why; the next close leaves without saving,
// so the window behind is never locked.
void TestOptionsDialog::failedSaveIsToldAndNextCloseLeaves() {
    QFETCH(bool, closeBox);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    const QByteArray before("[General]\nTranslator=0\n");
    // Making a folder below the path turns the settings path itself into a folder, so no file can
    // be written there.
    if (failure == "folder")
        QVERIFY(QDir().mkpath(m_ini + "/inside"));
    else
        put(before);
    // The permissions are taken away only after put, which could not write the file otherwise.
    if (failure == "read-only")
        QVERIFY(QFile::setPermissions(m_ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The key file exists but its content is no key. It is closed at the end of this block, before
    // the save tries to read it.
    if (failure == "key") {
        QFile key(DataProtection::KeyFilePath());
        QVERIFY(QDir().mkpath(QFileInfo(key).absolutePath()));
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write("damaged");
    }
    const auto dialog = showDialog();
    child<QCheckBox>(*dialog, "chkAutoCopy")->click();
    fillProxy(*dialog, QStringLiteral("host"), QStringLiteral("8080"));
    // A new password forces the save to use the key; a box left as shown would keep the stored
    // value and the key row would not fail.
    child<QLineEdit>(*dialog, "edtPassword")->setText(QStringLiteral("new pw"));
    const std::function<void()> attemptClose = [&] {
        if (closeBox)
            dialog->close();
        else
            child<QPushButton>(*dialog, "btnOk")->click();
    };
    QStringList box;
    AnswerNextBox(&box);
    attemptClose();
    // One box means two strings, its title and its text. The count is checked again after the
    // second attempt to show that no further message was added.
    QCOMPARE(box.size(), 2);
    QCOMPARE(box.first(), QStringLiteral("Zarnovel"));
    QVERIFY2(box.last().startsWith("The settings were not saved."), qPrintable(box.last()));
    // The message names the file that stood in the way: the key file when the key is at fault, the
    // settings file otherwise.
    QVERIFY2(box.last().contains(failure == "key" ? DataProtection::KeyFilePath() : m_ini),
             qPrintable(box.last()));
    QVERIFY2(box.last().contains(reason), qPrintable(box.last()));
    // The password being saved must not show up in the message.
    QVERIFY(!box.last().contains("new pw"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->result(), 0);

    // The first failure has been told, so this attempt closes the dialog without trying to save
    // and without another box, whichever way it is made.
    attemptClose();
    QCOMPARE(box.size(), 2);
    QVERIFY(!dialog->isVisible());
    // ReadFile gives the text <missing> for a path it cannot read as a file, which is the case for
    // the folder row. In the other rows the old content is untouched.
    QCOMPARE(contents(), failure == "folder" ? QByteArray("<missing>") : before);
    // The key lives below m_home and would outlast this row; the damaged one has to go before
    // another test protects a password.
    QFile::remove(DataProtection::KeyFilePath());
}

void TestOptionsDialog::passwordBoxLeftAsShownKeepsStoredValue_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("readable");
    QTest::newRow("readable") << "same" << true;
    QTest::newRow("key damaged") << "damaged" << false;
    QTest::newRow("key replaced by another") << "another" << false;
}

// An unreadable stored password is said so, and survives a close that did not touch it.
void TestOptionsDialog::passwordBoxLeftAsShownKeepsStoredValue() {
    QFETCH(QString, key);
    QFETCH(bool, readable);
    // Protect needs a key below m_home, so after this call there is one that the rows can keep,
    // damage or replace.
    const QString stored = DataProtection::Protect(QStringLiteral("pw"));
    put("[Connection]\nNoProxy=0\nAddress=host\nPort=81\nPassword=" + stored.toLatin1() + "\n");
    if (key != "same") {
        QVERIFY(QFile::remove(DataProtection::KeyFilePath()));
        if (key == "damaged") {
            QFile file(DataProtection::KeyFilePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("short");
        } else {
            // Called for its side effect only: the old key is gone, so protecting any text makes a
            // new one. That key is sound but does not fit the stored password.
            DataProtection::Protect(QStringLiteral("other"));
        }
    }
    const auto dialog = showDialog();
    auto* password = child<QLineEdit>(*dialog, "edtPassword");
    QCOMPARE(password->text(), readable ? QStringLiteral("pw") : QString());
    // A password that cannot be read leaves the box empty, which would look like no password at
    // all; the placeholder and the tool tip tell the two apart.
    QCOMPARE(password->placeholderText().isEmpty(), readable);
    QCOMPARE(password->toolTip().contains("cannot be read"), !readable);
    // Another setting is changed to prove that the save really happened and passed over the
    // password, instead of being left out altogether.
    child<QCheckBox>(*dialog, "chkAutoCopy")->click();
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(IniGetString(m_ini, "General", "AutoCopy"), QStringLiteral("1"));
    // The stored text is compared, not the password: a box left untouched must not be protected
    // anew, even when its value could be read.
    QCOMPARE(SettingsFile(m_ini).LoadPassword().stored, stored);
    QFile::remove(DataProtection::KeyFilePath());
}

void TestOptionsDialog::tooLongPasswordIsRefused_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    // 1490 is the longest password accepted; one character more is refused.
    QTest::newRow("1490 characters") << 1490 << true;
    QTest::newRow("1491 characters") << 1491 << false;
    QTest::newRow("1500 characters") << 1500 << false;
}

void TestOptionsDialog::tooLongPasswordIsRefused() {
    QFETCH(int, length);
    QFETCH(bool, accepted);
    const auto dialog = showDialog();
    fillProxy(*dialog, QStringLiteral("host"), QStringLiteral("8080"));
    const QString password(length, u'p');
    // setText cuts a text at the maximum length of the box. Lifting that limit lets the long
    // password reach the check made on saving.
    child<QLineEdit>(*dialog, "edtPassword")->setMaxLength(32767);
    child<QLineEdit>(*dialog, "edtPassword")->setText(password);
    // The general page is put in front so that the focus found on the password box below comes
    // from the refusal.
    child<QTabWidget>(*dialog, "PageControl1")->setCurrentIndex(0);
    QStringList box;
    if (!accepted)
        AnswerNextBox(&box);
    child<QPushButton>(*dialog, "btnOk")->click();
    QCOMPARE(dialog->isVisible(), !accepted);
    if (accepted) {
        QCOMPARE(SettingsFile(m_ini).Load().Password, password);
        return;
    }
    QCOMPARE(box.size(), 2);
    QVERIFY2(box.last().contains("too long"), qPrintable(box.last()));
    QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("edtPassword"));
    QVERIFY(!QFile::exists(m_ini));
}

void TestOptionsDialog::escapeAndEnterCloseNothing_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("manualProxy");
    // The form's own name stands for the dialog itself, with no control focused in its place.
    QTest::newRow("Escape on the dialog") << "frmOptions" << int(Qt::Key_Escape) << false;
    QTest::newRow("Escape in the address box") << "edtAddress" << int(Qt::Key_Escape) << true;
    QTest::newRow("Enter in the address box") << "edtAddress" << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter in the port box") << "edtPort" << int(Qt::Key_Enter) << true;
    QTest::newRow("Enter in a read-only box") << "edtUserName" << int(Qt::Key_Return) << false;
    QTest::newRow("Enter on a check box") << "chkAutoPaste" << int(Qt::Key_Return) << false;
}

void TestOptionsDialog::escapeAndEnterCloseNothing() {
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(bool, manualProxy);
    const auto dialog = showDialog();
    if (manualProxy)
        fillProxy(*dialog, QStringLiteral("host"), QStringLiteral("8080"));
    // findChild looks only below the dialog and never returns the dialog, so its own name is
    // handled apart.
    QWidget* widget =
        target == dialog->objectName() ? dialog.get() : child<QWidget>(*dialog, qPrintable(target));
    auto* pages = child<QTabWidget>(*dialog, "PageControl1");
    // Climbs from the control to the tab page that holds it and brings that page to the front,
    // since a control on a hidden page cannot take the focus. For the dialog itself indexOf gives
    // -1 at once and the page stays.
    for (QWidget* page = widget; page; page = page->parentWidget())
        if (pages->indexOf(page) >= 0)
            pages->setCurrentWidget(page);
    widget->setFocus();
    // A key that a control does not use goes on to its parents and ends at the dialog, where
    // QDialog by itself would reject on Escape and press the default button on Enter. Both have to
    // be without effect here.
    QTest::keyClick(widget, Qt::Key(key));
    QVERIFY(dialog->isVisible());
    QVERIFY(!QFile::exists(m_ini));
}

// An edited language file changes the captions but not the title, and is only read.
void TestOptionsDialog::languageFileGivesCaptions() {
    // Each entry tries one rule: the form's own caption is ignored, <&Gut> loses its angle
    // brackets and becomes &Gut, the empty caption leaves the form's text in place, the font size
    // applies to the dialog, and strInfomation goes to the message list and to no control.
    const QByteArray language(
        "[TfrmOptions]\nfrmOptions_Caption=Wrong title\ntsConnection_Caption=Verbindung\n"
        "labPort_Caption=Anschluss :\nbtnOk_Caption=<&Gut>\nrbNoProxy_Caption=Direkt\n"
        "chkAutoCopy_Caption=\nfrmOptions_FontSize=11\nstrInfomation=Auskunft\n");
    const QString path = m_dir->filePath(QStringLiteral("English.ini"));
    {
        // The inner block closes the file, so its content is complete on disk when the components
        // read it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(language);
    }
    const auto dialog = showDialog();
    auto* formRes = dialog->findChild<TsmlFormLangRes*>();
    auto* msgRes = dialog->findChild<TsmlMsgLangRes*>();
    // Both components read the same file and each takes its own part of the section: captions and
    // font here, messages in the other.
    formRes->setLangFileName(NameFromProgramFolder(path));
    msgRes->setLangFileName(NameFromProgramFolder(path));

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Options"));
    auto* pages = child<QTabWidget>(*dialog, "PageControl1");
    QCOMPARE(pages->tabText(0), QStringLiteral("General"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Verbindung"));
    QCOMPARE(child<QLabel>(*dialog, "labPort")->text(), QStringLiteral("Anschluss :"));
    QCOMPARE(child<QPushButton>(*dialog, "btnOk")->text(), QStringLiteral("&Gut"));
    QCOMPARE(child<QRadioButton>(*dialog, "rbNoProxy")->text(), QStringLiteral("Direkt"));
    QCOMPARE(child<QCheckBox>(*dialog, "chkAutoCopy")->text(),
             QStringLiteral("Auto copy to clipboard in target language."));
    QCOMPARE(dialog->font().pointSize(), 11);
    QCOMPARE(msgRes->MsgList().lines(), QStringList{QStringLiteral("strInfomation=Auskunft")});
    QCOMPARE(ReadFile(path), language);
}

// The shipped file's section of the dialog holds exactly what the dialog looks up, with the
// form's own texts: a pass that may write fills an empty file with the same lines.
void TestOptionsDialog::shippedLanguageFileHoldsTheDialogsKeys() {
    const QString path = m_dir->filePath(QStringLiteral("English.ini"));
    // The dialog is built but never shown: its components and controls exist once the constructor
    // has run.
    TfrmOptions dialog(m_ini);
    auto* formRes = dialog.findChild<TsmlFormLangRes*>();
    auto* msgRes = dialog.findChild<TsmlMsgLangRes*>();
    auto* dictionaryRes = dialog.findChild<TsmlMsgLangRes*>(QStringLiteral("smlDictionaryMessages"));
    QVERIFY(dictionaryRes);
    QVERIFY(formRes && msgRes);
    // All the components write to the one file in turn, so the order of the dialog's children sets
    // the order of its lines.
    for (TsmlLangRes* res : dialog.findChildren<TsmlLangRes*>(Qt::FindDirectChildrenOnly)) {
        // The mode and the file name are changed while the component is off, so the pass it makes
        // when switched on again already has both.
        res->setActive(false);
        res->setAutoCreateMode(true);
        res->setLangFileName(NameFromProgramFolder(path));
        res->setActive(true);
    }
    const QByteArray shipped = ReadFile(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/English.ini"));
    // Lists are compared in order: the section of the shipped file must have the same keys, texts
    // and sequence as the written file. A caption changed in the form has to be changed there too.
    QCOMPARE(Entries(ReadFile(path)), Section(Entries(shipped), QStringLiteral("[TfrmOptions]")));
}

// The list has no entries, so only a signal from code can raise the change.
void TestOptionsDialog::languageChangeSavesAndRepointsComponents() {
    const auto dialog = showDialog();
    const QString before = child<QPushButton>(*dialog, "btnOk")->text();
    emit child<QComboBox>(*dialog, "cmbLang")->activated(0);
    QCOMPARE(IniGetString(m_ini, "Connection", "NoProxy"), QStringLiteral("1"));
    // The same 29 lines that OK writes: the 11 of the general and connection sections and the 18
    // after them, as listed in closeSavesInOrder. A language change saves everything while the
    // dialog stays open.
    QCOMPARE(Entries(contents()).size(), 29);
    // No language is chosen in this program: the components keep English.ini.
    QCOMPARE(dialog->findChild<TsmlFormLangRes*>()->LangFileName(), QStringLiteral("English.ini"));
    QCOMPARE(dialog->findChild<TsmlMsgLangRes*>()->LangFileName(), QStringLiteral("English.ini"));
    QCOMPARE(dialog->findChild<TsmlMsgLangRes*>(QStringLiteral("smlDictionaryMessages"))->LangFileName(),
             QStringLiteral("English.ini"));
    QCOMPARE(child<QPushButton>(*dialog, "btnOk")->text(), before);
    QVERIFY(dialog->isVisible());
}

void TestOptionsDialog::languageChangeKeepsEveryControlInSight_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("English to Arabic") << "English.ini"
                                       << "Arabic.ini";
    QTest::newRow("Arabic to English") << "Arabic.ini"
                                       << "English.ini";
}

// The open dialog takes the other language as one opened in it would show it: every tab and
// button whole inside the dialog, no part of the pages beyond its edge.
void TestOptionsDialog::languageChangeKeepsEveryControlInSight() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    // The choice is global and reaches a dialog that is already open, so the same call serves both
    // to prepare the first language and to change it under the user's eyes.
    const auto choose = [](const QString& file) {
        CurrentLangFile::Choose(
            NameFromProgramFolder(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/") + file),
            InterfaceLanguage::Digits::Usual);
    };
    choose(before);
    const auto dialog = showDialog();
    choose(after);
    // Layout work may be posted to the event loop; the positions are measured after it has been
    // done.
    QCoreApplication::processEvents();
    const QRect inside = dialog->rect();
    const auto* tabs = child<QTabWidget>(*dialog, "PageControl1");
    // Worked out now and checked only at the end, because going back to English lays the dialog
    // out again and would change the measurement.
    const bool shown = inside.contains(tabs->geometry());
    for (int i = 0; i < tabs->count() && !QTest::currentTestFailed(); ++i) {
        // tabRect is in the coordinates of the tab bar, so it is mapped to the dialog before it is
        // compared with the dialog's edges.
        const QRect tab(tabs->tabBar()->mapTo(dialog.get(), tabs->tabBar()->tabRect(i).topLeft()),
                        tabs->tabBar()->tabRect(i).size());
        QVERIFY2(inside.contains(tab), qPrintable(tabs->tabText(i)));
    }
    for (const char* name : {"btnOk", "btnDefault"})
        QVERIFY2(inside.contains(child<QPushButton>(*dialog, name)->geometry()), name);
    // Put back ahead of the last check: a failing QVERIFY2 leaves the function at once, and the
    // following tests would then run in the other language.
    choose(QStringLiteral("English.ini"));
    QVERIFY2(shown, qPrintable(QStringLiteral("pages at %1+%2 in a dialog %3 wide")
                                   .arg(tabs->x())
                                   .arg(tabs->width())
                                   .arg(inside.width())));
}

void TestOptionsDialog::everyListEntryShowsWhole_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English.ini";
    QTest::newRow("Arabic") << "Arabic.ini";
}

// A closed list shows its chosen entry whole, whichever entry that is.
void TestOptionsDialog::everyListEntryShowsWhole() {
    QFETCH(QString, language);
    CurrentLangFile::Choose(
        NameFromProgramFolder(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/") + language),
        InterfaceLanguage::Digits::Usual);
    const auto dialog = showDialog();
    QStringList cut;
    for (QComboBox* list : dialog->findChildren<QComboBox*>()) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        // The width of the text field alone, without the arrow and the frame. An entry 131 pixels
        // wide in a field of 120 counts as cut.
        const int room =
            list->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
                .width();
        // Every entry is measured, not just the current one. An empty list, such as that of the
        // languages can be, adds nothing.
        for (int i = 0; i < list->count(); ++i)
            if (list->fontMetrics().horizontalAdvance(list->itemText(i)) > room)
                cut << list->objectName() + QLatin1Char(':') + list->itemText(i);
    }
    // The usual language returns before the check; cut already holds the findings.
    CurrentLangFile::Choose(
        NameFromProgramFolder(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/English.ini")),
        InterfaceLanguage::Digits::Usual);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

void TestOptionsDialog::longerCaptionStaysOnItsPage_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English.ini";
    QTest::newRow("Arabic") << "Arabic.ini";
}

// A caption longer than its place on a page that is hidden when the dialog opens: once shown,
// the page holds it.
void TestOptionsDialog::longerCaptionStaysOnItsPage() {
    QFETCH(QString, language);
    QByteArray file = ReadFile(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/") + language);
    // The line break in front makes the key match only at the start of a line and not inside a
    // longer name.
    const qsizetype at = file.indexOf("\nlabEnglishToArabic_Caption=");
    QVERIFY(at > 0);
    // The extra words go in just before the line break that ends this entry, so the caption grows
    // and the next entry is untouched.
    file.insert(file.indexOf('\n', at + 1), QByteArray(" and a good deal more than that"));
    // The longer caption goes into a copy in the temporary folder; the shipped file is only read.
    const QString path = m_dir->filePath(language);
    QVERIFY(WriteFile(path, file));
    CurrentLangFile::Choose(NameFromProgramFolder(path), InterfaceLanguage::Digits::Usual);
    const auto dialog = showDialog();
    auto* pages = child<QTabWidget>(*dialog, "PageControl1");
    auto* label = child<QLabel>(*dialog, "labEnglishToArabic");
    // The label's page was hidden while the dialog opened, so it gets its final layout only when
    // it is brought to the front and the events have run.
    pages->setCurrentWidget(label->parentWidget());
    QCoreApplication::processEvents();
    // Copied before the language goes back, as the label moves with the change.
    const QRect place = label->geometry();
    const int pageWidth = label->parentWidget()->width();
    CurrentLangFile::Choose(
        NameFromProgramFolder(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/English.ini")),
        InterfaceLanguage::Digits::Usual);
    // Both edges are checked, since a caption may grow to the left as well as to the right.
    // right() is the last pixel inside: on a page 400 wide it may be 399 at most.
    QVERIFY2(
        place.left() >= 0 && place.right() < pageWidth,
        qPrintable(
            QStringLiteral("at %1+%2 on a page %3 wide").arg(place.x()).arg(place.width()).arg(pageWidth)));
}

void TestOptionsDialog::dictionaryCaptionsFit_data() {
    // Takes over the two language rows, so a language added to that table is tested here as well.
    longerCaptionStaysOnItsPage_data();
}

// The labels beside the dictionary's boxes hold their captions whole: a box stands where their
// text ends, so they cannot grow there.
void TestOptionsDialog::dictionaryCaptionsFit() {
    QFETCH(QString, language);
    CurrentLangFile::Choose(
        NameFromProgramFolder(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/") + language),
        InterfaceLanguage::Digits::Usual);
    const auto dialog = showDialog();
    auto* pages = child<QTabWidget>(*dialog, "PageControl1");
    // The page is found through one of its labels and brought to the front, so that its layout is
    // up to date when it is measured.
    pages->setCurrentWidget(child<QLabel>(*dialog, "labServers")->parentWidget());
    QCoreApplication::processEvents();
    QStringList cut;
    for (const char* name : {"labServers", "labEnglishToArabic", "labArabicToEnglish"}) {
        const auto* label = child<QLabel>(*dialog, name);
        // The size hint is the room the caption asks for in the current font. The height counts
        // too, as a caption can run over more than one line.
        if (label->width() < label->sizeHint().width() || label->height() < label->sizeHint().height())
            cut << QStringLiteral("%1 needs %2x%3, has %4x%5")
                       .arg(QLatin1String(name))
                       .arg(label->sizeHint().width())
                       .arg(label->sizeHint().height())
                       .arg(label->width())
                       .arg(label->height());
    }
    CurrentLangFile::Choose(
        NameFromProgramFolder(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/English.ini")),
        InterfaceLanguage::Digits::Usual);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

// A plain password of an earlier version that is too long to be stored protected is not cut by
// the save of a language change: that save is refused and says why.
void TestOptionsDialog::languageChangeKeepsTooLongPlainPassword() {
    // 1500 characters are ten more than the longest password that can be stored protected, while a
    // plain one of that length can still be read.
    const QByteArray before =
        "[Connection]\nNoProxy=0\nAddress=host\nPort=81\nPassword=" + QByteArray(1500, 'k') + "\n";
    put(before);
    const auto dialog = showDialog();
    QStringList box;
    AnswerNextBox(&box);
    emit child<QComboBox>(*dialog, "cmbLang")->activated(0);
    QCOMPARE(box.size(), 2);
    QVERIFY2(box.last().contains("too long"), qPrintable(box.last()));
    // The message must give the reason without repeating any of the password.
    QVERIFY(!box.last().contains("kkkk"));
    // The refused save writes nothing, so the long password is still complete in the file for the
    // user to deal with.
    QCOMPARE(contents(), before);
    QCOMPARE(SettingsFile(m_ini).Load().Password, QString(1500, u'k'));
}

void TestOptionsDialog::executeRunsModallyOverMainForm() {
    QWidget mainForm;
    mainForm.setGeometry(120, 90, 640, 420);
    mainForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainForm));
    // Execute is called directly, without showDialog, so Params has to be loaded here. The dialog
    // it makes works on IniFileName, which init has set to m_ini.
    Params = SettingsFile(m_ini).Load();
    // A QPointer turns null when its object is destroyed, which is how the end of the test can
    // tell that Execute has deleted the dialog.
    QPointer<TfrmOptions> seen;
    QPoint centre;
    bool modal = false;
    // Execute returns only after the dialog has closed, so the user's part is queued beforehand
    // and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        seen = frmOptions;
        if (!seen)
            return;
        // The dialog is modal although it has no parent; its place over the main form comes from
        // centring, not from ownership.
        modal = QApplication::activeModalWidget() == seen.data() && seen->parent() == nullptr;
        // Measured while the dialog is open, as it no longer exists after Execute.
        centre = seen->frameGeometry().center();
        child<QPushButton>(*seen, "btnOk")->click();
    });
    int afterCloseRuns = 0;
    TfrmOptions::Execute(&mainForm, [&] {
        ++afterCloseRuns;
        QVERIFY(QFile::exists(m_ini)); // saved before the main window reloads
    });
    QCOMPARE(afterCloseRuns, 1);
    QVERIFY(modal);
    // Up to two pixels are allowed, because halving odd sizes rounds.
    QVERIFY((centre - mainForm.frameGeometry().center()).manhattanLength() <= 2);
    QVERIFY(seen.isNull());
    QCOMPARE(frmOptions, nullptr);
}

void TestOptionsDialog::executeShowsAfterCloseError() {
    QPointer<TfrmOptions> seen;
    QTimer::singleShot(0, [&] {
        seen = frmOptions;
        if (seen)
            seen->close();
    });
    QStringList box;
    // With no main form given, the dialog must still open and close.
    TfrmOptions::Execute(nullptr, [&] {
        // Arranged inside the callback, when the dialog has already closed and the next box to
        // appear is the one for the exception.
        AnswerNextBox(&box);
        throw AppException(QStringLiteral("'80a' is not a valid integer value"));
    });
    // The exception does not leave Execute: it is shown under the program's title, with a full
    // stop added to its text.
    QCOMPARE(box, QStringList({"Zarnovel", "'80a' is not a valid integer value."}));
    QVERIFY(seen.isNull());
    QCOMPARE(frmOptions, nullptr);
}

void TestOptionsDialog::historyOptions_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("restore");
    QTest::newRow("no section: on, 10,000, restored") << QByteArray() << true << 10000 << true;
    QTest::newRow("stored values") << QByteArray("[History]\nKeep=0\nLimit=25\nRestorePanes=0\n") << false
                                   << 25 << false;
    // A limit that cannot be read, or is 0, counts as missing and gives 10000 without affecting
    // the other two values.
    QTest::newRow("a limit that is no number")
        << QByteArray("[History]\nLimit=lots\n") << true << 10000 << true;
    QTest::newRow("a limit of 0") << QByteArray("[history]\nlimit=0\n") << true << 10000 << true;
}

// Shown as stored; a close that changes nothing there writes no history section, a change
// writes all three values.
void TestOptionsDialog::historyOptions() {
    QFETCH(QByteArray, file);
    QFETCH(bool, keep);
    QFETCH(int, limit);
    QFETCH(bool, restore);
    if (!file.isEmpty())
        put(file);
    auto dialog = showDialog();
    QCOMPARE(child<QCheckBox>(*dialog, "chkKeepHistory")->isChecked(), keep);
    QCOMPARE(child<QSpinBox>(*dialog, "spnHistoryLimit")->value(), limit);
    QCOMPARE(child<QSpinBox>(*dialog, "spnHistoryLimit")->isEnabled(), keep);
    QCOMPARE(child<QCheckBox>(*dialog, "chkRestorePanes")->isChecked(), restore);
    child<QPushButton>(*dialog, "btnOk")->click();
    // Only the row with stored values has a Keep line to begin with. In the others, OK without a
    // change must not add one.
    QCOMPARE(contents().contains("Keep="), file.contains("Keep="));

    dialog = showDialog();
    child<QCheckBox>(*dialog, "chkKeepHistory")->click();
    // The limit is open for editing only while history is kept, and follows the check box at once,
    // before any save.
    QCOMPARE(child<QSpinBox>(*dialog, "spnHistoryLimit")->isEnabled(), !keep);
    // setValue works on a disabled box too. In the rows that start with history on, the limit is
    // disabled by now, and 300 must be saved all the same.
    child<QSpinBox>(*dialog, "spnHistoryLimit")->setValue(300);
    child<QCheckBox>(*dialog, "chkRestorePanes")->click();
    child<QPushButton>(*dialog, "btnOk")->click();
    const SettingsFile::HistoryOptions saved = SettingsFile(m_ini).LoadHistory();
    QCOMPARE(saved.Keep, !keep);
    QCOMPARE(saved.Limit, 300);
    QCOMPARE(saved.RestorePanes, !restore);
}

void TestOptionsDialog::directionFromTextOption_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("first use") << QByteArray() << true;
    QTest::newRow("key missing") << QByteArray("[General]\nAutoCopy=1\n") << true;
    QTest::newRow("1") << QByteArray("[General]\nDirectionFromText=1\n") << true;
    QTest::newRow("0") << QByteArray("[General]\nDirectionFromText=0\n") << false;
    // Text that is no number counts as the default, which is ticked.
    QTest::newRow("not a number") << QByteArray("[General]\nDirectionFromText=yes\n") << true;
}

// On the General page; written once the user changes it, so a file without the key keeps the
// default.
void TestOptionsDialog::directionFromTextOption() {
    QFETCH(QByteArray, file);
    QFETCH(bool, ticked);
    if (!file.isEmpty())
        put(file);
    // Remembered as text to show that an untouched option is not rewritten: yes stays yes, though
    // the dialog shows it as ticked, and a missing key stays missing.
    const QByteArray stored = IniGetString(m_ini, "General", "DirectionFromText").toUtf8();
    auto dialog = showDialog();
    auto* option = child<QCheckBox>(*dialog, "chkDirectionFromText");
    QCOMPARE(option->parentWidget()->objectName(), QStringLiteral("tsGeneral"));
    QCOMPARE(option->text(), QStringLiteral("Choose the direction from the text"));
    QVERIFY(option->isVisible());
    QCOMPARE(option->isChecked(), ticked);
    child<QPushButton>(*dialog, "btnOk")->click();
    QCOMPARE(IniGetString(m_ini, "General", "DirectionFromText").toUtf8(), stored);

    dialog = showDialog();
    child<QCheckBox>(*dialog, "chkDirectionFromText")->click();
    child<QPushButton>(*dialog, "btnOk")->click();
    // Only the click makes the save write this key, now as a plain 0 or 1 in place of whatever
    // stood there.
    QCOMPARE(IniGetString(m_ini, "General", "DirectionFromText"),
             ticked ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(SettingsFile(m_ini).Load().DirectionFromText, !ticked);
}

void TestOptionsDialog::defaultTicksDirectionFromText() {
    put("[General]\nDirectionFromText=0\n");
    const auto dialog = showDialog();
    QVERIFY(!child<QCheckBox>(*dialog, "chkDirectionFromText")->isChecked());
    child<QPushButton>(*dialog, "btnDefault")->click();
    QVERIFY(child<QCheckBox>(*dialog, "chkDirectionFromText")->isChecked());
    // Ticking the box through Default leaves the file alone; the stored 0 changes only with OK.
    QCOMPARE(IniGetString(m_ini, "General", "DirectionFromText"), QStringLiteral("0"));
    child<QPushButton>(*dialog, "btnOk")->click();
    // The 1 is written out even though a missing key would mean the same, because the value
    // differs from the one loaded.
    QCOMPARE(IniGetString(m_ini, "General", "DirectionFromText"), QStringLiteral("1"));
}

// Makes the QApplication that the widgets need and runs the class. The moc file is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestOptionsDialog)
#include "test_options_dialog.moc"
