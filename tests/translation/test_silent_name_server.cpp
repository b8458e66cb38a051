#include "support/StandInResolver.h"
#include "support/StandInService.h"
#include "translation/CancelFlag.h"
#include "translation/HttpClient.h"

#include <QProcess>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

using Kind = HttpError::Kind;

const char ResolverArgument[] = "--with-a-name-server-that-never-answers";

class TestSilentNameServer : public QObject {
    Q_OBJECT

private slots:
    void cancelWhileTheNameServerIsSilent();
};

// The client's requests run in a process of their own, whose names resolve through a name server
// on loopback that reads each query and answers none until told to.
void TestSilentNameServer::cancelWhileTheNameServerIsSilent() {
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ResolverArgument)});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : ResolverChild::cancelledRequestLeavesAtOnce()"), output.constData());
}

namespace {

// A request on a thread of its own, by a client of its own that ends with it, until cancelled.
struct Requesting {
    CancelFlag cancel;
    std::optional<HttpError> error;
    std::atomic<bool> ended{false};
    std::thread thread;

    explicit Requesting(const QUrl& url) {
        thread = std::thread([this, url] {
            try {
                HttpClient http;
                http.Get(url, &cancel);
            } catch (const HttpError& failure) {
                error = failure;
            }
            ended = true;
        });
    }
    ~Requesting() {
        cancel.Cancel();
        thread.join();
    }
};

} // namespace

// Run by cancelWhileTheNameServerIsSilent: a query is given up after 4 seconds and tried twice.
class ResolverChild : public QObject {
    Q_OBJECT

public:
    explicit ResolverChild(StandInResolver& resolver) : m_resolver(resolver) {}

private:
    StandInResolver& m_resolver;

private slots:
    // A cancelled request, its client gone with it, leaves at once although the name server has
    // not answered; once it answers, a request by the same name reaches the service.
    void cancelledRequestLeavesAtOnce() {
        StandInService service;
        QUrl url(QStringLiteral("http://service.zarnovel.test/"));
        url.setPort(service.port());
        {
            Requesting waiting(url);
            QTRY_VERIFY(m_resolver.queries() >= 1);
            QElapsedTimer cancelled;
            cancelled.start();
            waiting.cancel.Cancel();
            QTRY_VERIFY_WITH_TIMEOUT(waiting.ended, 10000);
            QVERIFY2(cancelled.elapsed() < 1000, qPrintable(QString::number(cancelled.elapsed())));
            QVERIFY(waiting.error);
            QCOMPARE(int(waiting.error->kind()), int(Kind::Cancelled));
        }
        m_resolver.setAnswering(true);
        HttpClient http;
        const QByteArray body = http.Get(url);
        QVERIFY(!body.isEmpty());
        QVERIFY(StandInService::translationAnswer(QStringLiteral("OK")).endsWith("\r\n\r\n" + body));
        QCOMPARE(service.requests().size(), 1);
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], ResolverArgument) == 0) {
        StandInResolver resolver;
        if (const QString error = resolver.UseInPrivateMounts(4, 2); !error.isEmpty()) {
            std::fprintf(stderr, "no private name server: %s\n", qPrintable(error));
            return 3;
        }
        QCoreApplication app(argc, argv);
        ResolverChild test(resolver);
        return QTest::qExec(&test, 1, argv);
    }
    QCoreApplication app(argc, argv);
    TestSilentNameServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_silent_name_server.moc"
