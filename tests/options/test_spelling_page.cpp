/*
 * Checks the page against three things it depends on: the settings file, the global Params loaded
 * from it, and the dictionary folder named by DICPATH. init gives each test, and each data row, a
 * new folder and no DICPATH; a test then writes its ini text or sets DICPATH before showDialog
 * loads the settings and opens the page. Changes are made by clicks on the controls, so the page
 * reacts as it does to a user, and what was saved is read back from the file.
 */
#include "options/SpellingPage.h"
#include "options/frm_Options.h"
#include "platform/Application.h"
#include "settings/IniAccess.h"
#include "settings/Params.h"
#include "settings/SettingsFile.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The Spelling page of the options dialog: what it shows of the [Writing] section, what the close
// writes back, and the packages it names for dictionaries that are missing.
class TestSpellingPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsDefaultsWithoutSection();
    void showsAndSavesTheSection();
    void defaultResetsThePage();
    void namesMissingPackages_data();
    void namesMissingPackages();

private:
    std::unique_ptr<TfrmOptions> showDialog();
    // Ends the program when the name is unknown, so the result can be used without a check for
    // null.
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

void TestSpellingPage::initTestCase() {
    QVERIFY(m_home.isValid());
    Application::SetTitle(QStringLiteral("Zarnovel"));
}

void TestSpellingPage::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
    // The global name and the path given to the dialog must be the same file, or code that goes by
    // the global would work on another one.
    IniFileName = m_ini;
    // A value inherited from the environment of the test run would change which dictionaries are
    // found.
    qunsetenv("DICPATH");
}

// QtTest runs this after a failed check too, so the next row does not inherit a DICPATH whose
// temporary folder is already deleted.
void TestSpellingPage::cleanup() {
    qunsetenv("DICPATH");
}

std::unique_ptr<TfrmOptions> TestSpellingPage::showDialog() {
    Params = SettingsFile(m_ini).Load();
    auto dialog = std::make_unique<TfrmOptions>(m_ini);
    dialog->show();
    auto* pages = child<QTabWidget>(*dialog, "PageControl1");
    // The page has to be current before a test asks isVisible(), which is false for the controls
    // of a hidden tab.
    pages->setCurrentWidget(child<QWidget>(*dialog, "tsSpelling"));
    return dialog;
}

void TestSpellingPage::showsDefaultsWithoutSection() {
    const auto dialog = showDialog();
    auto* pages = child<QTabWidget>(*dialog, "PageControl1");
    QCOMPARE(pages->tabText(pages->indexOf(child<QWidget>(*dialog, "tsSpelling"))),
             QStringLiteral("Spelling"));
    QVERIFY(child<QCheckBox>(*dialog, "chkSpelling")->isChecked());
    QVERIFY(child<QRadioButton>(*dialog, "rbSpellingAmerican")->isChecked());
    QVERIFY(!child<QCheckBox>(*dialog, "chkLatinLetters")->isChecked());
    // The label is hidden only while no needed dictionary is missing, so this check needs American
    // English and Arabic dictionaries on the machine.
    QVERIFY(!child<QLabel>(*dialog, "labSpellingMissing")->isVisible());
}

void TestSpellingPage::showsAndSavesTheSection() {
    QVERIFY(WriteFile(m_ini, "[Writing]\nSpelling=0\nBritishSpelling=1\nLatinLetters=1\nVowelMarks=0\n"));
    const auto dialog = showDialog();
    QVERIFY(!child<QCheckBox>(*dialog, "chkSpelling")->isChecked());
    QVERIFY(child<QRadioButton>(*dialog, "rbSpellingBritish")->isChecked());
    // With Spelling=0 the choice of dialect is disabled but keeps its stored value: the button is
    // checked and cannot be clicked.
    QVERIFY(!child<QRadioButton>(*dialog, "rbSpellingBritish")->isEnabled());
    QVERIFY(child<QCheckBox>(*dialog, "chkLatinLetters")->isChecked());
    // Spelling is switched on first, because click() does nothing on a disabled button.
    child<QCheckBox>(*dialog, "chkSpelling")->click();
    child<QRadioButton>(*dialog, "rbSpellingAmerican")->click();
    child<QCheckBox>(*dialog, "chkLatinLetters")->click();
    child<QPushButton>(*dialog, "btnOk")->click();
    QCOMPARE(IniGetString(m_ini, "Writing", "Spelling"), QStringLiteral("1"));
    QCOMPARE(IniGetString(m_ini, "Writing", "BritishSpelling"), QStringLiteral("0"));
    QCOMPARE(IniGetString(m_ini, "Writing", "LatinLetters"), QStringLiteral("0"));
    QCOMPARE(IniGetString(m_ini, "Writing", "VowelMarks"), QStringLiteral("0")); // the toggle's own
}

void TestSpellingPage::defaultResetsThePage() {
    // Each of the three values is the opposite of its default, so each check after the click
    // proves a change.
    QVERIFY(WriteFile(m_ini, "[Writing]\nSpelling=0\nBritishSpelling=1\nLatinLetters=1\n"));
    const auto dialog = showDialog();
    child<QPushButton>(*dialog, "btnDefault")->click();
    QVERIFY(child<QCheckBox>(*dialog, "chkSpelling")->isChecked());
    QVERIFY(child<QRadioButton>(*dialog, "rbSpellingAmerican")->isChecked());
    QVERIFY(!child<QCheckBox>(*dialog, "chkLatinLetters")->isChecked());
    QCOMPARE(IniGetString(m_ini, "Writing", "Spelling"), QStringLiteral("0")); // nothing written yet
}

void TestSpellingPage::namesMissingPackages_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("british");
    // The whole text of the label; an empty string means that the label must be hidden.
    QTest::addColumn<QString>("said");
    const QString arabic =
        QStringLiteral("Arabic words are not checked: install the Debian package hunspell-ar.");
    QTest::newRow("all there") << QStringList{QStringLiteral("en_US"), QStringLiteral("en_GB"),
                                              QStringLiteral("ar")}
                               << true << QString();
    // The British dictionary is missing here as well but is not named, since only the chosen
    // dialect counts.
    QTest::newRow("no Arabic") << QStringList{QStringLiteral("en_US")} << false << arabic;
    QTest::newRow("no British")
        << QStringList{QStringLiteral("en_US"), QStringLiteral("ar")} << true
        << QStringLiteral("English words are not checked: install the Debian package hunspell-en-gb.");
    // With both languages missing there is one line for each, English first, joined by a line
    // feed.
    QTest::newRow("none") << QStringList{} << false
                          << QStringLiteral("English words are not checked: install the Debian package "
                                            "hunspell-en-us.\n") +
                                 arabic;
}

void TestSpellingPage::namesMissingPackages() {
    QFETCH(QStringList, installed);
    QFETCH(bool, british);
    QFETCH(QString, said);
    QTemporaryDir dictionaries;
    // The folder starts empty and gets links to the system's dictionaries, so the row decides
    // which of them can be found. A dictionary is a pair, the .aff rules and the .dic words, and
    // the linked packages must be installed on the machine.
    for (const QString& name : installed)
        for (const char* suffix : {".aff", ".dic"})
            QVERIFY(QFile::link(QStringLiteral("/usr/share/hunspell/") + name + QLatin1String(suffix),
                                dictionaries.filePath(name + QLatin1String(suffix))));
    // Set before the dialog is built, so its page looks in the prepared folder from the start.
    qputenv("DICPATH", QFile::encodeName(dictionaries.path()));
    const auto dialog = showDialog();
    // British is chosen on the open page and not in the file, so the label has to follow the
    // click.
    if (british)
        child<QRadioButton>(*dialog, "rbSpellingBritish")->click();
    auto* label = child<QLabel>(*dialog, "labSpellingMissing");
    QCOMPARE(label->text(), said);
    QCOMPARE(label->isVisible(), !said.isEmpty());
}

QTEST_MAIN(TestSpellingPage)
#include "test_spelling_page.moc"
