/*
 * Checks how settings travel between an ini file, a TParams record and an HttpClient. The ini
 * tests write raw bytes into a fresh temporary file, read them back through the Ini functions or
 * ReadSettings, and in the writing direction compare the file byte for byte. The port tests skip
 * the file and hand a filled TParams straight to ApplyProxySettings, then look at the client's
 * Proxy fields. The two integer readings differ: a malformed ini number counts as 0, while a
 * malformed port must raise AppException.
 */
#include "platform/AppException.h"
#include "platform/DataProtection.h"
#include "settings/IniAccess.h"
#include "settings/SettingsStore.h"
#include "support/UserFolders.h"
#include "translation/HttpClient.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void integerForms_data();
    void integerForms();
    void writtenForms();
    void noFileGivesDefaults();
    void noProxyRule_data();
    void noProxyRule();
    void readsEveryField();
    void plainPasswordIsMigrated();
    void damagedPasswordIsEmpty();
    void emptyPasswordStaysEmpty();
    void appliesPort_data();
    void appliesPort();
    void badPortLeavesClient_data();
    void badPortLeavesClient();
    void noProxyClearsClient();

private:
    void put(const QByteArray& bytes) const;
    QByteArray contents() const;

    // One instance serves the whole run, unlike m_dir, so a password protected in one step of a
    // test can be read back in a later one.
    UserFolders m_home; // the password key lives below it
    // Replaced before each test; destroying the old QTemporaryDir deletes its folder and the ini
    // file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
};

void TestSettingsStore::initTestCase() {
    QVERIFY(m_home.isValid());
}

// Qt Test runs this before each test function and again before each data row, so no row sees what
// another wrote. Only the path is set here: the ini file does not exist until a test writes it.
void TestSettingsStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ini = m_dir->filePath("Zarnovel.ini");
}

// Opening with WriteOnly truncates, and without the Text flag the bytes land unchanged, so the
// tests control the line endings. A failed check returns from this helper alone; the calling test
// is marked as failed but runs on.
void TestSettingsStore::put(const QByteArray& bytes) const {
    QFile file(m_ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty array as an empty file, so use QFile::exists
// where the difference matters.
QByteArray TestSettingsStore::contents() const {
    QFile file(m_ini);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Surrounding blanks and quotes are dropped, then the whole rest must be a decimal or hexadecimal
// number that fits a 32-bit int. Otherwise the expected result is 0, with no partial reading: "1
// 2" gives 0, not 1.
void TestSettingsStore::integerForms_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("yes") << QByteArray("yes") << 0;
    QTest::newRow("0x1") << QByteArray("0x1") << 1;
    QTest::newRow("0X1F") << QByteArray("0X1F") << 31;
    QTest::newRow("$1") << QByteArray("$1") << 1;
    // The sign stands before the $ prefix: hexadecimal 10 is 16, negated to -16. The same sign
    // before 0x is refused further down.
    QTest::newRow("-$10") << QByteArray("-$10") << -16;
    QTest::newRow("blanks around 1") << QByteArray("  1 \t") << 1;
    QTest::newRow("quoted 7") << QByteArray("\"7\"") << 7;
    QTest::newRow("+5") << QByteArray("+5") << 5;
    // A leading zero does not switch to octal, which would have given 8.
    QTest::newRow("leading zero") << QByteArray("010") << 10;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // 2147483648 does not fit an int literal, so the value is formed as long long and then
    // narrowed.
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483648LL);
    // One past the largest int gives 0; it is neither clamped to 2147483647 nor wrapped to a
    // negative number.
    QTest::newRow("2147483648") << QByteArray("2147483648") << 0;
    QTest::newRow("-2147483649") << QByteArray("-2147483649") << 0;
    QTest::newRow("$7FFFFFFF") << QByteArray("$7FFFFFFF") << 2147483647;
    // Hexadecimal 80000000 is 2147483648, so it counts as too large instead of being taken as the
    // bit pattern of the smallest int.
    QTest::newRow("$80000000") << QByteArray("$80000000") << 0;
    QTest::newRow("huge") << QByteArray("99999999999999999999") << 0;
    QTest::newRow("-0x10") << QByteArray("-0x10") << 0;
    QTest::newRow("0x alone") << QByteArray("0x") << 0;
    QTest::newRow("x10") << QByteArray("x10") << 0;
    QTest::newRow("$ alone") << QByteArray("$") << 0;
    QTest::newRow("sign alone") << QByteArray("-") << 0;
    QTest::newRow("blank after sign") << QByteArray("- 5") << 0;
    QTest::newRow("inner blank") << QByteArray("1 2") << 0;
    QTest::newRow("decimal point") << QByteArray("1.0") << 0;
    QTest::newRow("hex digits without $") << QByteArray("1F") << 0;
    // These two bytes are the UTF-8 form of U+0661, which Unicode classes as a digit; the expected
    // 0 limits digits to ASCII.
    QTest::newRow("arabic-indic digit") << QByteArray("\xD9\xA1") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
}

void TestSettingsStore::integerForms() {
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    put("[General]\nDirection=" + value + "\n");
    QCOMPARE(IniGetInteger(m_ini, "General", "Direction"), expected);
    // The boolean follows the integer reading: "yes" reads as 0 and so is false, while -16 is
    // true.
    QCOMPARE(IniGetBool(m_ini, "General", "Direction"), expected != 0);
}

// The first write has to create the file. Keys keep the order of the calls, a new section goes at
// the end, booleans become 1 or 0, and an empty string still leaves its key in place.
void TestSettingsStore::writtenForms() {
    IniPutInteger(m_ini, "General", "Direction", -5);
    IniPutBool(m_ini, "General", "AutoPaste", true);
    IniPutBool(m_ini, "General", "AutoCopy", false);
    IniPutString(m_ini, "Connection", "Address", "");
    QCOMPARE(contents(),
             QByteArray("[General]\nDirection=-5\nAutoPaste=1\nAutoCopy=0\n[Connection]\nAddress=\n"));
}

void TestSettingsStore::noFileGivesDefaults() {
    const TParams params = ReadSettings(m_ini);
    QCOMPARE(params.Translator, 0);
    QCOMPARE(params.Direction, 0);
    QVERIFY(!params.AutoPaste);
    QVERIFY(!params.AutoCopy);
    // With nothing stored the proxy is off, the one flag here whose default is true.
    QVERIFY(params.NoProxy);
    QVERIFY(params.DisplayLanguage.isEmpty() && params.Address.isEmpty() && params.Port.isEmpty());
    QVERIFY(params.UserName.isEmpty() && params.Password.isEmpty());
    // Reading must not create the file as a side effect.
    QVERIFY(!QFile::exists(m_ini));
}

// A missing or empty value means no proxy, but text that is present follows the integer rule: abc
// reads as 0 and gives false.
void TestSettingsStore::noProxyRule_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("noProxy");
    QTest::newRow("key missing") << QByteArray("Address=h") << true;
    QTest::newRow("empty") << QByteArray("NoProxy=") << true;
    QTest::newRow("0") << QByteArray("NoProxy=0") << false;
    QTest::newRow("abc") << QByteArray("NoProxy=abc") << false;
    QTest::newRow("1") << QByteArray("NoProxy=1") << true;
    QTest::newRow("7") << QByteArray("NoProxy=7") << true;
}

void TestSettingsStore::noProxyRule() {
    QFETCH(QByteArray, line);
    QFETCH(bool, noProxy);
    put("[Connection]\n" + line + "\n");
    QCOMPARE(ReadSettings(m_ini).NoProxy, noProxy);
}

void TestSettingsStore::readsEveryField() {
    // Section and key names differ in case from those used elsewhere, lines end in CR LF, and the
    // values mix blanks, quotes and both hexadecimal prefixes.
    put("[general]\r\ntranslator=5\r\ndirection=2\r\nautopaste= 0x1 \r\nAUTOCOPY=$1\r\n"
        "DisplayLanguage=\"English\"\r\n[CONNECTION]\r\nnoproxy=0\r\nAddress=proxy.lan\r\nPort=80a\r\n"
        "UserName=ann\r\nPassword=plain pw\r\n");
    const TParams params = ReadSettings(m_ini);
    // The stored 5 is expected back as 0, while the 2 stored for Direction is kept.
    QCOMPARE(params.Translator, 0);
    QCOMPARE(params.Direction, 2);
    QVERIFY(params.AutoPaste);
    QVERIFY(params.AutoCopy);
    QCOMPARE(params.DisplayLanguage, QStringLiteral("English"));
    QVERIFY(!params.NoProxy);
    QCOMPARE(params.Address, QStringLiteral("proxy.lan"));
    // The port stays text at this stage, so an invalid one is read without complaint;
    // ApplyProxySettings is where it is converted.
    QCOMPARE(params.Port, QStringLiteral("80a"));
    QCOMPARE(params.UserName, QStringLiteral("ann"));
    QCOMPARE(params.Password, QStringLiteral("plain pw"));
}

// A password without the protection prefix is read as it stands. The test then stores the
// protected form itself and expects the same plain text from the second read.
void TestSettingsStore::plainPasswordIsMigrated() {
    put("[Connection]\nPassword=older pw\n");
    const QString plain = ReadSettings(m_ini).Password;
    QCOMPARE(plain, QStringLiteral("older pw"));
    IniPutString(m_ini, "Connection", "Password", ProtectPassword(plain));
    QVERIFY(!contents().contains("older"));
    QVERIFY(contents().startsWith("[Connection]\nPassword=" + DataProtection::Prefix().toLatin1()));
    QCOMPARE(ReadSettings(m_ini).Password, QStringLiteral("older pw"));
}

void TestSettingsStore::damagedPasswordIsEmpty() {
    QString stored = ProtectPassword("pw");
    // Cutting the tail leaves the start of the stored value intact but spoils the rest; the result
    // must be empty, not the stored text.
    stored.chop(3);
    put("[Connection]\nPassword=" + stored.toLatin1() + "\n");
    QCOMPARE(ReadSettings(m_ini).Password, QString());
}

// Protecting an empty password yields an empty string without the prefix, so the key is written
// with nothing after the equals sign.
void TestSettingsStore::emptyPasswordStaysEmpty() {
    IniPutString(m_ini, "Connection", "Password", ProtectPassword(QString()));
    QCOMPARE(contents(), QByteArray("[Connection]\nPassword=\n"));
    QCOMPARE(ReadSettings(m_ini).Password, QString());
}

// The hexadecimal rows are one number: 1F90 is 4096 + 3840 + 144 = 8080. Unlike the ini integers,
// a port may also start with a bare x.
void TestSettingsStore::appliesPort_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("expected");
    QTest::newRow("8080") << "8080" << 8080;
    QTest::newRow("leading blanks") << "  8080" << 8080;
    QTest::newRow("plus") << "+8080" << 8080;
    QTest::newRow("$1F90") << "$1F90" << 8080;
    QTest::newRow("x1f90") << "x1f90" << 8080;
    QTest::newRow("X1F90") << "X1F90" << 8080;
    QTest::newRow("0x1F90") << "0x1F90" << 8080;
    QTest::newRow("0X1F90") << "0X1F90" << 8080;
}

void TestSettingsStore::appliesPort() {
    QFETCH(QString, port);
    QFETCH(int, expected);
    // NoProxy is left at the TParams default, and the test relies on that being false; otherwise
    // the client would be cleared.
    TParams params;
    params.Address = "proxy.lan";
    params.Port = port;
    params.UserName = "ann";
    params.Password = "pw";
    HttpClient http;
    ApplyProxySettings(params, http);
    QCOMPARE(http.Proxy.Server, QStringLiteral("proxy.lan"));
    QCOMPARE(http.Proxy.Port, expected);
    QCOMPARE(http.Proxy.Username, QStringLiteral("ann"));
    QCOMPARE(http.Proxy.Password, QStringLiteral("pw"));
}

// Leading blanks are accepted in a port but trailing ones are not, and a sign has to come before
// the prefix.
void TestSettingsStore::badPortLeavesClient_data() {
    QTest::addColumn<QString>("port");
    QTest::newRow("80a") << "80a";
    QTest::newRow("empty") << "";
    QTest::newRow("trailing blank") << "8080 ";
    // This is 2 to the power 32, which would turn into 0 if it were cut to 32 bits.
    QTest::newRow("beyond 32 bits") << "4294967296";
    QTest::newRow("prefix without digits") << "0x";
    QTest::newRow("prefix before sign") << "$-1";
}

// The port must be converted before any client field is assigned, or the exception would leave a
// mix of old and new values. The old values differ from the new ones, so a partial change shows.
void TestSettingsStore::badPortLeavesClient() {
    QFETCH(QString, port);
    HttpClient http;
    http.Proxy = {"old.lan", 3128, "old", "oldpw"};
    TParams params;
    params.Address = "new.lan";
    params.Port = port;
    params.UserName = "ann";
    try {
        ApplyProxySettings(params, http);
        QFAIL("the port was accepted");
    } catch (const AppException& error) {
        QCOMPARE(error.message(), "'" + port + "' is not a valid integer value");
    }
    QCOMPARE(http.Proxy.Server, QStringLiteral("old.lan"));
    QCOMPARE(http.Proxy.Port, 3128);
    QCOMPARE(http.Proxy.Username, QStringLiteral("old"));
    QCOMPARE(http.Proxy.Password, QStringLiteral("oldpw"));
}

// The same 80a makes ApplyProxySettings throw when a proxy is wanted; here NoProxy has to be
// decided first, and the four fields are reset.
void TestSettingsStore::noProxyClearsClient() {
    HttpClient http;
    http.Proxy = {"old.lan", 3128, "old", "oldpw"};
    TParams params;
    params.NoProxy = true;
    params.Address = "new.lan";
    params.Port = "80a"; // not looked at
    ApplyProxySettings(params, http);
    QVERIFY(http.Proxy.Server.isEmpty() && http.Proxy.Username.isEmpty() && http.Proxy.Password.isEmpty());
    QCOMPARE(http.Proxy.Port, 0);
}

// Runs on QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
