#include "MainWindowFixture.h"
#include "mainwindow/DesktopRouter.h"
#include "popup/PopupWindow.h"
#include "support/StandInService.h"
#include "support/XvfbDisplay.h"
#include "translation/ServiceRequest.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>

#include <unistd.h>

namespace {

// Counts what the window paints.
class PaintCount : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

// Under a real Wayland compositor (weston, its X11 back end on an X server of the test's own, the
// kiosk shell, which gives the newest window the keyboard focus): the window starts and paints,
// and the clipboard that another program (wl-copy) has just set is read, in a loop, each time the
// new text, never the one offered the time before.
class TestWaylandClipboard : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<TfrmMain> m_form;

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
        const QString ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
        QVERIFY(
            WriteFile(ini, QStringLiteral("[Service]\nWebAddress=http://translate.google.com\n[Connection]\n"
                                          "NoProxy=0\nAddress=127.0.0.1\nPort=%1\n")
                               .arg(m_service->port())
                               .toUtf8()));
        m_form = ShowMainWindow(ini);
    }
    void cleanupTestCase() {
        m_form.reset();
        m_service.reset();
    }

    void windowStartsAndPaints() {
        PaintCount paints;
        m_form->installEventFilter(&paints);
        m_form->update();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get(), 10000));
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, 10000);
        m_form->removeEventFilter(&paints);
    }

    void clipboardGivesTheNewTextEachTime() {
        PopupWindow popup(m_form->Session());
        DesktopRouter router(*m_form, popup, nullptr);
        router.ApplyOptions();
        const auto* shown = popup.findChild<QTextEdit*>(QStringLiteral("edTranslation"));
        for (int i = 0; i < 20; ++i) {
            const QString text = QStringLiteral("copied text %1").arg(i);
            QCOMPARE(XvfbDisplay::Run({QStringLiteral("wl-copy"), text}), 0);
            m_service->enqueueTranslation(QStringLiteral("translation %1").arg(i));
            router.Perform(DesktopCommand::TranslateClipboard);
            QTRY_COMPARE_WITH_TIMEOUT(m_service->requests().size(), i + 1, 10000);
            QVERIFY2(m_service->requests().at(i).contains("&text=" + FormEncode(text) + "&"),
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(
                         QString::fromUtf8(m_service->requests().at(i)))));
            QTRY_COMPARE_WITH_TIMEOUT(shown->toPlainText(), QStringLiteral("translation %1").arg(i), 10000);
            popup.close();
        }
    }
};

// The compositor runs on an X server of the test's own with a runtime folder of its own; the
// application object connects to it.
int main(int argc, char** argv) {
    UserFolders folders;
    XvfbDisplay server;
    QTemporaryDir runtime;
    if (!server.isRunning())
        qFatal("%s", qPrintable(server.startError()));
    if (!runtime.isValid())
        qFatal("no runtime folder for weston");
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray socket = "zarnovel-test-" + QByteArray::number(::getpid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    if (!server.Start({QStringLiteral("weston"), QStringLiteral("--backend=x11-backend.so"),
                       QStringLiteral("--use-pixman"), QStringLiteral("--shell=kiosk-shell.so"),
                       QStringLiteral("--socket=") + QString::fromLatin1(socket),
                       QStringLiteral("--idle-time=0"), QStringLiteral("--width=1024"),
                       QStringLiteral("--height=768")}))
        qFatal("weston did not start");
    QDeadlineTimer deadline(15000);
    while (!QFileInfo::exists(runtime.filePath(QString::fromLatin1(socket))) && !deadline.hasExpired())
        QThread::msleep(50);
    if (deadline.hasExpired())
        qFatal("weston did not open its socket");
    qputenv("WAYLAND_DISPLAY", socket);
    qputenv("QT_QPA_PLATFORM", "wayland");
    // Shared-memory buffers, as weston draws with pixman here: no EGL driver is loaded (and unloaded
    // at the end with its caches).
    qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
    Application app(argc, argv);
    TestWaylandClipboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_wayland_clipboard.moc"
