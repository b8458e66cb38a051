/*
 * Tests the Desktop page of the options dialog, partly through the whole dialog and partly on a
 * page built alone. The dialog tests write an ini file, load Params from it, build the dialog and
 * read the file back after SaveSettings. The others build the page with or without a tray and look
 * at its boxes directly. Each test gets a new directory from init, which sets the ini path but
 * does not create the file.
 */
#include "options/DesktopPage.h"
#include "options/frm_Options.h"
#include "platform/Application.h"
#include "settings/IniAccess.h"
#include "settings/Params.h"
#include "settings/SettingsFile.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives the path relative to the program's folder, as CreateLanguageComponents is handed it below.
// Both folders are resolved first, since a symbolic link in one of them would make the steps
// upwards lead elsewhere. With the program in /a/bin, /a/resources/English.ini becomes
// ../resources/English.ini.
QString NameFromProgramFolder(const QString& path) {
    const QString exeFolder = QFileInfo(Application::ExeFolder()).canonicalFilePath();
    const QFileInfo file(path);
    return QDir(exeFolder).relativeFilePath(QFileInfo(file.path()).canonicalFilePath() + QLatin1Char('/') +
                                            file.fileName());
}

} // namespace

// The Desktop page of the options dialog: what it shows of the [Desktop] section and the history's
// option for handed texts, what the close writes, and its texts in the languages shipped.
class TestDesktopPage : public QObject {
    Q_OBJECT

private:
    UserFolders m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;

    // Ends the run with the control's name when it is not found, so callers need no null check.
    template <typename T> static T* child(QWidget& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
    }

    void showsAndSavesTheOptions() {
        QVERIFY(WriteFile(m_ini, "[Desktop]\nKeepInTray=1\nSelectionToWindow=1\n"));
        // Params is global, so it is loaded anew from this test's file before the dialog is built.
        Params = SettingsFile(m_ini).Load();
        TfrmOptions dialog(m_ini);
        dialog.show();
        QVERIFY(child<QCheckBox>(dialog, "chkKeepInTray")->isChecked());
        QVERIFY(!child<QCheckBox>(dialog, "chkStartInTray")->isChecked());
        QVERIFY(child<QCheckBox>(dialog, "chkSelectionToWindow")->isChecked());
        QVERIFY(!child<QCheckBox>(dialog, "chkKeepHandedTexts")->isChecked());
        // Ticks the two boxes that were off, so all four options must come back as true.
        child<QCheckBox>(dialog, "chkStartInTray")->setChecked(true);
        child<QCheckBox>(dialog, "chkKeepHandedTexts")->setChecked(true);
        dialog.SaveSettings();
        const SettingsFile::DesktopOptions saved = SettingsFile(m_ini).LoadDesktop();
        // The extra parentheses keep the macro from taking the commas inside the braces as its
        // own.
        QCOMPARE(saved, (SettingsFile::DesktopOptions{true, true, true, true}));
        QVERIFY(SettingsFile(m_ini).LoadHistory().KeepHandedTexts);
        // Reads the raw key as well: this option stands in the History section although its box is
        // on this page.
        QCOMPARE(IniGetString(m_ini, QStringLiteral("History"), QStringLiteral("HandedTexts")),
                 QStringLiteral("1"));
    }

    // Nothing changed on the page: the section is not written, the defaults hold.
    void unchangedPageWritesNothing() {
        QVERIFY(WriteFile(m_ini, ""));
        Params = SettingsFile(m_ini).Load();
        TfrmOptions dialog(m_ini);
        dialog.show();
        dialog.SaveSettings();
        QVERIFY(!ReadFile(m_ini).contains("[Desktop]"));
        QCOMPARE(SettingsFile(m_ini).LoadDesktop(), SettingsFile::DesktopOptions());
    }

    void noTrayOffersNeitherTrayOption() {
        DesktopPage withTray(true);
        DesktopPage withoutTray(false);
        for (const char* name : {"chkKeepInTray", "chkStartInTray"}) {
            // isHidden tells whether the box itself was hidden. isVisible would be false for each
            // box here, because neither page is ever shown.
            QVERIFY(!child<QCheckBox>(withTray, name)->isHidden());
            QVERIFY(child<QCheckBox>(withoutTray, name)->isHidden());
        }
        QVERIFY(!child<QCheckBox>(withoutTray, "chkSelectionToWindow")->isHidden());
    }

    void defaultTurnsAllOff() {
        // Three options start switched on, so that Reset has something to clear.
        QVERIFY(WriteFile(m_ini, "[Desktop]\nKeepInTray=1\nStartInTray=1\nSelectionToWindow=1\n"));
        DesktopPage page(true);
        page.Load(TParams(), SettingsFile(m_ini));
        page.Reset();
        // Goes through whatever boxes the page has, so one added later is covered too.
        for (const QCheckBox* box : page.findChildren<QCheckBox*>())
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    }

    // Both shipped files caption the page and its tab from its own section.
    void shippedLanguagesCaptionThePage_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("keepInTray");
        QTest::newRow("English") << "English.ini"
                                 << "Desktop"
                                 << "Keep running in the tray when the window is closed.";
        QTest::newRow("Arabic") << "Arabic.ini" << QStringLiteral("سطح المكتب")
                                << QStringLiteral("يبقى البرنامج يعمل في علبة النظام عند إغلاق النافذة.");
    }
    void shippedLanguagesCaptionThePage() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, keepInTray);
        DesktopPage page(true);
        page.CreateLanguageComponents(
            NameFromProgramFolder(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/") + file));
        QCOMPARE(page.Title(), title);
        QCOMPARE(child<QCheckBox>(page, "chkKeepInTray")->text(), keepInTray);
        // Catches a box that the language file leaves without a caption, without listing the texts
        // here.
        for (const QCheckBox* box : page.findChildren<QCheckBox*>())
            QVERIFY2(!box->text().isEmpty(), qPrintable(box->objectName()));
    }
};

QTEST_MAIN(TestDesktopPage)
#include "test_desktop_page.moc"
