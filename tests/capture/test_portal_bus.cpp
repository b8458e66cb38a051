/*
 * Tests PortalScreenshot over a real session bus, with a small portal answering from another
 * thread. PortalThread opens its own bus connection, registers a ScreenshotStandIn there and
 * serves calls until quit; the adaptor returns a request path at once and signals the prepared
 * PortalAnswer on it later. A test waits for ready before it calls Take, then watches the taken
 * and cancelled signals, and stops the thread before it reads wasInteractive.
 */
#include "capture/PortalScreenshot.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <atomic>

namespace {

// What the stand-in portal answers: 0 with the file's uri, or another response (1: the user
// cancelled, 2: the portal refused) with nothing.
struct PortalAnswer {
    uint response = 0;
    QString file;
};

// org.freedesktop.portal.Desktop's Screenshot, as GNOME and KDE answer it: the request's path from
// the caller's name and token, then the Response signal on that path.
class ScreenshotStandIn : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    ScreenshotStandIn(QObject* parent, PortalAnswer answer, QString connection)
        : QDBusAbstractAdaptor(parent), m_answer(std::move(answer)), m_connection(std::move(connection)) {}
    std::atomic<bool> interactive = false;

public slots:
    // Qt fills the trailing QDBusMessage with the call itself and leaves it out of the D-Bus
    // signature; it is needed here for the caller's bus name.
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options, const QDBusMessage& message) {
        interactive = options.value(QStringLiteral("interactive")).toBool();
        // A unique name such as :1.42 loses its colon and has its dot replaced, giving 1_42 in the
        // path. The caller can work out the same path and listen there before the answer comes.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        // The delay lets the method return with the path first; the response follows as a separate
        // signal from the thread's event loop.
        QTimer::singleShot(50, this, [this, path] {
            QDBusMessage response = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            QVariantMap results;
            if (m_answer.response == 0)
                results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(m_answer.file).toString());
            response << m_answer.response << results;
            // This looks up the open connection by its name, so the signal comes from the
            // connection that owns the portal's service name.
            QDBusConnection(m_connection).send(response);
        });
        return QDBusObjectPath(path);
    }

private:
    PortalAnswer m_answer;
    QString m_connection;
};

// The stand-in on a connection and a thread of its own, as the real portal is another process:
// the caller's blocking call waits on the bus, not on this thread.
class PortalThread : public QThread {
public:
    explicit PortalThread(PortalAnswer answer) : m_answer(std::move(answer)) {}
    std::atomic<bool> ready = false;
    std::atomic<bool> wasInteractive = false;

protected:
    // The connection, the root object and the adaptor are created here and not in the constructor,
    // so that they belong to the new thread and its event loop runs the adaptor's timer.
    void run() override {
        const QString name = QStringLiteral("portal-stand-in");
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QObject root;
        auto* screenshot = new ScreenshotStandIn(&root, m_answer, name);
        bus.registerObject(QString::fromLatin1(PortalScreenshot::Path), &root);
        // The name is claimed after the object is registered, so a caller that sees the service
        // also finds its object. If the bus refuses the name, ready stays false and the waiting
        // test fails.
        ready = bus.registerService(QString::fromLatin1(PortalScreenshot::Service));
        exec();
        // Copied before run returns, since the adaptor is destroyed with root.
        wasInteractive = screenshot->interactive.load();
        bus.unregisterService(QString::fromLatin1(PortalScreenshot::Service));
        bus.unregisterObject(QString::fromLatin1(PortalScreenshot::Path));
        QDBusConnection::disconnectFromBus(name);
    }

private:
    PortalAnswer m_answer;
};

} // namespace

// The portal path against a stand-in org.freedesktop.portal.Desktop on this test's own session bus.
class TestPortalBus : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // Qt Test runs the slots in the order of their declaration, so this one comes before any
    // PortalThread has claimed the name.
    void noPortalOnTheBus() { QVERIFY(!PortalScreenshot::Available()); }

    void answersWithAFile() {
        QImage screen(320, 90, QImage::Format_RGB32);
        screen.fill(QColor(10, 200, 30));
        const QString file = m_dir.filePath(QStringLiteral("Screenshot.png"));
        QVERIFY(screen.save(file));
        PortalThread portal({0, file});
        portal.start();
        QTRY_VERIFY(portal.ready);
        QVERIFY(PortalScreenshot::Available());
        PortalScreenshot screenshot;
        QSignalSpy taken(&screenshot, &PortalScreenshot::taken);
        screenshot.Take();
        QTRY_COMPARE(taken.count(), 1);
        const QImage picture = taken.first().first().value<QImage>();
        QCOMPARE(picture.size(), screen.size());
        QCOMPARE(QColor(picture.pixel(5, 5)), QColor(10, 200, 30));
        // run sets wasInteractive only after its event loop has ended, so the check below needs
        // both quit and wait. A QThread must also not be destroyed while it runs.
        portal.quit();
        portal.wait();
        QVERIFY(portal.wasInteractive);
    }

    void cancelOrRefusalChangesNothing_data() {
        QTest::addColumn<uint>("response");
        QTest::newRow("the user cancelled") << 1u;
        QTest::newRow("the portal refused") << 2u;
    }
    void cancelOrRefusalChangesNothing() {
        QFETCH(uint, response);
        PortalThread portal({response, {}});
        portal.start();
        QTRY_VERIFY(portal.ready);
        PortalScreenshot screenshot;
        QSignalSpy taken(&screenshot, &PortalScreenshot::taken);
        QSignalSpy cancelled(&screenshot, &PortalScreenshot::cancelled);
        screenshot.Take();
        QTRY_COMPARE(cancelled.count(), 1);
        QCOMPARE(taken.count(), 0);
        portal.quit();
        portal.wait();
    }
};

QTEST_GUILESS_MAIN(TestPortalBus)
#include "test_portal_bus.moc"
