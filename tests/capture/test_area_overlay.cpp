#include "capture/AreaPicker.h"
#include "support/XvfbDisplay.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Bands of colour that tell where a cut-out came from, and from which monitor.
QImage pattern(int monitor) {
    QImage picture(400, 100, QImage::Format_RGB32);
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            picture.setPixel(x, y, qRgb(x % 256, y * 2, (x / 100) * 60 + monitor * 60));
    return picture;
}

// 2 when this run stands for a screen at 200 %.
int scale() {
    return std::max(1, qEnvironmentVariableIntValue("ZN_OVERLAY_SCALE"));
}

// How many monitors this run's desktop has, side by side.
int monitors() {
    return std::max(1, qEnvironmentVariableIntValue("ZN_OVERLAY_MONITORS"));
}

// A point of `screen` in device pixels, as xdotool takes it (a screen's origin is the same in both).
QStringList at(const QScreen* screen, int x, int y) {
    const QPoint origin = screen->geometry().topLeft();
    return {QString::number(origin.x() + x * scale()), QString::number(origin.y() + y * scale())};
}

QList<QWidget*> overlays() {
    QList<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("ScreenOverlay") && widget->isVisible())
            shown.append(widget);
    return shown;
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
           std::abs(qBlue(a) - qBlue(b)) <= 3;
}

// Whether the monitor shows its pattern as it is: an overlay just closed may still shade it until
// the X server has the window below drawn again.
bool showsItsPattern(QScreen* screen, int monitor) {
    const QPoint inside(52, 22);
    const QImage shown = screen->grabWindow(0).toImage();
    return near(shown.pixel((QPoint(100, 100) + inside) * scale()), pattern(monitor).pixel(inside));
}

} // namespace

// The overlay of the X11 desktop, under Xvfb, driven by xdotool as a user's mouse and keys.
class TestAreaOverlay : public QObject {
    Q_OBJECT

private:
    std::vector<std::unique_ptr<QLabel>> m_shown;

private slots:
    // Each monitor shows its own pattern 100 pixels in from its corner.
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(AreaPicker::Available(), AreaPicker::Method::Overlay);
        QCOMPARE(QGuiApplication::screens().size(), monitors());
        for (QScreen* screen : QGuiApplication::screens()) {
            auto shown = std::make_unique<QLabel>();
            shown->setWindowFlag(Qt::FramelessWindowHint);
            shown->setPixmap(QPixmap::fromImage(pattern(int(m_shown.size()))));
            shown->setGeometry(QRect(screen->geometry().topLeft() + QPoint(100, 100), QSize(400, 100)));
            shown->show();
            QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
            m_shown.push_back(std::move(shown));
        }
        QTest::qWait(200);
    }

    void dragPicksTheArea_data() {
        QTest::addColumn<int>("monitor");
        for (int monitor = 0; monitor < monitors(); ++monitor)
            QTest::addRow("monitor %d", monitor + 1) << monitor;
    }

    void dragPicksTheArea() {
        QFETCH(int, monitor);
        QScreen* screen = QGuiApplication::screens().at(monitor);
        QTRY_VERIFY(showsItsPattern(screen, monitor));
        AreaPicker picker;
        QSignalSpy picked(&picker, &AreaPicker::picked);
        picker.Pick();
        // One overlay over the whole of each monitor.
        QTRY_COMPARE(overlays().size(), monitors());
        for (QScreen* each : QGuiApplication::screens())
            QVERIFY2(std::ranges::any_of(overlays(),
                                         [each](QWidget* overlay) {
                                             return overlay->geometry() == each->geometry() &&
                                                    overlay->screen() == each;
                                         }),
                     qPrintable(each->name()));
        QTest::qWait(200);
        QVERIFY(XvfbDisplay::Xdotool(QStringList{"mousemove"} + at(screen, 150, 120) +
                                     QStringList{"mousedown", "1"}));
        QVERIFY(XvfbDisplay::Xdotool(QStringList{"mousemove"} + at(screen, 250, 150)));
        QVERIFY(XvfbDisplay::Xdotool(QStringList{"mousemove"} + at(screen, 350, 170) +
                                     QStringList{"mouseup", "1"}));
        QTRY_COMPARE(picked.count(), 1);
        const QImage area = picked.first().first().value<QImage>().convertToFormat(QImage::Format_RGB32);
        // In the screen's own pixels: sharp at 200 %.
        QCOMPARE(area.size(), QSize(200, 50) * scale());
        // The monitor as it was, without the overlay's shade: its pattern from (50, 20) on.
        const QImage expected = pattern(monitor).copy(50, 20, 200, 50);
        for (const QPoint point : {QPoint(2, 2), QPoint(197, 47), QPoint(120, 30)})
            QVERIFY2(near(area.pixel(point * scale()), expected.pixel(point)),
                     qPrintable(QStringLiteral("at %1,%2: %3 for %4")
                                    .arg(point.x())
                                    .arg(point.y())
                                    .arg(area.pixel(point * scale()), 6, 16, QLatin1Char('0'))
                                    .arg(expected.pixel(point), 6, 16, QLatin1Char('0'))));
        QTRY_COMPARE(overlays().size(), 0);
    }

    // The same drags on other desktops, each in a run of its own (the X server and the scale are
    // set before the start).
    void otherDesktops_data() {
        QTest::addColumn<int>("runScale");
        QTest::addColumn<int>("runMonitors");
        QTest::newRow("200 %") << 2 << 1;
        QTest::newRow("two monitors") << 1 << 2;
        QTest::newRow("two monitors at 200 %") << 2 << 2;
    }

    void otherDesktops() {
        if (scale() != 1 || monitors() != 1)
            QSKIP("this run is one of the other desktops");
        QFETCH(int, runScale);
        QFETCH(int, runMonitors);
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZN_OVERLAY_SCALE"), QString::number(runScale));
        environment.insert(QStringLiteral("ZN_OVERLAY_MONITORS"), QString::number(runMonitors));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("dragPicksTheArea")});
        QVERIFY(run.waitForFinished(60000));
        QVERIFY2(run.exitCode() == 0, run.readAll().constData());
    }

    void escapeCancels() {
        AreaPicker picker;
        QSignalSpy picked(&picker, &AreaPicker::picked);
        QSignalSpy cancelled(&picker, &AreaPicker::cancelled);
        picker.Pick();
        QTRY_COMPARE(overlays().size(), monitors());
        QTest::qWait(200);
        QVERIFY(XvfbDisplay::Xdotool({"key", "Escape"}));
        QTRY_COMPARE(cancelled.count(), 1);
        QCOMPARE(picked.count(), 0);
        QTRY_COMPARE(overlays().size(), 0);
    }

    // A click without a drag picks nothing.
    void clickCancels() {
        AreaPicker picker;
        QSignalSpy cancelled(&picker, &AreaPicker::cancelled);
        picker.Pick();
        QTRY_COMPARE(overlays().size(), monitors());
        QTest::qWait(200);
        QVERIFY(XvfbDisplay::Xdotool(QStringList{"mousemove"} +
                                     at(QGuiApplication::primaryScreen(), 300, 300) +
                                     QStringList{"click", "1"}));
        QTRY_COMPARE(cancelled.count(), 1);
    }
};

int main(int argc, char** argv) {
    const XvfbDisplay display({.monitors = monitors(), .scale = scale()});
    if (!display.isRunning())
        qFatal("%s", qPrintable(display.startError()));
    QApplication app(argc, argv);
    TestAreaOverlay test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_area_overlay.moc"
