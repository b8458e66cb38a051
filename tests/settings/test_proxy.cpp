#include "settings/SettingsFile.h"
#include "support/StandInService.h"
#include "support/Tinyproxy.h"
#include "support/UserFolders.h"
#include "translation/HttpClient.h"
#include "translation/ServiceRequest.h"
#include "translation/Translation.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The proxy settings at work: translations go through a real tinyproxy on loopback that asks for
// Basic authentication. The settings come from a settings file and the translation from the one
// entry point, as they do in the program.
class TestProxy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rightCredentialsReachService_data();
    void rightCredentialsReachService();
    void wrongCredentialsGiveProxyStatus_data();
    void wrongCredentialsGiveProxyStatus();

private:
    QString settingsFile(const QString& userName, const QString& password) const;

    // Declared before the other members, so it is built first and destroyed last: the folders are
    // in place before any password is saved and outlast the proxy.
    UserFolders m_home; // the password key lives below it
    QTemporaryDir m_dir;
    std::unique_ptr<Tinyproxy> m_proxy;
};

void TestProxy::initTestCase() {
    QVERIFY(m_dir.isValid());

    // Runs once before the tests. The user name and password given here are the pair that the rows
    // must match or miss.
    m_proxy = std::make_unique<Tinyproxy>("user", "p4ss");
    QVERIFY2(m_proxy->startError().isEmpty(), qPrintable(m_proxy->startError()));
}

// Writes the proxy settings to the one file in m_dir and returns its path. A later call saves over
// the same file, so the result has to be loaded before the next call.
QString TestProxy::settingsFile(const QString& userName, const QString& password) const {
    const QString file = m_dir.filePath("Zarnovel.ini");
    SettingsFile::Options options;
    options.NoProxy = false;
    options.Address = "127.0.0.1";
    // The port is known only from the running proxy, so initTestCase must have succeeded before
    // this is called.
    options.Port = QString::number(m_proxy->port());
    options.UserName = userName;
    options.NewPassword = password;
    SettingsFile(file).SaveOptions(options);
    return file;
}

void TestProxy::rightCredentialsReachService_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("method");
    QTest::newRow("short text by GET") << "hello" << QByteArray("GET ");
    // 2000 letters are enough to make the request a POST, while "hello" goes by GET. Both forms
    // have to carry the proxy credentials.
    QTest::newRow("long text by POST") << QString(2000, u'a') << QByteArray("POST ");
}

void TestProxy::rightCredentialsReachService() {
    QFETCH(QString, text);
    QFETCH(QByteArray, method);
    StandInService service;
    const QString arabic = QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7");
    // The answer is queued before Translate is called, so that the service has it ready when the
    // request comes in.
    service.enqueueTranslation(arabic);
    HttpClient http;
    SettingsFile::ApplyProxy(SettingsFile(settingsFile("user", "p4ss")).Load(), http);

    const TranslationOutcome outcome = Translate(http, text, "en", "ar", nullptr, service.url());
    QVERIFY2(outcome.Translated(), qPrintable(outcome.ShownText()));
    QCOMPARE(outcome.text, arabic);
    QCOMPARE(service.requests().size(), 1);
    // The method in the row ends with a blank, so it joins the path into the start of a request
    // line, "GET " followed by ServicePath.
    QVERIFY(service.requests().first().startsWith(method + ServiceRequest::ServicePath));
}

void TestProxy::wrongCredentialsGiveProxyStatus_data() {
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("status"); // tinyproxy's own answers
    QTest::newRow("wrong password") << "user"
                                    << "wrong"
                                    << "HTTP/1.0 401 Unauthorized";
    QTest::newRow("wrong user") << "other"
                                << "p4ss"
                                << "HTTP/1.0 401 Unauthorized";
    QTest::newRow("no credentials") << ""
                                    << ""
                                    << "HTTP/1.0 407 Proxy Authentication Required";
}

// A refusal by the proxy has to end as Failed, with the proxy's status line in the cause, so that
// the user can tell it from a fault of the service.
void TestProxy::wrongCredentialsGiveProxyStatus() {
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QString, status);
    StandInService service;
    HttpClient http;
    SettingsFile::ApplyProxy(SettingsFile(settingsFile(userName, password)).Load(), http);

    const TranslationOutcome outcome = Translate(http, "hello", "en", "ar", nullptr, service.url());
    QCOMPARE(outcome.result, TranslationOutcome::Result::Failed);
    QVERIFY2(outcome.cause.contains(status), qPrintable(outcome.cause));
    // The cause is shown to the user, so it must not contain the password. The row without one is
    // left out because every string contains the empty string, and the check would fail there.
    if (!password.isEmpty())
        QVERIFY2(!outcome.cause.contains(password), qPrintable(outcome.cause));
    // No request at the service proves that the proxy itself turned the translation away; a status
    // in the cause alone would not show that.
    QVERIFY(service.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestProxy)
#include "test_proxy.moc"
