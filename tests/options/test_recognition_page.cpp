/*
 * Checks the options dialog against a throwaway ini file, comparing what its controls show with
 * what the file holds before and after a button is clicked. A test writes its bytes to m_ini first
 * if it needs any, then calls showDialog, which fills Params from that path and builds the dialog
 * on it. Controls are found by object name through child, and the results are read back from the
 * file.
 */
#include "options/frm_Options.h"
#include "platform/Application.h"
#include "settings/IniAccess.h"
#include "settings/Params.h"
#include "settings/RecognitionSettings.h"
#include "settings/SettingsFile.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The Recognition page of the options dialog: the [Recognition] section as it shows it, the close
// that writes it in the dialog's one write, and the Default button.
class TestRecognitionPage : public QObject {
    Q_OBJECT

private:
    UserFolders m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;

    // Params lives outside the class and keeps its value between tests, so it is reloaded before
    // the dialog is built. show() does not block, so the caller gets the open dialog back and owns
    // it.
    std::unique_ptr<TfrmOptions> showDialog() {
        Params = SettingsFile(m_ini).Load();
        auto dialog = std::make_unique<TfrmOptions>(m_ini);
        dialog->show();
        return dialog;
    }
    // findChild gives null when either the name or the type differs; qFatal then ends the whole
    // program, so callers use the result unchecked.
    template <typename T> static T* child(QWidget& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        Application::SetTitle(QStringLiteral("Zarnovel"));
    }
    // Qt Test runs this before each data row too, so no row sees a file written by another.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
    }

    void showsDefaultsWithoutSection() {
        const auto dialog = showDialog();
        auto* pages = child<QTabWidget>(*dialog, "PageControl1");
        auto* languages = child<QComboBox>(*dialog, "cmbRecognitionLanguages");
        // indexOf needs the page itself, so this holds only while the combo box is a direct child
        // of the page.
        QCOMPARE(pages->tabText(pages->indexOf(languages->parentWidget())), QStringLiteral("Pictures"));
        QCOMPARE(languages->count(), 3);
        QCOMPARE(languages->currentText(), QStringLiteral("Arabic and English"));
        QVERIFY(child<QCheckBox>(*dialog, "chkTranslateAtOnce")->isChecked());
    }

    void showsAndSavesTheSection_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("atOnce");
        // An index into the combo box: 0 is written as both, 1 as ar, 2 as en.
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("written");
        QTest::newRow("Arabic, waiting, to English")
            << QByteArray("[Recognition]\nLanguages=ar\nTranslateAtOnce=0\n") << "Arabic" << false << 2
            << "en";
        // Section, key and value differ in case from the usual spelling and must still match; the
        // missing TranslateAtOnce shows as ticked.
        QTest::newRow("English to both")
            << QByteArray("[recognition]\nlanguages=EN\n") << "English" << true << 0 << "both";
        QTest::newRow("unknown value to Arabic")
            << QByteArray("[Recognition]\nLanguages=fr\nTranslateAtOnce=x\n") << "Arabic and English" << true
            << 1 << "ar";
    }
    void showsAndSavesTheSection() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        QFETCH(bool, atOnce);
        QFETCH(int, choose);
        QFETCH(QString, written);
        QVERIFY(WriteFile(m_ini, stored));
        const auto dialog = showDialog();
        auto* languages = child<QComboBox>(*dialog, "cmbRecognitionLanguages");
        auto* translate = child<QCheckBox>(*dialog, "chkTranslateAtOnce");
        QCOMPARE(languages->currentText(), shown);
        QCOMPARE(translate->isChecked(), atOnce);
        languages->setCurrentIndex(choose);
        // A click flips the box, so the file must hold the opposite of atOnce: shown ticked,
        // written 0.
        translate->click();
        child<QPushButton>(*dialog, "btnOk")->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(IniGetString(m_ini, "Recognition", "Languages"), written);
        QCOMPARE(IniGetString(m_ini, "Recognition", "TranslateAtOnce"), atOnce ? "0" : "1");
        const RecognitionOptions read = RecognitionSettings(m_ini).Load();
        QCOMPARE(read.TranslateAtOnce, !atOnce);
        const QStringList lines =
            QString::fromUtf8(ReadFile(m_ini)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Had the close added [Recognition] beside a stored [recognition], the sum would be 2.
        QCOMPARE(lines.count(QStringLiteral("[Recognition]")) + lines.count(QStringLiteral("[recognition]")),
                 1);
    }

    void defaultResetsThePage() {
        // Both values differ from the defaults, so the reset can be seen.
        QVERIFY(WriteFile(m_ini, "[Recognition]\nLanguages=en\nTranslateAtOnce=0\n"));
        const auto dialog = showDialog();
        child<QPushButton>(*dialog, "btnDefault")->click();
        QCOMPARE(child<QComboBox>(*dialog, "cmbRecognitionLanguages")->currentText(),
                 QStringLiteral("Arabic and English"));
        QVERIFY(child<QCheckBox>(*dialog, "chkTranslateAtOnce")->isChecked());
        // Nothing is written before the close.
        QCOMPARE(IniGetString(m_ini, "Recognition", "Languages"), QStringLiteral("en"));
    }
};

QTEST_MAIN(TestRecognitionPage)
#include "test_recognition_page.moc"
