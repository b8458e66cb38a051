/*
 * Triggers the help menu's actions and clicks the promotional label in the real main window, then
 * checks what follows: the links passed to the desktop, the About box, and the options dialog with
 * the settings it saves. Handlers registered for the link schemes record the links instead of
 * opening them. The dialogs are modal, so a test first registers with OnNextModal what to do
 * inside the dialog and then triggers the action, which returns once the dialog has closed.
 * Results are kept in local variables and checked after that.
 */
#include "MainWindowFixture.h"
#include "options/frm_Options.h"
#include "settings/IniAccess.h"
#include "shell/Links.h"
#include "shell/frm_About.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUrlQuery>

// Catches what the program hands to the desktop instead of starting a browser or mail program.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name, "open", so it must stay a slot that takes one QUrl.
    void open(const QUrl& url) { urls << url; }
};

// The help menu's commands and the promotional label of the main window.
class TestHelpMenu : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmMain> m_form;
    // One recorder serves all tests, since the handlers registered in initTestCase point to it
    // until cleanupTestCase.
    UrlRecorder m_recorder;

    QString IniPath() const { return m_dir->filePath(QStringLiteral("Zarnovel.ini")); }

    void Start() {
        m_form = ShowMainWindow(IniPath());
        // The dialogs' focus and key tests start from an active main window.
        QApplication::setActiveWindow(m_form.get());
    }

    // A misspelt item name ends the whole program through Find's qFatal, not just the one test.
    void Trigger(const char* item) { Find<QAction>(m_form.get(), item)->trigger(); }

private slots:
    void initTestCase() {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_recorder, "open");
    }
    // The handlers are registered for the whole process, so they are removed while the recorder
    // they point to still exists.
    void cleanupTestCase() {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // Links recorded by an earlier test would otherwise break the comparisons with an exact
        // list.
        m_recorder.urls.clear();
    }
    void cleanup() {
        // The window goes before the folder that holds its settings file.
        m_form.reset();
        m_dir.reset();
    }

    void aboutBoxShowsThisYear() {
        Start();
        // Turns null when the dialog is destroyed, which is how the test sees that closing also
        // frees it.
        QPointer<TfrmAbout> shown;
        QString copyright;
        // Starts as the main window, so the later comparison with null passes only if the handler
        // ran and found a box without a parent.
        QObject* owner = m_form.get();
        OnNextModal<TfrmAbout>([&](TfrmAbout* modal) {
            shown = modal;
            owner = shown->parent();
            // The text is copied here because the label is gone by the time it is checked.
            copyright = Find<QLabel>(shown, "labCopy")->text();
            QTest::mouseClick(Find<QPushButton>(shown, "btnOk"), Qt::LeftButton);
        });
        Trigger("miAbout");
        QVERIFY(!copyright.isEmpty());
        QVERIFY2(copyright.contains(QDate::currentDate().toString(QStringLiteral("yyyy"))),
                 qPrintable(copyright));
        QCOMPARE(owner, nullptr);
        // Freed when it closed.
        QVERIFY(shown.isNull());
        QVERIFY(m_form->isVisible());
    }

    void links_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QUrl>("target");
        QTest::newRow("Try Morvessa") << "miTry" << Links::MorvessaPageUrl();
        QTest::newRow("Visit Home") << "miWebSite" << Links::HomePageUrl();
        QTest::newRow("Contact Us") << "miContactUs" << Links::ContactMailUrl();
        QTest::newRow("promotional label") << "Label1" << Links::MorvessaPageUrl();
    }
    void links() {
        QFETCH(QString, source);
        QFETCH(QUrl, target);
        Start();
        if (source == "Label1")
            QTest::mouseClick(Find<QLabel>(m_form.get(), "Label1"), Qt::LeftButton);
        else
            Trigger(source.toLatin1().constData());
        // Compares the whole list, so a link opened twice fails just as a wrong one does.
        QCOMPARE(m_recorder.urls, QList<QUrl>({target}));
    }

    void linkTargetsCarryTheirFixedParts() {
        QCOMPARE(QUrlQuery(Links::MorvessaPageUrl()).queryItemValue(QStringLiteral("src")), "freeware");
        const QUrl mail = Links::ContactMailUrl();
        QCOMPARE(mail.scheme(), "mailto");
        // The subject is percent-encoded within the link; full decoding gives back its spaces for
        // the comparison.
        QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 "Question for Zarnovel");
    }

    // A press on the label that is released elsewhere is no click.
    void labelPressReleasedOutsideOpensNothing() {
        Start();
        auto* label = Find<QLabel>(m_form.get(), "Label1");
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
        // The point is 20 pixels below the label's lower edge, in the label's own coordinates.
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(5, label->height() + 20));
        QVERIFY(m_recorder.urls.isEmpty());
    }

    // The close box saves as "&OK" does; the window then reloads the file and applies it.
    void optionsSavedAndReappliedAfterClose() {
        // The dialog opens with Direction=0 in the file. The 1 written while it is open has to
        // survive, so saving on close must not put the old direction back.
        QVERIFY(WriteFile(IniPath(), "[General]\nDirection=0\n"));
        Start();
        QPointer<TfrmOptions> shown;
        OnNextModal<TfrmOptions>([&](TfrmOptions* modal) {
            shown = modal;
            Find<QCheckBox>(shown, "chkAutoPaste")->setChecked(true);
            Find<QRadioButton>(shown, "rbManuallyProxy")->setChecked(true);
            Find<QLineEdit>(shown, "edtAddress")->setText(QStringLiteral("127.0.0.1"));
            Find<QLineEdit>(shown, "edtPort")->setText(QStringLiteral("3128"));
            // Written meanwhile by another copy of the program: the reload picks it up.
            IniPutInteger(IniPath(), QStringLiteral("General"), QStringLiteral("Direction"), 1);
            shown->close();
        });
        Trigger("miOptions");
        QVERIFY(shown.isNull());
        QCOMPARE(frmOptions, nullptr);
        // Follows the settings along their way: from the file to Params, and from there to the
        // proxy of the window's HTTP object and to the controls for the direction.
        QVERIFY(IniGetBool(IniPath(), QStringLiteral("General"), QStringLiteral("AutoPaste")));
        QVERIFY(Params.AutoPaste);
        QCOMPARE(Params.Address, "127.0.0.1");
        QCOMPARE(m_form->HTTP.Proxy.Server, "127.0.0.1");
        QCOMPARE(m_form->HTTP.Proxy.Port, 3128);
        QCOMPARE(Params.Direction, TranslationDirection::ArabicToEnglish);
        QVERIFY(Find<QRadioButton>(m_form.get(), "rbChnToEng")->isChecked());
        QCOMPARE(Find<QLabel>(m_form.get(), "labFromLang")->text(), "Arabic");
    }

    // Enter on a focused button of the options dialog presses that button.
    void enterOnOptionsButtons() {
        Start();
        QPointer<TfrmOptions> shown;
        bool defaultsApplied = false;
        bool closedByEnter = false;
        OnNextModal<TfrmOptions>([&](TfrmOptions* modal) {
            shown = modal;
            auto* autoCopy = Find<QCheckBox>(shown, "chkAutoCopy");
            // Ticked first, so that the defaults have something to undo; the box being cleared
            // shows that Enter reached btnDefault.
            autoCopy->setChecked(true);
            auto* defaults = Find<QPushButton>(shown, "btnDefault");
            defaults->setFocus();
            QTest::keyClick(defaults, Qt::Key_Return);
            defaultsApplied = !autoCopy->isChecked();
            auto* ok = Find<QPushButton>(shown, "btnOk");
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Return);
            // Noted while the dialog still exists. If Enter did not close it, the close below
            // does, since otherwise the triggered action would not return and the test would hang.
            closedByEnter = !modal->isVisible();
            if (!closedByEnter)
                modal->close();
        });
        Trigger("miOptions");
        QVERIFY(defaultsApplied);
        QVERIFY(closedByEnter);
        QVERIFY(shown.isNull());
        QCOMPARE(frmOptions, nullptr);
    }

    // A port that is no number fails when the proxy is applied after the close: the error box
    // tells it and the dialog is freed all the same.
    void optionsErrorAfterCloseGoesToErrorBox() {
        Start();
        QPointer<TfrmOptions> shown;
        QStringList box;
        OnNextModal<TfrmOptions>([&](TfrmOptions* modal) {
            shown = modal;
            Find<QRadioButton>(shown, "rbManuallyProxy")->setChecked(true);
            Find<QLineEdit>(shown, "edtAddress")->setText(QStringLiteral("127.0.0.1"));
            // The dialog takes the port as plain text; it is only turned into a number after the
            // close, and "80a" fails there.
            Find<QLineEdit>(shown, "edtPort")->setText(QStringLiteral("80a"));
            // Has to be registered before the close: the error box opens while Trigger is still
            // running, and nothing else would answer it.
            AnswerNextBox(&box);
            shown->close();
        });
        Trigger("miOptions");
        // The recorded box gives its title first and then its text.
        QCOMPARE(box, QStringList({"Zarnovel", "'80a' is not a valid integer value."}));
        QVERIFY(shown.isNull());
        QCOMPARE(frmOptions, nullptr);
        QVERIFY(m_form->isVisible());
    }
};

ZN_APPLICATION_TEST_MAIN(TestHelpMenu)
#include "test_help_menu.moc"
