/*
 * Tests how the [Service] section is read into a ServiceChain and written from
 * ServiceSettings::Options, above all how the LibreTranslate key is protected, kept or refused.
 * Tests put raw bytes into a settings file or save options to it, then compare what Load returns
 * or what the file holds. Each test and each row starts in an empty folder, while the key file
 * used for protection lives in user folders shared by the whole class. Protected text made in one
 * place can therefore be read in another.
 */
#include "core/AppException.h"
#include "core/DataProtection.h"
#include "settings/IniAccess.h"
#include "settings/ServiceSettings.h"
#include "support/UserFolders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestServiceSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before every test and every data row, but not before a _data function.
    void init();
    void noFileGivesDefaults();
    void readsTheSection_data();
    void readsTheSection();
    void keyIsProtected();
    void keptKey_data();
    void keptKey();
    void damagedKeyIsEmpty();
    void keyTooLongIsRefused();
    void malformedAddress_data();
    void malformedAddress();

private:
    void put(const QByteArray& bytes) const;
    QByteArray contents() const;
    void save(const ServiceSettings::Options& options) const;

    UserFolders m_home; // the key that protects the API key lives below it
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
};

void TestServiceSettings::initTestCase() {
    QVERIFY(m_home.isValid());
}

void TestServiceSettings::init() {
    // The assignment deletes the folder of the test before. m_ini is only a path at this point;
    // the file exists once put or save has run.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ini = m_dir->filePath("Zarnovel.ini");
}

// Opening for writing empties the file, so the bytes given become its whole content.
void TestServiceSettings::put(const QByteArray& bytes) const {
    QFile file(m_ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray TestServiceSettings::contents() const {
    QFile file(m_ini);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Entries runs before IniPutStrings is called, so options it refuses with an exception never reach
// the file.
void TestServiceSettings::save(const ServiceSettings::Options& options) const {
    IniPutStrings(m_ini, ServiceSettings(m_ini).Entries(options));
}

void TestServiceSettings::noFileGivesDefaults() {
    const ServiceChain chain = ServiceSettings(m_ini).Load();
    QCOMPARE(ServiceChain::OrderText(chain.Order), QStringLiteral("web"));
    QVERIFY(chain.TryNext);
    QVERIFY(chain.LibreTranslateAddress.isEmpty() && chain.LibreTranslateKey.isEmpty());
    QVERIFY(chain.LingvaAddress.isEmpty());
    // Reading alone must not create the file.
    QVERIFY(!QFile::exists(m_ini));
}

void TestServiceSettings::readsTheSection_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("tryNext");
    // The unknown name deepl is dropped and Web is taken in any case, so lingva,deepl,Web gives
    // lingva,web. The row also covers CRLF line ends, blanks around the values and a quoted
    // address.
    QTest::newRow("all keys, any case")
        << QByteArray("[SERVICE]\r\norder = "
                      "lingva,deepl,Web\r\ntrynext=0\r\nLibreTranslateAddress=\"http://lt:5000\"\r\n"
                      "LingvaAddress= https://lingva.example \r\n")
        << "lingva,web" << false;
    // An empty value counts as a missing one and gives the default, true. Text that is no number,
    // as in the next row, reads as 0 and so gives false.
    QTest::newRow("TryNext empty") << QByteArray("[Service]\nTryNext=\n") << "web" << true;
    QTest::newRow("TryNext not a number") << QByteArray("[Service]\nTryNext=yes\n") << "web" << false;
    QTest::newRow("TryNext hexadecimal") << QByteArray("[Service]\nTryNext=0x1\n") << "web" << true;
    // With no known name left, the order falls back to web and is never empty.
    QTest::newRow("Order of unknown names") << QByteArray("[Service]\nOrder=bing\n") << "web" << true;
}

void TestServiceSettings::readsTheSection() {
    QFETCH(QByteArray, file);
    QFETCH(QString, order);
    QFETCH(bool, tryNext);
    put(file);
    const ServiceChain chain = ServiceSettings(m_ini).Load();
    QCOMPARE(ServiceChain::OrderText(chain.Order), order);
    QCOMPARE(chain.TryNext, tryNext);
    // Only the first row holds addresses.
    if (file.contains("lt:5000")) {
        QCOMPARE(chain.LibreTranslateAddress, QStringLiteral("http://lt:5000"));
        QCOMPARE(chain.LingvaAddress, QStringLiteral("https://lingva.example"));
    }
}

void TestServiceSettings::keyIsProtected() {
    ServiceSettings::Options options;
    options.Order = {ServiceChain::Service::LibreTranslate, ServiceChain::Service::Web};
    options.TryNext = false;
    // The blanks around the address must be gone in the file, as the check of its first lines
    // shows.
    options.LibreTranslateAddress = QStringLiteral(" http://127.0.0.1:5000 ");
    options.NewLibreTranslateKey = QStringLiteral("sk-plain-key");
    save(options);
    const QByteArray file = contents();
    QVERIFY2(!file.contains("sk-plain-key"), file.constData());
    // The line break in front makes sure that the key stands at the start of a line, and the
    // prefix directly after the equals sign marks the value as protected.
    QVERIFY(file.contains("\nLibreTranslateKey=" + DataProtection::Prefix().toLatin1()));
    QVERIFY(file.startsWith("[Service]\nOrder=libretranslate,web\nTryNext=0\n"
                            "LibreTranslateAddress=http://127.0.0.1:5000\n"));
    const ServiceChain chain = ServiceSettings(m_ini).Load();
    QCOMPARE(chain.LibreTranslateKey, QStringLiteral("sk-plain-key"));
    QVERIFY(!ServiceSettings(m_ini).KeyUnreadable());
}

void TestServiceSettings::keptKey_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("unchanged");
    // Protect runs while the table is built, before init has made a folder for the row. It needs
    // only the user folders, which last as long as the test object.
    QTest::newRow("protected, kept byte for byte") << DataProtection::Protect("sk-1").toLatin1() << true;
    QTest::newRow("plain from a hand-made file, protected now") << QByteArray("sk-1") << false;
}

// A key box left as shown writes back the stored key.
void TestServiceSettings::keptKey() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, unchanged);
    put("[Service]\nLibreTranslateKey=" + stored + "\n");
    // Fresh options carry no new key, so the save has to take the one in the file.
    save(ServiceSettings::Options{});
    const QString now = IniGetString(m_ini, "Service", "LibreTranslateKey");
    // The protected key must come back identical, while the plain one must have changed to its
    // protected form. Both still load as sk-1.
    QCOMPARE(now.toLatin1() == stored, unchanged);
    QVERIFY(DataProtection::IsProtected(now));
    QCOMPARE(ServiceSettings(m_ini).Load().LibreTranslateKey, QStringLiteral("sk-1"));
}

void TestServiceSettings::damagedKeyIsEmpty() {
    QString stored = DataProtection::Protect("sk-1");
    // Cuts the end off and leaves the prefix, so the value still counts as protected but can no
    // longer be turned back into the key.
    stored.chop(4);
    put("[Service]\nLibreTranslateKey=" + stored.toLatin1() + "\n");
    QCOMPARE(ServiceSettings(m_ini).Load().LibreTranslateKey, QString());
    QVERIFY(ServiceSettings(m_ini).KeyUnreadable());
    // Kept as it is until a new key is typed.
    save(ServiceSettings::Options{});
    QCOMPARE(IniGetString(m_ini, "Service", "LibreTranslateKey"), stored);
}

void TestServiceSettings::keyTooLongIsRefused() {
    put("[Service]\nOrder=lingva\n");
    ServiceSettings::Options options;
    options.NewLibreTranslateKey = QString(2000, u'k');
    try {
        save(options);
        QFAIL("a key too long to store was saved");
    } catch (const AppException& error) {
        QCOMPARE(error.reason(), QStringLiteral("the LibreTranslate key is too long to be stored"));
    }
    // The order was part of the same save, so the unchanged file shows that nothing at all was
    // written.
    QCOMPARE(contents(), QByteArray("[Service]\nOrder=lingva\n"));
}

void TestServiceSettings::malformedAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("malformed");
    // Blanks alone mean that no address is set, which is allowed.
    QTest::newRow("empty is no address") << "  " << false;
    QTest::newRow("http") << "http://localhost:5000" << false;
    QTest::newRow("https path") << "https://example.org/lingva/" << false;
    QTest::newRow("host only") << "localhost" << true;
    // 99999 lies above the highest port, 65535.
    QTest::newRow("bad port") << "http://localhost:99999" << true;
    // A well-formed address with another scheme is still refused; the accepted rows use http or
    // https.
    QTest::newRow("file") << "file:///tmp" << true;
}

void TestServiceSettings::malformedAddress() {
    QFETCH(QString, address);
    QFETCH(bool, malformed);
    QCOMPARE(ServiceSettings::AddressMalformed(address), malformed);
}

QTEST_GUILESS_MAIN(TestServiceSettings)
#include "test_service_settings.moc"
