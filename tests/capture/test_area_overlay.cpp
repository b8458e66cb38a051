#include "capture/AreaPicker.h"
#include "support/OwnXServer.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Bands of colour that tell where a cut-out came from.
QImage pattern() {
    QImage picture(400, 100, QImage::Format_RGB32);
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            picture.setPixel(x, y, qRgb(x % 256, y * 2, (x / 100) * 60));
    return picture;
}

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// 2 when this run stands for a screen at 200 %.
int scale() {
    return std::max(1, qEnvironmentVariableIntValue("ZN_OVERLAY_SCALE"));
}

// A point of the screen in device pixels, as xdotool takes it.
QStringList at(int x, int y) {
    return {QString::number(x * scale()), QString::number(y * scale())};
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
           std::abs(qBlue(a) - qBlue(b)) <= 3;
}

} // namespace

// The overlay of the X11 desktop, under Xvfb, driven by xdotool as a user's mouse and keys.
class TestAreaOverlay : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QLabel> m_shown;

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(AreaPicker::Available(), AreaPicker::Method::Overlay);
        m_shown = std::make_unique<QLabel>();
        m_shown->setWindowFlag(Qt::FramelessWindowHint);
        m_shown->setPixmap(QPixmap::fromImage(pattern()));
        m_shown->setGeometry(100, 100, 400, 100);
        m_shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_shown.get()));
        QTest::qWait(200);
    }

    void dragPicksTheArea() {
        AreaPicker picker;
        QSignalSpy picked(&picker, &AreaPicker::picked);
        picker.Pick();
        QTRY_VERIFY(QApplication::topLevelWidgets().size() > 1);
        QTest::qWait(200);
        QVERIFY(xdotool(QStringList{"mousemove"} + at(150, 120) + QStringList{"mousedown", "1"}));
        QVERIFY(xdotool(QStringList{"mousemove"} + at(250, 150)));
        QVERIFY(xdotool(QStringList{"mousemove"} + at(350, 170) + QStringList{"mouseup", "1"}));
        QTRY_COMPARE(picked.count(), 1);
        const QImage area = picked.first().first().value<QImage>().convertToFormat(QImage::Format_RGB32);
        // In the screen's own pixels: sharp at 200 %.
        QCOMPARE(area.size(), QSize(200, 50) * scale());
        // The screen as it was, without the overlay's shade: the pattern from (50, 20) on.
        const QImage expected = pattern().copy(50, 20, 200, 50);
        for (const QPoint point : {QPoint(2, 2), QPoint(197, 47), QPoint(120, 30)})
            QVERIFY2(near(area.pixel(point * scale()), expected.pixel(point)),
                     qPrintable(QStringLiteral("at %1,%2").arg(point.x()).arg(point.y())));
        QTRY_COMPARE(QApplication::topLevelWidgets().size(), 1);
    }

    // The same drag on a screen at 200 %, in a run of its own (the scale is set before the start).
    void atTwiceTheScale() {
        if (scale() != 1)
            QSKIP("this run is the one at 200 %");
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZN_OVERLAY_SCALE"), QStringLiteral("2"));
        run.setProcessEnvironment(environment);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("dragPicksTheArea")});
        QVERIFY(run.waitForFinished(60000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardOutput().constData());
    }

    void escapeCancels() {
        AreaPicker picker;
        QSignalSpy picked(&picker, &AreaPicker::picked);
        QSignalSpy cancelled(&picker, &AreaPicker::cancelled);
        picker.Pick();
        QTRY_VERIFY(QApplication::topLevelWidgets().size() > 1);
        QTest::qWait(200);
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_COMPARE(cancelled.count(), 1);
        QCOMPARE(picked.count(), 0);
        QTRY_COMPARE(QApplication::topLevelWidgets().size(), 1);
    }

    // A click without a drag picks nothing.
    void clickCancels() {
        AreaPicker picker;
        QSignalSpy cancelled(&picker, &AreaPicker::cancelled);
        picker.Pick();
        QTRY_VERIFY(QApplication::topLevelWidgets().size() > 1);
        QTest::qWait(200);
        QVERIFY(xdotool(QStringList{"mousemove"} + at(300, 300) + QStringList{"click", "1"}));
        QTRY_COMPARE(cancelled.count(), 1);
    }
};

int main(int argc, char** argv) {
    const std::unique_ptr<QProcess> xvfb = StartOwnXServer();
    if (scale() > 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale()));
    QApplication app(argc, argv);
    TestAreaOverlay test;
    const int status = QTest::qExec(&test, argc, argv);
    xvfb->terminate();
    xvfb->waitForFinished(5000);
    return status;
}
#include "test_area_overlay.moc"
