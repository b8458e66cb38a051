#include "support/HiddenLibrary.h"
#include "support/StandInService.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A machine without Qt Network, as after `apt-get remove libqt6network6`: only the cookies need
// it, so the command line still translates, and an answer's cookies are not kept. A program of
// its own, as the library stays hidden for the rest of its run.
class TestCliWithoutQtNetwork : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        QVERIFY(CopyPrograms(QStringLiteral(ZN_PROGRAM), m_dir.path(), {"zarnovel", "zarnovel-cli"}));
        const QString libraries = QStringLiteral("/usr/lib/x86_64-linux-gnu");
        const QString hidden = HideLibraryInPrivateMounts(libraries, QStringLiteral("libQt6Network.so.6"));
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
        QVERIFY(!QFile::exists(libraries + "/libQt6Network.so.6"));
    }

    void translatesWithoutKeepingCookies_data() {
        QTest::addColumn<QByteArray>("cookies");
        QTest::newRow("no cookie") << QByteArray();
        QTest::newRow("an answer that sets a cookie") << QByteArray("Set-Cookie: NID=abc; Path=/\r\n");
    }
    void translatesWithoutKeepingCookies() {
        QFETCH(QByteArray, cookies);
        StandInService service;
        const QByteArray body = R"({"sentences":[{"trans":"x"}]})";
        service.enqueueRaw("HTTP/1.1 200 OK\r\n" + cookies + "Content-Length: " +
                           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        QVERIFY(WriteFile(m_dir.filePath(QStringLiteral("Zarnovel.ini")),
                          "[Service]\nWebAddress=http://translate.google.com\n[Connection]\nNoProxy=0\n"
                          "Address=127.0.0.1\nPort=" +
                              QByteArray::number(service.port()) + "\n"));
        QProcess process;
        process.start(m_dir.filePath(QStringLiteral("zarnovel")),
                      {QStringLiteral("-t"), QStringLiteral("hi")});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("x\n"));
        QCOMPARE(service.requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCliWithoutQtNetwork)
#include "test_cli_without_qt_network.moc"
