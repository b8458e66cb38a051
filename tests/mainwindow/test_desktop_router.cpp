#include "MainWindowFixture.h"
#include "desktop/Autostart.h"
#include "desktop/TrayIcon.h"
#include "mainwindow/DesktopRouter.h"
#include "mainwindow/HistoryWindow.h"
#include "popup/PopupWindow.h"
#include "support/StandInService.h"

#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextEdit>

// What the tray's menu and the desktop's options do to the program, through the router that main()
// wires: the tray itself is tested against a real tray host in tests/desktop.
class TestDesktopRouter : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<TfrmMain> m_form;
    std::unique_ptr<PopupWindow> m_popup;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<DesktopRouter> m_router;

    // The second argument is the text of the [Desktop] section: one option line, or nothing, which
    // leaves the option missing. Without a tray m_tray stays null and the router is given a null
    // pointer.
    void Start(bool tray, const QString& desktop = QString()) {
        QVERIFY(WriteFile(m_dir->filePath(QStringLiteral("Zarnovel.ini")),
                          QStringLiteral("[Service]\nWebAddress=http://translate.google.com\n[Connection]\n"
                                         "NoProxy=0\nAddress=127.0.0.1\nPort=%1\n[Desktop]\n%2\n")
                              .arg(m_service->port())
                              .arg(desktop)
                              .toUtf8()));
        m_form = ShowMainWindow(m_dir->filePath(QStringLiteral("Zarnovel.ini")));
        // The popup is built on the main window's session, so m_form has to outlive it.
        m_popup = std::make_unique<PopupWindow>(m_form->Session());
        if (tray)
            m_tray = std::make_unique<TrayIcon>();
        m_router = std::make_unique<DesktopRouter>(*m_form, *m_popup, m_tray.get());
        m_router->ApplyOptions();
    }

    // Needs Start(true), since there is no menu without a tray icon.
    void Choose(const char* item) { Find<QAction>(m_tray->Menu(), item)->trigger(); }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
        // The entry's path does not depend on m_dir, so one left by an earlier test would still be
        // there.
        QFile::remove(Autostart::EntryPath());
    }
    void cleanup() {
        m_router.reset();
        m_tray.reset();
        m_popup.reset();
        m_form.reset();
        m_service.reset();
        // This flag belongs to the application, and KeepInTray=1 with a tray turns it off; put
        // back to Qt's default, it does not reach the next test.
        qApp->setQuitOnLastWindowClosed(true);
    }

    // A click on the icon hides the window and shows it again; Show Zarnovel shows it.
    void trayShowsAndHidesTheWindow() {
        Start(true);
        QVERIFY(m_form->isVisible());
        emit m_tray->clicked();
        QVERIFY(!m_form->isVisible());
        emit m_tray->clicked();
        QVERIFY(m_form->isVisible());
        m_form->hide();
        Choose("miShowWindow");
        QVERIFY(m_form->isVisible());
    }

    void trayTranslatesTheClipboardInThePopup() {
        Start(true);
        m_service->enqueueTranslation(QStringLiteral("كتاب"));
        QGuiApplication::clipboard()->setText(QStringLiteral("book"));
        Choose("miTranslateClipboard");
        QTRY_COMPARE(Find<QTextEdit>(m_popup.get(), "edTranslation")->toPlainText(), QStringLiteral("كتاب"));
    }

    void trayOpensTheHistory() {
        Start(true);
        // Hidden first, so the menu item has to bring back the main window as well as open the
        // history.
        m_form->hide();
        Choose("miHistory");
        QVERIFY(m_form->isVisible());
        QTRY_VERIFY(m_form->findChild<HistoryWindow*>() && m_form->findChild<HistoryWindow*>()->isVisible());
    }

    // Keeping running in the tray needs a tray; without one the window's close ends the program.
    void keepRunningInTheTray_data() {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("closeQuits");
        QTest::newRow("off, with a tray") << true << "KeepInTray=0" << true;
        QTest::newRow("missing, with a tray") << true << "" << true;
        QTest::newRow("on, with a tray") << true << "KeepInTray=1" << false;
        QTest::newRow("on, without a tray") << false << "KeepInTray=1" << true;
    }
    void keepRunningInTheTray() {
        QFETCH(bool, tray);
        QFETCH(QString, option);
        QFETCH(bool, closeQuits);
        Start(tray, option);
        QCOMPARE(qApp->quitOnLastWindowClosed(), closeQuits);
    }

    // The entry follows the option where there is a tray; without one it is left as it is.
    void autostartFollowsTheOption_data() {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("before");
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("after");
        QTest::newRow("turned on") << true << false << "StartInTray=1" << true;
        QTest::newRow("turned off") << true << true << "StartInTray=0" << false;
        QTest::newRow("never set") << true << false << "" << false;
        QTest::newRow("no tray keeps it") << false << true << "StartInTray=0" << true;
    }
    void autostartFollowsTheOption() {
        QFETCH(bool, tray);
        QFETCH(bool, before);
        QFETCH(QString, option);
        QFETCH(bool, after);
        // Puts an entry there before the program starts; an empty optional from Apply() is taken
        // as success.
        if (before)
            QCOMPARE(Autostart::Apply(true, QStringLiteral("/usr/bin/zarnovel")), std::nullopt);
        Start(tray, option);
        QCOMPARE(Autostart::IsOn(), after);
        // Without a tray the entry is the one the test itself wrote above, so the argument is
        // looked for only in rows where the router has a tray and turns the entry on.
        if (after && tray)
            QVERIFY(ReadFile(Autostart::EntryPath()).contains(" --tray\n"));
    }
};

ZN_APPLICATION_TEST_MAIN(TestDesktopRouter)

#include "test_desktop_router.moc"
