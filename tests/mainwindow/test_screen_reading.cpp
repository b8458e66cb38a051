#include "MainWindowFixture.h"
#include "mainwindow/PictureCommand.h"
#include "mainwindow/RichTextPane.h"
#include "support/OwnXServer.h"
#include "support/RenderedText.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QString ArabicLine = QStringLiteral("يرجى إبقاء هذا الباب مغلقا في كل الأوقات");

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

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
    std::unique_ptr<TfrmMain> m_form;
    std::unique_ptr<QLabel> m_sign;

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(
            WriteFile(m_dir.filePath(QStringLiteral("Zarnovel.ini")), "[Recognition]\nTranslateAtOnce=0\n"));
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
        const QRect around = m_sign->geometry().adjusted(-6, -6, 6, 6);
        QVERIFY(xdotool(
            {"mousemove", QString::number(around.left()), QString::number(around.top()), "mousedown", "1"}));
        QVERIFY(xdotool(
            {"mousemove", QString::number(around.center().x()), QString::number(around.center().y())}));
        QVERIFY(xdotool({"mousemove", QString::number(around.right()), QString::number(around.bottom()),
                         "mouseup", "1"}));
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
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY(m_form->isVisible());
        QCOMPARE(source->GetBodyText(), QStringLiteral("kept"));
    }
};

int main(int argc, char** argv) {
    const std::unique_ptr<QProcess> xvfb = StartOwnXServer();
    int status = 0;
    {
        UserFolders folders;
        Application app(argc, argv);
        TestScreenReading test;
        status = QTest::qExec(&test, argc, argv);
    }
    xvfb->terminate();
    xvfb->waitForFinished(5000);
    return status;
}
#include "test_screen_reading.moc"
