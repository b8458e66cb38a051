#include "MainWindowFixture.h"

#include "mainwindow/RichTextPane.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

// A window that a test shows through the fixture, with no address of its own, translates at the
// test program's stand-in and looks words up at its refusing dictionary port: it never reaches the
// program's defaults, which lie beyond the machine.
class TestStandIns : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString Path(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    // "file" is a path below the temporary folder. The rows differ in how little the settings say:
    // no file, other settings alone, blank addresses, or a path where no file can be made.
    void windowTranslatesAtTheStandIn_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("settings"); // "<missing>": no file
        QTest::addColumn<QString>("source");
        QTest::newRow("no settings file")
            << "Zarnovel.ini" << QByteArray("<missing>") << "one two three four";
        QTest::newRow("the direction alone")
            << "Zarnovel.ini" << QByteArray("[General]\r\nDirection=0\r\n") << "one two three four";
        QTest::newRow("a direct connection")
            << "Zarnovel.ini" << QByteArray("[Connection]\nNoProxy=1\n") << "hello";
        QTest::newRow("an empty web address")
            << "Zarnovel.ini" << QByteArray("[Service]\nWebAddress= \n[Dictionary]\nServers=,\n") << "hello";
        // "blocker" is written as an ordinary file, so no folder of that name can be made for the
        // settings.
        QTest::newRow("a folder that cannot be made")
            << "blocker/Zarnovel.ini" << QByteArray("<missing>") << "one two three four";
    }
    void windowTranslatesAtTheStandIn() {
        QFETCH(QString, file);
        QFETCH(QByteArray, settings);
        QFETCH(QString, source);
        QVERIFY(WriteFile(Path("blocker"), "x"));
        const QString ini = m_dir->filePath(file);
        // With "<missing>" nothing is written, and the later comparison expects ReadFile() to give
        // the same marker, so the window must not have created the file either.
        if (settings != "<missing>")
            QVERIFY(WriteFile(ini, settings));
        const qsizetype before = StandInWebService().requests().size();

        const auto form = ShowMainWindow(ini);
        // The test's file is as it was once the window has read it.
        QCOMPARE(ReadFile(ini), settings);
        Find<RichTextPane>(form.get(), "E1")->SetBodyText(source);
        QTest::mouseClick(Find<QPushButton>(form.get(), "btnTranslate"), Qt::LeftButton);
        QTRY_VERIFY(!form->IsTranslating());

        QCOMPARE(StandInWebService().requests().size(), before + 1);
        const QByteArray request = StandInWebService().requests().last();
        // Looks for the first word alone, "text=one" for "one two three four", so the check does
        // not depend on how spaces are encoded.
        QVERIFY2(request.startsWith("GET /translate_a/") &&
                     request.contains("text=" + source.section(QLatin1Char(' '), 0, 0).toUtf8()),
                 request.left(200).constData());
        QCOMPARE(Find<RichTextPane>(form.get(), "e2")->GetBodyText(), "OK");
    }

    // A word goes to the dictionary port that refuses, as on a machine without dictd; the status
    // bar names it.
    void wordIsLookedUpAtTheRefusingPort() {
        const auto form = ShowMainWindow(Path("Zarnovel.ini"));
        Find<RichTextPane>(form.get(), "E1")->SetBodyText(QStringLiteral("hello"));
        QTest::mouseClick(Find<QPushButton>(form.get(), "btnTranslate"), Qt::LeftButton);
        auto* bar = Find<QStatusBar>(form.get(), "Bar");
        const QString server = StandInDictionaryServer().mid(int(qstrlen("dict://")));
        // The lookup ends some time after the click, so the hint is polled; on failure its text is
        // printed.
        QTRY_VERIFY2(bar->toolTip().contains(server), qPrintable(bar->toolTip()));
        QVERIFY2(bar->toolTip().contains(QLatin1String("Install dictd")), qPrintable(bar->toolTip()));
    }

    void addressesBeyondTheMachine_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("beyond");
        // These two loopback entries fill the settings that a row is not about, so that a reported
        // address can come only from the part under test.
        const QByteArray dictionary = "[Dictionary]\nServers=dict://127.0.0.1:1\n";
        const QByteArray web = "[Service]\nWebAddress=http://127.0.0.1:1\n";
        QTest::newRow("the service's own address, direct")
            << dictionary << QStringList{"Web service at https://translate.google.com"};
        // The connection goes to the proxy on this machine, so the service's address behind it is
        // not reported.
        QTest::newRow("the service's own address through a proxy on loopback")
            << dictionary + "[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=3128\n"
            << QStringList();
        QTest::newRow("a named host through a proxy beyond")
            << web + dictionary + "[Connection]\nNoProxy=0\nAddress=proxy.example\nPort=3128\n"
            << QStringList{"the proxy proxy.example"};
        QTest::newRow("Lingva beyond, in the order")
            << "[Service]\nWebAddress=http://127.0.0.1:1\nOrder=web,lingva\nLingvaAddress=https://"
               "lingva.example\n" +
                   dictionary
            << QStringList{"Lingva at https://lingva.example"};
        QTest::newRow("Lingva beyond, not in the order")
            << "[Service]\nWebAddress=http://127.0.0.1:1\nOrder=web\nLingvaAddress=https://lingva.example\n" +
                   dictionary
            << QStringList();
        // The web service has no address here either, but it is not in the order, so its default
        // is not reported.
        QTest::newRow("LibreTranslate on ::1")
            << "[Service]\nOrder=libretranslate\nLibreTranslateAddress=http://[::1]:5000\n" + dictionary
            << QStringList();
        // The whole 127 range counts as loopback, and the name localhost is matched without regard
        // to case.
        QTest::newRow("another loopback address, localhost")
            << QByteArray(
                   "[Service]\nWebAddress=http://127.1.2.3:8\n[Dictionary]\nServers=dict://LocalHost:2628\n")
            << QStringList();
        // The host must be judged as a whole: a test of its first characters would take this name
        // for loopback.
        QTest::newRow("a name that only begins like loopback")
            << "[Service]\nWebAddress=http://127.0.0.1.example\n" + dictionary
            << QStringList{"Web service at http://127.0.0.1.example"};
        // The list is checked entry by entry, and the space after the comma does not become part
        // of the reported address.
        QTest::newRow("a dictionary server beyond after one on loopback")
            << web + "[Dictionary]\nServers=dict://127.0.0.1:1, dict://dict.org:2628\n"
            << QStringList{"the dictionary server dict://dict.org:2628"};
    }
    void addressesBeyondTheMachine() {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, beyond);
        QVERIFY(WriteFile(Path("Zarnovel.ini"), settings));
        QCOMPARE(AddressesBeyondTheMachine(Path("Zarnovel.ini")), beyond);
    }
};

ZN_APPLICATION_TEST_MAIN(TestStandIns)
#include "test_stand_ins.moc"
