// The session driven without a widget, as the fronts drive it: the window, the bus, the popup.
#include "history/HistoryStore.h"
#include "session/TranslationSession.h"
#include "settings/Params.h"
#include "support/ClosedPort.h"
#include "support/FileSizeLimit.h"
#include "support/StandInService.h"
#include "support/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Finished {
    QString front;
    QString source;
    TranslationOutcome::Result result;
    QString text;
};

const QString Popup = TranslationSession::PopupFront;
const QString Bus = TranslationSession::BusFront;
const QString Window = TranslationSession::WindowFront;

} // namespace

class TestTranslationSession : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<StandInService> m_service; // one per test: its requests are the test's alone
    ClosedPort m_noDictionary;
    std::unique_ptr<TranslationSession> m_session;
    QList<Finished> m_finished;

    StandInService& Service() { return *m_service; }
    QString SettingsPath() const { return m_dir.filePath(QStringLiteral("Zarnovel.ini")); }

    void WriteSettings(const QByteArray& more = QByteArray()) {
        QFile file(SettingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Service]\nWebAddress=" + Service().url().toEncoded() +
                   "\n[Dictionary]\nServers=dict://127.0.0.1:" + QByteArray::number(m_noDictionary.port()) +
                   "\n" + more);
    }

    void Start(const QByteArray& settings = QByteArray()) {
        WriteSettings(settings);
        m_session = std::make_unique<TranslationSession>(SettingsPath());
        QVERIFY(m_session->ReloadSettings());
        connect(m_session.get(), &TranslationSession::finished, this,
                [this](const TranslationOutcome& outcome, const QString& front, const QString& source) {
                    m_finished.append({front, source, outcome.result, outcome.text});
                });
    }

    static QStringList Stored() {
        HistoryStore store;
        if (!store.Open())
            qFatal("%s", qPrintable(store.error()));
        QStringList sources;
        for (const HistoryEntry& entry : store.Search(QString()).value_or(QList<HistoryEntry>()))
            sources.append(entry.source);
        return sources;
    }

private slots:
    void init() {
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
             QStringLiteral("/Zarnovel"))
            .removeRecursively();
        m_finished.clear();
        m_service = std::make_unique<StandInService>();
    }

    void cleanup() {
        m_session.reset();
        QVERIFY(Service().waitForNoConnection(5000));
        m_service.reset();
    }

    // One translation at a time, whoever asks: the second front is refused and nothing of its
    // request reaches the service; a text that may wait waits, a later one takes its place, and
    // it is handed to its own front once the first outcome went to the first front.
    void twoFrontsAskingAtOnce() {
        Start();
        Service().enqueueDrip(StandInService::translationAnswer(QStringLiteral("أول")), 20);
        QSignalSpy started(m_session.get(), &TranslationSession::started);
        QSignalSpy due(m_session.get(), &TranslationSession::waitingTextDue);
        QCOMPARE(m_session->Translate(QStringLiteral("first"), TranslationDirection::EnglishToArabic, Popup),
                 TranslationSession::Request::Started);
        QCOMPARE(m_session->Translate(QStringLiteral("second"), TranslationDirection::EnglishToArabic, Bus),
                 TranslationSession::Request::Refused);
        QCOMPARE(m_session->RunningFront(), Popup);
        QVERIFY(m_session->Wait(QStringLiteral("second"), Bus));
        QVERIFY(m_session->Wait(QStringLiteral("third"), Window));
        QCOMPARE(started.size(), 1);
        QVERIFY(Service().waitForRequests(1, 5000));
        QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 1, 10000);
        QCOMPARE(m_finished[0].front, Popup);
        QCOMPARE(m_finished[0].source, QStringLiteral("first"));
        QCOMPARE(m_finished[0].text, QStringLiteral("أول"));
        QCOMPARE(Service().requests().size(), 1);
        QTRY_COMPARE(due.size(), 1);
        QCOMPARE(due[0][0].toString(), QStringLiteral("third"));
        QCOMPARE(due[0][1].toString(), Window);
        QCOMPARE(m_session->Translate(QStringLiteral("third"), TranslationDirection::EnglishToArabic, Window),
                 TranslationSession::Request::Started);
        QTRY_COMPARE(m_finished.size(), 2);
        QCOMPARE(m_finished[1].front, Window);
        QCOMPARE(m_finished[1].text, QStringLiteral("OK"));
        QTest::qWait(50);
        QCOMPARE(due.size(), 1);
        QVERIFY(!m_session->Wait(QStringLiteral("fourth"), Bus));
    }

    // A cancel from a front that did not start the run ends it at once; the outcome goes to the
    // front that asked, and the client is free for the next one.
    void cancelFromAnotherFront() {
        Start();
        Service().enqueueStall();
        QCOMPARE(
            m_session->Translate(QStringLiteral("stalled"), TranslationDirection::EnglishToArabic, Popup),
            TranslationSession::Request::Started);
        QVERIFY(Service().waitForRequests(1, 5000));
        m_session->Cancel(); // the bus's cancel: the session knows no owner of a cancel
        QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 1, 2000);
        QCOMPARE(m_finished[0].front, Popup);
        QCOMPARE(m_finished[0].result, TranslationOutcome::Result::Cancelled);
        QVERIFY(!m_session->IsTranslating());
        QVERIFY(Service().waitForNoConnection(2000));
        QCOMPARE(m_session->Translate(QStringLiteral("next"), TranslationDirection::EnglishToArabic, Bus),
                 TranslationSession::Request::Started);
        QTRY_COMPARE(m_finished.size(), 2);
        QCOMPARE(m_finished[1].front, Bus);
        QCOMPARE(m_finished[1].result, TranslationOutcome::Result::Translated);
    }

    // A reload asked while a run holds the client waits for the run's end: the run's thread reads
    // the client's proxy, and the outcome is shown under the settings it ran with. A port that is
    // no port is told then, instead of escaping from the event loop.
    void reloadDuringRun_data() {
        QTest::addColumn<QByteArray>("port");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("a new proxy") << QByteArray("3128") << true;
        QTest::newRow("a port that is no port") << QByteArray("31x8") << false;
    }
    void reloadDuringRun() {
        QFETCH(QByteArray, port);
        QFETCH(bool, reloads);
        Start();
        QVERIFY(Params.AutoCopy == false);
        Service().enqueueStall();
        QSignalSpy reloaded(m_session.get(), &TranslationSession::settingsReloaded);
        QSignalSpy failed(m_session.get(), &TranslationSession::reloadFailed);
        QCOMPARE(
            m_session->Translate(QStringLiteral("stalled"), TranslationDirection::EnglishToArabic, Popup),
            TranslationSession::Request::Started);
        QVERIFY(Service().waitForRequests(1, 5000));
        WriteSettings("[General]\nAutoCopy=1\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=" + port +
                      "\n");
        QVERIFY(!m_session->ReloadSettings());
        QCOMPARE(m_session->HTTP.Proxy.Server, QString());
        QCOMPARE(Params.AutoCopy, false);
        QCOMPARE(reloaded.size(), 0);
        bool reloadedBeforeOutcome = false;
        connect(m_session.get(), &TranslationSession::finished, this,
                [&] { reloadedBeforeOutcome = !reloaded.isEmpty(); });
        m_session->Cancel();
        QTRY_COMPARE(m_finished.size(), 1);
        QVERIFY(!reloadedBeforeOutcome);
        QCOMPARE(reloaded.size(), 1);
        QCOMPARE(Params.AutoCopy, true);
        QCOMPARE(failed.size(), reloads ? 0 : 1);
        if (reloads) {
            QCOMPARE(m_session->HTTP.Proxy.Server, QStringLiteral("127.0.0.1"));
            QCOMPARE(m_session->HTTP.Proxy.Port, 3128);
        } else {
            QVERIFY2(failed[0][0].toString().contains(QLatin1String("'31x8' is not a valid integer value")),
                     qPrintable(failed[0][0].toString()));
            QCOMPARE(m_session->HTTP.Proxy.Server, QString());
        }
    }

    // A translation whose storing fails in the middle of the write (the disk is full) is still
    // shown; the history tells why, and stores the next one when it can.
    void historyNoticeOnFailedWrite() {
        Start();
        QSignalSpy failed(m_session.get(), &TranslationSession::historyFailed);
        m_session->Translate(QStringLiteral("kept"), TranslationDirection::EnglishToArabic, Window);
        QTRY_COMPARE(m_finished.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(Stored(), QStringList{"kept"}, 10000);
        {
            FileSizeLimit limit(1);
            QVERIFY(limit.isSet());
            m_session->Translate(QStringLiteral("lost"), TranslationDirection::EnglishToArabic, Popup);
            QTRY_COMPARE(m_finished.size(), 2);
            QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 15000);
        }
        QCOMPARE(m_finished[1].result, TranslationOutcome::Result::Translated);
        QCOMPARE(m_finished[1].front, Popup);
        const QString message = failed[0][0].toString();
        QVERIFY2(message.contains(QLatin1String("Storing the translation in the history failed")) &&
                     message.contains(QLatin1String("File too large")),
                 qPrintable(message));
        QCOMPARE(failed.size(), 1);
        m_session->Translate(QStringLiteral("after"), TranslationDirection::EnglishToArabic, Window);
        QTRY_COMPARE_WITH_TIMEOUT(Stored(), (QStringList{"after", "kept"}), 15000);
        QCOMPARE(failed.size(), 1);
    }
};

int main(int argc, char** argv) {
    UserFolders folders;
    QCoreApplication app(argc, argv);
    TestTranslationSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_translation_session.moc"
