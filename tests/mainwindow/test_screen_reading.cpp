#include "MainWindowFixture.h"
#include "mainwindow/DesktopRouter.h"
#include "mainwindow/PictureCommand.h"
#include "mainwindow/RichTextPane.h"
#include "popup/PopupWindow.h"
#include "settings/IniAccess.h"
#include "support/RenderedText.h"
#include "support/StandInService.h"
#include "support/XvfbDisplay.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QString ArabicLine = QStringLiteral("يرجى إبقاء هذا الباب مغلقا في كل الأوقات");

bool OverlayShown() {
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("ScreenOverlay") && widget->isVisible())
            return true;
    return false;
}

} // namespace

// "Read text from screen" on a real X server (Xvfb), the area dragged with xdotool as a user's
// mouse would: the window steps aside, the text of the area goes into the source pane, the window
// comes back.
class TestScreenReading : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    StandInService m_service;
    std::unique_ptr<TfrmMain> m_form;
    std::unique_ptr<QLabel> m_sign;

    // As a user's mouse drags over the frozen screen.
    static void Drag(const QRect& around) {
        QVERIFY(XvfbDisplay::Xdotool(
            {"mousemove", QString::number(around.left()), QString::number(around.top()), "mousedown", "1"}));
        QVERIFY(XvfbDisplay::Xdotool(
            {"mousemove", QString::number(around.center().x()), QString::number(around.center().y())}));
        QVERIFY(XvfbDisplay::Xdotool({"mousemove", QString::number(around.right()),
                                      QString::number(around.bottom()), "mouseup", "1"}));
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The translation at once of the last case goes to the stand-in, as a proxy.
        QVERIFY(WriteFile(m_dir.filePath(QStringLiteral("Zarnovel.ini")),
                          QStringLiteral("[Recognition]\nTranslateAtOnce=0\n[Service]\nWebAddress=http://"
                                         "translate.google.com\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\n"
                                         "Port=%1\n")
                              .arg(m_service.port())
                              .toUtf8()));
        m_sign = std::make_unique<QLabel>();
        m_sign->setWindowFlag(Qt::FramelessWindowHint);
        const QImage sign = RenderText({ArabicLine, QStringLiteral("Noto Naskh Arabic"), 22, false});
        m_sign->setPixmap(QPixmap::fromImage(sign));
        m_sign->setGeometry(QRect(QPoint(300, 500), sign.size()));
        m_sign->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_sign.get()));
        m_form = ShowMainWindow(m_dir.filePath(QStringLiteral("Zarnovel.ini")));
        m_form->move(0, 0);
    }
    void cleanupTestCase() {
        m_form.reset();
        m_sign.reset();
    }

    void pickedAreaIsRead() {
        auto* source = Find<RichTextPane>(m_form.get(), "E1");
        source->SetBodyText(QStringLiteral("my draft"));
        auto* pictures = m_form->findChild<PictureCommand*>();
        QSignalSpy finished(pictures, &PictureCommand::finished);
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnReadScreen"), Qt::LeftButton);
        QTRY_VERIFY(!m_form->isVisible());
        // The overlay is up once the screen is frozen.
        QTRY_VERIFY_WITH_TIMEOUT(OverlayShown(), 5000);
        QTest::qWait(300);
        Drag(m_sign->geometry().adjusted(-6, -6, 6, 6));
        QVERIFY(finished.wait(20000));
        QTRY_VERIFY(m_form->isVisible());
        QCOMPARE(source->GetBodyText(), ArabicLine);
        // One edit: the draft comes back.
        source->undo();
        QCOMPARE(source->GetBodyText(), QStringLiteral("my draft"));
    }

    void escapeChangesNothing() {
        auto* source = Find<RichTextPane>(m_form.get(), "E1");
        source->SetBodyText(QStringLiteral("kept"));
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnReadScreen"), Qt::LeftButton);
        QTRY_VERIFY(!m_form->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(OverlayShown(), 5000);
        QTest::qWait(200);
        QVERIFY(XvfbDisplay::Xdotool({"key", "Escape"}));
        QTRY_VERIFY(m_form->isVisible());
        QCOMPARE(source->GetBodyText(), QStringLiteral("kept"));
    }

    // The desktop's command (the tray, a global shortcut, zarnovel --read-screen) with the window
    // hidden in the tray: the area is picked over the screen, then the window comes up with its text,
    // translated at once as the Pictures page says, in the direction of its letters.
    void desktopCommandReadsIntoTheHiddenWindow() {
        const QString ini = m_dir.filePath(QStringLiteral("Zarnovel.ini"));
        IniPutString(ini, QStringLiteral("Recognition"), QStringLiteral("TranslateAtOnce"),
                     QStringLiteral("1"));
        Find<QRadioButton>(m_form.get(), "rbEngToChn")->click();
        auto* source = Find<RichTextPane>(m_form.get(), "E1");
        source->SetBodyText(QStringLiteral("my draft"));
        m_service.enqueueTranslation(QStringLiteral("كتاب"));
        PopupWindow popup(m_form->Session());
        DesktopRouter router(*m_form, popup, nullptr);
        m_form->hide();
        QSignalSpy finished(m_form->findChild<PictureCommand*>(), &PictureCommand::finished);
        router.Perform(DesktopCommand::ReadScreen);
        QTRY_VERIFY_WITH_TIMEOUT(OverlayShown(), 5000);
        QVERIFY(!m_form->isVisible());
        QTest::qWait(300);
        Drag(m_sign->geometry().adjusted(-6, -6, 6, 6));
        QVERIFY(finished.wait(20000));
        QTRY_VERIFY(m_form->isVisible());
        QCOMPARE(source->GetBodyText(), ArabicLine);
        QVERIFY(Find<QRadioButton>(m_form.get(), "rbChnToEng")->isChecked());
        QTRY_COMPARE(Find<RichTextPane>(m_form.get(), "e2")->GetBodyText(), QStringLiteral("كتاب"));
        source->undo();
        QCOMPARE(source->GetBodyText(), QStringLiteral("my draft"));
        IniPutString(ini, QStringLiteral("Recognition"), QStringLiteral("TranslateAtOnce"),
                     QStringLiteral("0"));
    }
};

int main(int argc, char** argv) {
    const XvfbDisplay display;
    if (!display.isRunning())
        qFatal("%s", qPrintable(display.startError()));
    UserFolders folders;
    Application app(argc, argv);
    TestScreenReading test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_screen_reading.moc"
