#include "desktop/TrayIcon.h"
#include "support/UserFolders.h"
#include "support/XvfbDisplay.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

XvfbDisplay* g_server = nullptr;

bool ClickAt(const QPoint& point, int button) {
    return XvfbDisplay::Xdotool({QStringLiteral("mousemove"), QString::number(point.x()),
                                 QString::number(point.y()), QStringLiteral("click"),
                                 QString::number(button)});
}

QStringList ItemNames(const QMenu* menu) {
    QStringList names;
    for (const QAction* item : menu->actions())
        names << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
    return names;
}

} // namespace

// The tray icon in a real tray host (trayer, an XEmbed tray) on an X server of the test's own: its
// menu opens from a click on the icon, as the user opens it, and each item starts its command.
class TestTrayIcon : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TrayIcon> m_tray;

    // A click in the middle of the icon's window, which the tray host has taken in (XEmbed): only
    // the X server knows where it stands now.
    static bool ClickIcon(int button) {
        for (const QWidget* widget : QApplication::allWidgets())
            if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0)
                return XvfbDisplay::Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                                             QString::number(widget->winId()),
                                             QString::number(widget->width() / 2),
                                             QString::number(widget->height() / 2), QStringLiteral("click"),
                                             QString::number(button)});
        return false;
    }

private slots:
    void initTestCase() {
        QVERIFY2(g_server->isRunning(), "Xvfb did not start");
        QVERIFY(g_server->Start({QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"),
                                 QStringLiteral("--align"), QStringLiteral("right"),
                                 QStringLiteral("--width"), QStringLiteral("10")}));
        QTRY_VERIFY_WITH_TIMEOUT(TrayIcon::Available(), 10000);
    }

    void init() {
        m_tray = std::make_unique<TrayIcon>();
        m_tray->Show();
        QTRY_VERIFY_WITH_TIMEOUT(!m_tray->findChild<QSystemTrayIcon*>()->geometry().isEmpty(), 10000);
        QVERIFY(m_tray->IsShown());
    }
    void cleanup() { m_tray.reset(); }

    // The commands, then the window's, then Quit; those that another part adds only when present.
    void menuHoldsTheCommands() {
        QCOMPARE(ItemNames(m_tray->Menu()),
                 (QStringList{"miTranslateSelection", "miTranslateClipboard", "-", "miShowWindow",
                              "miHistory", "miOptions", "-", "miQuit"}));
        QCOMPARE(m_tray->Menu()->actions().first()->text(), QStringLiteral("Translate &selection"));
        const TrayIcon withSpeech({DesktopCommand::SpeakSelection});
        QVERIFY(ItemNames(withSpeech.Menu()).contains(QStringLiteral("miSpeakSelection")));
        QVERIFY(!ItemNames(withSpeech.Menu()).contains(QStringLiteral("miReadScreen")));
    }

    void itemsStartTheirCommands_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("command"); // -1: the signal of its own
        QTest::newRow("Translate selection")
            << "miTranslateSelection" << int(DesktopCommand::TranslateSelection);
        QTest::newRow("Translate clipboard")
            << "miTranslateClipboard" << int(DesktopCommand::TranslateClipboard);
        QTest::newRow("Show Zarnovel") << "miShowWindow" << int(DesktopCommand::ShowWindow);
        QTest::newRow("History") << "miHistory" << -1;
        QTest::newRow("Options") << "miOptions" << -1;
        QTest::newRow("Quit") << "miQuit" << -1;
    }
    // A right click on the icon in the tray opens the menu; a click on an item starts it.
    void itemsStartTheirCommands() {
        QFETCH(QString, item);
        QFETCH(int, command);
        QSignalSpy commands(m_tray.get(), &TrayIcon::commandChosen);
        QSignalSpy history(m_tray.get(), &TrayIcon::historyChosen);
        QSignalSpy options(m_tray.get(), &TrayIcon::optionsChosen);
        QSignalSpy quit(m_tray.get(), &TrayIcon::quitChosen);
        QVERIFY(ClickIcon(3));
        QTRY_VERIFY_WITH_TIMEOUT(m_tray->Menu()->isVisible(), 10000);
        QMenu* menu = m_tray->Menu();
        QAction* action = menu->findChild<QAction*>(item);
        QVERIFY(action);
        QTest::qWait(100);
        QVERIFY(ClickAt(menu->mapToGlobal(menu->actionGeometry(action).center()), 1));
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 10000);
        if (command >= 0) {
            QTRY_COMPARE(commands.size(), 1);
            QCOMPARE(commands.first().first().value<DesktopCommand>(), DesktopCommand(command));
        } else {
            const QSignalSpy& own = item == QLatin1String("miHistory")   ? history
                                    : item == QLatin1String("miOptions") ? options
                                                                         : quit;
            QTRY_COMPARE(own.size(), 1);
            QCOMPARE(commands.size(), 0);
        }
        QCOMPARE(history.size() + options.size() + quit.size() + commands.size(), 1);
    }

    // A left click shows or hides the window.
    void clickIsTold() {
        QSignalSpy clicked(m_tray.get(), &TrayIcon::clicked);
        QVERIFY(ClickIcon(1));
        QTRY_COMPARE_WITH_TIMEOUT(clicked.size(), 1, 10000);
        QVERIFY(!m_tray->Menu()->isVisible());
    }
};

int main(int argc, char** argv) {
    UserFolders folders;
    XvfbDisplay server;
    g_server = &server;
    QApplication app(argc, argv);
    TestTrayIcon test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tray_icon.moc"
