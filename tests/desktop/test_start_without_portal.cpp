#include "support/ClosedPort.h"
#include "support/PortalStandIn.h"
#include "support/PrivateBus.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"
#include "support/XvfbDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The program as the user starts it, on an X server of the test's own inside a Wayland session
// (XWayland), whose session bus is the test's own: the desktop portal there owns its name but
// never answers, or answers only late. The window is shown without waiting for it, and the
// portal's shortcuts are bound once it answers.

using Answer = PortalStandIn::Answer;

namespace {
// True once the display shows the window; asked anew each time, as xdotool's own wait looks only
// every half second.
bool Shown() {
    return XvfbDisplay::Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--name"), QStringLiteral("^Zarnovel$")});
}
} // namespace

class TestStartWithoutPortal : public QObject {
    Q_OBJECT
private slots:
    void windowShownAtOnce_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("never answers") << Answer::Silent;
        QTest::newRow("answers late") << Answer::Late;
    }

    void windowShownAtOnce() {
        QFETCH(Answer, answer);
        UserFolders folders;
        XvfbDisplay display;
        QVERIFY(display.isRunning());
        PrivateBus bus;
        QVERIFY2(bus.startError().isEmpty(), qPrintable(bus.startError()));
        PortalStandIn portal(bus.address(), answer);
        QVERIFY2(portal.startError().isEmpty(), qPrintable(portal.startError()));
        // A portable copy whose settings send every service to a closed port on loopback.
        QTemporaryDir folder;
        ClosedPort closed;
        QVERIFY(CopyPrograms(QStringLiteral(ZN_PROGRAM), folder.path(),
                             {"zarnovel", "zarnovel-cli", "zarnovel-window", "English.ini", "Arabic.ini"}));
        QVERIFY(WriteFile(
            folder.filePath(QStringLiteral("Zarnovel.ini")),
            QStringLiteral(
                "[Service]\nWebAddress=http://translate.google.com\n[Connection]\n"
                "NoProxy=0\nAddress=127.0.0.1\nPort=%1\n[Dictionary]\nServers=dict://127.0.0.1:%1\n")
                .arg(closed.port())
                .toUtf8()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProgram(folder.filePath(QStringLiteral("zarnovel")));

        QElapsedTimer started;
        started.start();
        program.start();
        QVERIFY(program.waitForStarted());
        const bool shown = QTest::qWaitFor(Shown, 10000);
        const qint64 elapsed = started.elapsed();
        QVERIFY2(shown, "the window was not shown within 10 s");
        qInfo("window shown %lld ms after the start", elapsed);
        QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("shown after %1 ms").arg(elapsed)));
        if (answer == Answer::Late) {
            QTRY_VERIFY_WITH_TIMEOUT(!portal.bound().isEmpty(), PortalStandIn::LateMs + 5000);
            QCOMPARE(portal.bound().value(0).id, QStringLiteral("translate-selection"));
            QCOMPARE(portal.bound().value(0).preferredTrigger, QStringLiteral("CTRL+ALT+e"));
        }
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(TestStartWithoutPortal)
#include "test_start_without_portal.moc"
