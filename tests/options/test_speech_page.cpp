/*
 * Opens the options dialog on a prepared settings file, works its controls by object name and
 * reads the outcome from the controls or from the file. A test that needs stored values writes
 * them first, then loads Params, and only then builds the dialog. Child finds the controls, while
 * Lines and Keys cut the key names out of a language file for the one test that needs no dialog.
 */
#include "langres/SMLMsgLangRes.h"
#include "options/SpeechPage.h"
#include "options/TdmSpeech.h"
#include "options/frm_Options.h"
#include "settings/IniAccess.h"
#include "settings/Params.h"
#include "settings/SettingsFile.h"
#include "support/SoundServer.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QStringList Lines(const QByteArray& bytes) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.trimmed();
    return lines;
}

// The keys of one section of a language file.
QStringList Keys(const QByteArray& file, const QString& header) {
    const QStringList lines = Lines(file);
    QStringList keys;
    // A missing header makes indexOf give -1, so i starts at 0 and the test i > 0 ends the loop at
    // once with an empty list. With the header at index 4, reading starts at 5 and stops at the
    // next line that begins with a bracket or at the end.
    for (qsizetype i = lines.indexOf(header) + 1; i > 0 && i < lines.size() && !lines[i].startsWith('['); ++i)
        keys << lines[i].section(QLatin1Char('='), 0, 0);
    return keys;
}
} // namespace

// The Speech page of the options dialog: what it shows of [Speech], what the close writes, the
// Default button, and the Sample without a sound server. Its texts are the section of Listen's.
class TestSpeechPage : public QObject {
    Q_OBJECT

private:
    UserFolders m_home;
    QTemporaryDir m_dir;
    QString m_ini;

    template <class T> static T* Child(QWidget& dialog, const char* name) {
        T* found = dialog.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }

private slots:
    void init() {
        m_ini = m_dir.filePath(QStringLiteral("Zarnovel.ini"));
        // m_dir serves all tests of the class, so the file of the test before may still be there.
        // When there is none, remove() just returns false.
        QFile::remove(m_ini);
    }

    void showsAndSavesTheSection() {
        QVERIFY(WriteFile(m_ini, "[Speech]\nRate=240\nEnglish=en-gb\n"));
        Params = SettingsFile(m_ini).Load();
        TfrmOptions dialog(m_ini);
        dialog.show();
        QCOMPARE(Child<QSpinBox>(dialog, "spnSpeechRate")->value(), 240);
        QVERIFY(Child<QRadioButton>(dialog, "rbBritish")->isChecked());
        // Both new values differ from the stored 240 and en-gb, so the file can hold 120 and en-us
        // only if the close wrote them.
        Child<QSpinBox>(dialog, "spnSpeechRate")->setValue(120);
        Child<QRadioButton>(dialog, "rbAmerican")->click();
        Child<QPushButton>(dialog, "btnOk")->click();
        QCOMPARE(IniGetString(m_ini, "Speech", "Rate"), QStringLiteral("120"));
        QCOMPARE(IniGetString(m_ini, "Speech", "English"), QStringLiteral("en-us"));
    }

    void defaultResetsThePage() {
        // Neither value is a default, so the checks for 175 and American pass only if the button
        // changed both controls.
        QVERIFY(WriteFile(m_ini, "[Speech]\nRate=300\nEnglish=en-gb\n"));
        Params = SettingsFile(m_ini).Load();
        TfrmOptions dialog(m_ini);
        dialog.show();
        Child<QPushButton>(dialog, "btnDefault")->click();
        QCOMPARE(Child<QSpinBox>(dialog, "spnSpeechRate")->value(), 175);
        QVERIFY(Child<QRadioButton>(dialog, "rbAmerican")->isChecked());
    }

    // The page's tab and controls carry the texts of the section of Listen's, not the dialog's.
    void captionedFromItsSection() {
        Params = SettingsFile(m_ini).Load();
        // This dialog is not shown: the captions must be in place as soon as it is built.
        TfrmOptions dialog(m_ini);
        auto* tabs = Child<QTabWidget>(dialog, "PageControl1");
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        QVERIFY2(titles.contains(QStringLiteral("Speech")), qPrintable(titles.join(',')));
        QCOMPARE(Child<QPushButton>(dialog, "btnSpeechSample")->text(), QStringLiteral("&Sample"));
    }

    // Both shipped language files hold exactly the section's keys.
    void shippedFilesHoldTheSection_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("English") << QStringLiteral("English.ini");
        QTest::newRow("Arabic") << QStringLiteral("Arabic.ini");
    }
    void shippedFilesHoldTheSection() {
        QFETCH(QString, file);
        QStringList keys;
        // The lists are compared with their order, so a key added to EnglishTexts must be added at
        // the same position in both shipped files.
        for (const QString& line : TdmSpeech::EnglishTexts)
            keys << line.section(QLatin1Char('='), 0, 0);
        const QByteArray shipped = ReadFile(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/") + file);
        QCOMPARE(Keys(shipped, QStringLiteral("[TdmSpeech]")), keys);
    }

    // No sound server: the Sample says so beside the button, and the dialog goes on.
    void sampleWithoutSoundServer() {
        QTemporaryDir none;
        // Done before the dialog and the click, so the Sample finds no server from its first try.
        SoundServer::UseNoServer(none);
        Params = SettingsFile(m_ini).Load();
        TfrmOptions dialog(m_ini);
        dialog.show();
        Child<QPushButton>(dialog, "btnSpeechSample")->click();
        auto* result = Child<QLabel>(dialog, "labSpeechSampleResult");
        // The answer may come after click() has returned, so the event loop runs until the label
        // appears. isHidden() asks only for the label's own flag; isVisible() would also need the
        // Speech page to be the current tab, and this test does not select it.
        QTRY_VERIFY(!result->isHidden());
        QVERIFY2(result->text().startsWith(QStringLiteral("No sound server answered")),
                 qPrintable(result->text()));
        QVERIFY(Child<QPushButton>(dialog, "btnSpeechSample")->isEnabled());
        // The environment belongs to the process and not to the test object, so the variable is
        // taken out by hand.
        qunsetenv("PULSE_SERVER");
    }
};

QTEST_MAIN(TestSpeechPage)
#include "test_speech_page.moc"
