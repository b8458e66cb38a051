#include "support/TestFiles.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The same name as the interface in Q_CLASSINFO below; the child finds the window by service, path
// and interface, so the three must change together.
const QString Service = QStringLiteral("example.zarnovel.Zarnovel");
const QString Path = QStringLiteral("/example/zarnovel/Zarnovel");
} // namespace

// A running window as the bus shows it: each call is recorded with the libraries the calling
// process has mapped while it waits for the answer; a refusal is answered as the window does.
class StandInWindow : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "example.zarnovel.Zarnovel")
public:
    QStringList calls;
    // The caller's /proc maps as text, replaced at each call; empty if no call came or the file
    // could not be read.
    QByteArray callerMaps;
    // Left empty, the call succeeds; otherwise this text goes back as the error's message.
    QString refusal;

public slots:
    // The slots' names are the method names on the bus, as ExportAllSlots publishes them. Record
    // is no slot and so cannot be called from there.
    void Show() { Record(QStringLiteral("Show")); }
    void TranslateSelection() { Record(QStringLiteral("TranslateSelection")); }
    void ReadScreen() { Record(QStringLiteral("ReadScreen")); }

private:
    void Record(const QString& method) {
        calls << method;
        // message() and connection() are valid only while a call from the bus is being handled, so
        // Record works only from the slots. The sender's unique bus name is turned into a process
        // id by asking the bus.
        const uint pid = connection().interface()->servicePid(message().service()).value();
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        // Read before the reply goes out: until then the caller is waiting, while afterwards it
        // may exit and its /proc entry with it.
        if (maps.open(QIODevice::ReadOnly))
            callerMaps = maps.readAll();
        // Sending an error takes the place of the empty reply Qt would otherwise send when the
        // slot returns.
        if (!refusal.isEmpty())
            sendErrorReply(QDBusError::InvalidArgs, refusal);
    }
};

// `zarnovel` started again while a window runs asks that window over the session bus before it
// loads anything of Qt, and starts the window program beside it only when none answers.
class TestSecondStartBus : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir.emplace();
        QVERIFY(CopyPrograms(QStringLiteral(ZN_PROGRAM), m_dir->path(), {"zarnovel"}));
        // The window program beside it says that it ran, and with which arguments.
        const QString window = m_dir->filePath(QStringLiteral("zarnovel-window"));
        // $0 is the script's own path, so the proof is written beside it as zarnovel-window.ran,
        // holding "window " and the arguments.
        QVERIFY(WriteFile(window, "#!/bin/sh\necho \"window $*\" > \"$0.ran\"\n"));
        QVERIFY(QFile::setPermissions(window, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void cleanup() {
        // This connection is shared by the whole test process, so the name would outlive the test
        // that registered it, and the tests that expect no window would find one.
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(Path);
        bus.unregisterService(Service);
        m_dir.reset();
    }

    void aRunningWindowIsAskedWithoutQt_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("shown again") << QStringList{} << QString() << "Show" << QByteArray();
        QTest::newRow("the selection translated")
            << QStringList{"--selection"} << QString() << "TranslateSelection" << QByteArray();
        QTest::newRow("the screen read")
            << QStringList{"--read-screen"} << QString() << "ReadScreen" << QByteArray();
        // The refusal reaches standard error after the program's name, yet the status remains 0
        // and the window program is not started.
        QTest::newRow("a refusal is told")
            << QStringList{"--selection"} << "There is no text to translate."
            << "TranslateSelection" << QByteArray("zarnovel: There is no text to translate.\n");
    }
    void aRunningWindowIsAskedWithoutQt() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, refusal);
        QFETCH(QString, method);
        QFETCH(QByteArray, error);
        StandInWindow window;
        window.refusal = refusal;
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "no session bus: run under dbus-run-session");
        // Name and object are both in place before the child starts, as it looks for the window at
        // once.
        QVERIFY(bus.registerService(Service));
        QVERIFY(bus.registerObject(Path, &window, QDBusConnection::ExportAllSlots));
        QProcess process;
        Start(process, arguments);
        // Runs the event loop while waiting. A plain waitForFinished would block it, the slot
        // would never be called, and the child would wait in vain for its answer.
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 10000);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardError(), error);
        QCOMPARE(window.calls, QStringList{method});
        // Also proves that the maps were read: empty ones would pass the checks below for
        // libraries that must be absent.
        QVERIFY2(window.callerMaps.contains("libdbus-1"), window.callerMaps.constData());
        QVERIFY2(!window.callerMaps.contains("libQt6"), window.callerMaps.constData());
        // A sanitizer's runtime, in such a build, brings the C++ library along of its own.
        if (!window.callerMaps.contains("libasan"))
            QVERIFY2(!window.callerMaps.contains("libstdc++"), window.callerMaps.constData());
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("zarnovel-window.ran"))));
    }

    // No window on the bus, or no bus at all: the window program starts, with the arguments.
    void withoutAWindowTheWindowStarts_data() {
        QTest::addColumn<bool>("withBus");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no window on the bus") << true << QStringList{};
        QTest::newRow("no window, --selection") << true << QStringList{"--selection"};
        QTest::newRow("no window, --read-screen") << true << QStringList{"--read-screen"};
        QTest::newRow("no session bus") << false << QStringList{"--selection"};
    }
    void withoutAWindowTheWindowStarts() {
        QFETCH(bool, withBus);
        QFETCH(QStringList, arguments);
        // Makes sure that a bus is there, so that the rows with a bus test a missing window and
        // not a missing bus.
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QProcess process;
        Start(process, arguments, withBus);
        // A blocking wait is enough here, since nothing in this process has to answer the child.
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardError(), QByteArray());
        // Without arguments the script writes "window " with its trailing space, which the joined
        // empty list gives as well.
        QCOMPARE(ReadFile(m_dir->filePath(QStringLiteral("zarnovel-window.ran"))),
                 ("window " + arguments.join(QLatin1Char(' ')) + "\n").toUtf8());
    }

private:
    void Start(QProcess& process, const QStringList& arguments, bool withBus = true) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!withBus) {
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
            // Removing the address is not enough: libdbus then tries a socket named "bus" in
            // XDG_RUNTIME_DIR. The test's folder has none, so no bus is found.
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->path());
        }
        process.setProcessEnvironment(environment);
        process.start(m_dir->filePath(QStringLiteral("zarnovel")), arguments);
        // A failure here returns from Start alone; the calling test goes on and fails at its own
        // checks.
        QVERIFY(process.waitForStarted(10000));
    }

    // Filled anew by init and emptied by cleanup, so a zarnovel-window.ran from one row cannot
    // count for the next.
    std::optional<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestSecondStartBus)
#include "test_second_start_bus.moc"
