/*
 * Tests the settings file from the single value up to the whole program settings: how numbers and
 * flags are read and written, what Load makes of missing or odd values, and how ApplyProxy hands
 * the proxy to an HttpClient. The larger part is about saving, where a failed or refused save must
 * leave the earlier file byte for byte as it was. Each test and row gets an empty folder, but the
 * password key is shared through the user folders. Tests that damage or replace this key must
 * therefore delete it at the end.
 */
#include "core/AppException.h"
#include "core/DataProtection.h"
#include "settings/IniAccess.h"
#include "settings/SettingsFile.h"
#include "support/ChildProcess.h"
#include "support/UserFolders.h"
#include "translation/HttpClient.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

// Qt Test runs the slots in the order of their declaration. A slot with a partner ending in _data
// runs once for each row of its table.
class TestSettingsFile : public QObject {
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
    void saveIsWholeOrNothing_data();
    void saveIsWholeOrNothing();
    void keptPasswordIsWrittenBack_data();
    void keptPasswordIsWrittenBack();
    void directionWriteChangesOnlyDirection();
    void passwordFitsUpToTheValueLimit_data();
    void passwordFitsUpToTheValueLimit();
    void keptPlainPasswordTooLongIsNotLost();
    void defaultPath_data();
    void defaultPath();
    void firstWriteMakesTheFolder_data();
    void firstWriteMakesTheFolder();

private:
    void put(const QByteArray& bytes) const;
    QByteArray contents() const;

    UserFolders m_home; // the password key lives below it
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
};

void TestSettingsFile::initTestCase() {
    QVERIFY(m_home.isValid());
}

// Runs before every test and every row. The new folder replaces the last one, which is deleted
// with its content, and m_ini names a file that does not exist yet.
void TestSettingsFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ini = m_dir->filePath("Zarnovel.ini");
}

// Replaces the whole file, so a test knows every byte that the code under test will find.
void TestSettingsFile::put(const QByteArray& bytes) const {
    QFile file(m_ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives an empty result when the file cannot be opened, so tests that care whether it exists ask
// QFile::exists.
QByteArray TestSettingsFile::contents() const {
    QFile file(m_ini);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The accepted form is an optional sign and decimal digits, or hexadecimal digits after $ or 0x,
// within 32 bits signed. Anything else reads as 0 and raises no error.
void TestSettingsFile::integerForms_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("yes") << QByteArray("yes") << 0;
    QTest::newRow("0x1") << QByteArray("0x1") << 1;
    QTest::newRow("0X1F") << QByteArray("0X1F") << 31;
    QTest::newRow("$1") << QByteArray("$1") << 1;
    // The sign stands before the prefix: hexadecimal 10 is 16, so the result is -16. With 0x
    // instead of $ a sign is not accepted, and -0x10 gives 0.
    QTest::newRow("-$10") << QByteArray("-$10") << -16;
    QTest::newRow("blanks around 1") << QByteArray("  1 \t") << 1;
    QTest::newRow("quoted 7") << QByteArray("\"7\"") << 7;
    QTest::newRow("+5") << QByteArray("+5") << 5;
    // A leading zero does not mean octal, which would give 8.
    QTest::newRow("leading zero") << QByteArray("010") << 10;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // The literal needs LL because 2147483648 alone does not fit into an int; the cast then brings
    // the negated value back into range.
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483648LL);
    // One more than the largest value gives 0 and does not wrap round to a negative number.
    QTest::newRow("2147483648") << QByteArray("2147483648") << 0;
    QTest::newRow("-2147483649") << QByteArray("-2147483649") << 0;
    QTest::newRow("$7FFFFFFF") << QByteArray("$7FFFFFFF") << 2147483647;
    // Hexadecimal values follow the same limit: this is 2147483648, one too many, and is not read
    // as the bit pattern of a negative number.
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
    // Only ASCII digits count, although Unicode treats this character as a digit too.
    QTest::newRow("arabic-indic digit") << QByteArray("\xD9\xA1") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
}

void TestSettingsFile::integerForms() {
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    put("[General]\nDirection=" + value + "\n");
    QCOMPARE(IniGetInteger(m_ini, "General", "Direction"), expected);
    // A flag is the same number compared with 0, so -16 is true and text that is no number is
    // false.
    QCOMPARE(IniGetBool(m_ini, "General", "Direction"), expected != 0);
}

// Starts without a file. A new key goes to the end of its section, a new section to the end of the
// file, flags become 1 or 0, and an empty string still gets its line.
void TestSettingsFile::writtenForms() {
    IniPutInteger(m_ini, "General", "Direction", -5);
    IniPutBool(m_ini, "General", "AutoPaste", true);
    IniPutBool(m_ini, "General", "AutoCopy", false);
    IniPutString(m_ini, "Connection", "Address", "");
    QCOMPARE(contents(),
             QByteArray("[General]\nDirection=-5\nAutoPaste=1\nAutoCopy=0\n[Connection]\nAddress=\n"));
}

void TestSettingsFile::noFileGivesDefaults() {
    const TParams params = SettingsFile(m_ini).Load();
    QCOMPARE(params.Translator, 0);
    QCOMPARE(params.Direction, TranslationDirection::EnglishToArabic);
    QVERIFY(!params.AutoPaste);
    QVERIFY(!params.AutoCopy);
    // Without a file the proxy is off, so a new user connects directly.
    QVERIFY(params.NoProxy);
    QVERIFY(params.DisplayLanguage.isEmpty() && params.Address.isEmpty() && params.Port.isEmpty());
    QVERIFY(params.UserName.isEmpty() && params.Password.isEmpty());
    QCOMPARE(params.WebAddress, QStringLiteral("https://translate.google.com"));
    QVERIFY(!QFile::exists(m_ini));
}

void TestSettingsFile::noProxyRule_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("noProxy");
    // A missing or empty value keeps the default, true. Any other text is read as a number, so abc
    // becomes 0 and turns the proxy on.
    QTest::newRow("key missing") << QByteArray("Address=h") << true;
    QTest::newRow("empty") << QByteArray("NoProxy=") << true;
    QTest::newRow("0") << QByteArray("NoProxy=0") << false;
    QTest::newRow("abc") << QByteArray("NoProxy=abc") << false;
    QTest::newRow("1") << QByteArray("NoProxy=1") << true;
    QTest::newRow("7") << QByteArray("NoProxy=7") << true;
}

void TestSettingsFile::noProxyRule() {
    QFETCH(QByteArray, line);
    QFETCH(bool, noProxy);
    put("[Connection]\n" + line + "\n");
    QCOMPARE(SettingsFile(m_ini).Load().NoProxy, noProxy);
}

// Mixes upper and lower case, CRLF line ends, quotes, blanks and hexadecimal flags in one file, to
// show that the reading rules hold for the fields together.
void TestSettingsFile::readsEveryField() {
    put("[general]\r\ntranslator=5\r\ndirection=2\r\nautopaste= 0x1 \r\nAUTOCOPY=$1\r\n"
        "DisplayLanguage=\"English\"\r\n[CONNECTION]\r\nnoproxy=0\r\nAddress=proxy.lan\r\nPort=80a\r\n"
        "UserName=ann\r\nPassword=plain pw\r\n[Service]\r\nWebAddress= http://mirror.lan:8080 \r\n");
    const TParams params = SettingsFile(m_ini).Load();
    // The file says 5, yet the result is 0.
    QCOMPARE(params.Translator, 0);
    QCOMPARE(params.Direction, TranslationDirection::ArabicToEnglish); // any value but 0
    QVERIFY(params.AutoPaste);
    QVERIFY(params.AutoCopy);
    QCOMPARE(params.DisplayLanguage, QStringLiteral("English"));
    QVERIFY(!params.NoProxy);
    QCOMPARE(params.Address, QStringLiteral("proxy.lan"));
    // Load passes the port on as text, even one that is no number. It is judged only when
    // ApplyProxy needs it.
    QCOMPARE(params.Port, QStringLiteral("80a"));
    QCOMPARE(params.UserName, QStringLiteral("ann"));
    // A password without the protection prefix is taken as it stands.
    QCOMPARE(params.Password, QStringLiteral("plain pw"));
    QCOMPARE(params.WebAddress, QStringLiteral("http://mirror.lan:8080"));
}

void TestSettingsFile::plainPasswordIsMigrated() {
    put("[Connection]\nPassword=older pw\n");
    const QString plain = SettingsFile(m_ini).Load().Password;
    QCOMPARE(plain, QStringLiteral("older pw"));
    // The test itself writes the protected form back, as Load only reads. The second Load must
    // then give the same password from the protected text.
    IniPutString(m_ini, "Connection", "Password", DataProtection::Protect(plain));
    QVERIFY(!contents().contains("older"));
    QVERIFY(contents().startsWith("[Connection]\nPassword=" + DataProtection::Prefix().toLatin1()));
    QCOMPARE(SettingsFile(m_ini).Load().Password, QStringLiteral("older pw"));
}

void TestSettingsFile::damagedPasswordIsEmpty() {
    QString stored = DataProtection::Protect("pw");
    // The prefix stays while the end is missing, so the value cannot be restored. Load then gives
    // an empty password, not the damaged text.
    stored.chop(3);
    put("[Connection]\nPassword=" + stored.toLatin1() + "\n");
    QCOMPARE(SettingsFile(m_ini).Load().Password, QString());
}

void TestSettingsFile::emptyPasswordStaysEmpty() {
    // Protecting an empty password gives empty text without a prefix, so the file shows plainly
    // that none is set.
    IniPutString(m_ini, "Connection", "Password", DataProtection::Protect(QString()));
    QCOMPARE(contents(), QByteArray("[Connection]\nPassword=\n"));
    QCOMPARE(SettingsFile(m_ini).Load().Password, QString());
}

void TestSettingsFile::appliesPort_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("expected");
    QTest::newRow("8080") << "8080" << 8080;
    QTest::newRow("leading blanks") << "  8080" << 8080;
    QTest::newRow("plus") << "+8080" << 8080;
    // Hexadecimal 1F90 is 4096 + 3840 + 144 = 8080.
    QTest::newRow("$1F90") << "$1F90" << 8080;
    // A bare x is accepted as a prefix here, while the same form in a numeric setting reads as 0,
    // as the x10 row of integerForms shows.
    QTest::newRow("x1f90") << "x1f90" << 8080;
    QTest::newRow("X1F90") << "X1F90" << 8080;
    QTest::newRow("0x1F90") << "0x1F90" << 8080;
    QTest::newRow("0X1F90") << "0X1F90" << 8080;
    QTest::newRow("lowest port") << "1" << 1;
    QTest::newRow("highest port") << "65535" << 65535;
}

void TestSettingsFile::appliesPort() {
    QFETCH(QString, port);
    QFETCH(int, expected);
    // NoProxy is not set, so the test relies on a fresh TParams having it off. Load is different:
    // it turns NoProxy on when the file lacks the key.
    TParams params;
    params.Address = "proxy.lan";
    params.Port = port;
    params.UserName = "ann";
    params.Password = "pw";
    HttpClient http;
    SettingsFile::ApplyProxy(params, http);
    QCOMPARE(http.Proxy.Server, QStringLiteral("proxy.lan"));
    QCOMPARE(http.Proxy.Port, expected);
    QCOMPARE(http.Proxy.Username, QStringLiteral("ann"));
    QCOMPARE(http.Proxy.Password, QStringLiteral("pw"));
}

// Two kinds of error are told apart: text that is no 32-bit integer, and an integer outside 1 to
// 65535.
void TestSettingsFile::badPortLeavesClient_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    const QString noInteger = QStringLiteral("is not a valid integer value");
    const QString noPort = QStringLiteral("is not a port number from 1 to 65535");
    QTest::newRow("80a") << "80a" << noInteger;
    QTest::newRow("empty") << "" << noInteger;
    // Blanks are accepted before the number but not after it.
    QTest::newRow("trailing blank") << "8080 " << noInteger;
    // This is 2 to the power of 32, which would become 0 if it were cut to 32 bits. It has to fail
    // as no integer, not as port 0.
    QTest::newRow("beyond 32 bits") << "4294967296" << noInteger;
    QTest::newRow("prefix without digits") << "0x" << noInteger;
    QTest::newRow("prefix before sign") << "$-1" << noInteger;
    QTest::newRow("0") << "0" << noPort;
    QTest::newRow("65536") << "65536" << noPort;
    // 83616 - 65536 = 18080, so a port cut to 16 bits would look valid. The check has to come
    // before any narrowing.
    QTest::newRow("83616, which is 18080 in 16 bits") << "83616" << noPort;
    QTest::newRow("-1") << "-1" << noPort;
}

void TestSettingsFile::badPortLeavesClient() {
    QFETCH(QString, port);
    QFETCH(QString, message);
    HttpClient http;
    // Starts with a complete proxy, so that a single field changed before the exception would
    // show.
    http.Proxy = {"old.lan", 3128, "old", "oldpw"};
    TParams params;
    params.Address = "new.lan";
    params.Port = port;
    params.UserName = "ann";
    try {
        SettingsFile::ApplyProxy(params, http);
        QFAIL("the port was accepted");
    } catch (const AppException& error) {
        QCOMPARE(error.message(), "'" + port + "' " + message);
    }
    // All four fields must be the old ones: the port has to be checked before anything is
    // assigned, or the client would hold the new server with the old port.
    QCOMPARE(http.Proxy.Server, QStringLiteral("old.lan"));
    QCOMPARE(http.Proxy.Port, 3128);
    QCOMPARE(http.Proxy.Username, QStringLiteral("old"));
    QCOMPARE(http.Proxy.Password, QStringLiteral("oldpw"));
}

// Turning the proxy off has to clear the one set before. Otherwise the client would go on using
// old.lan and its credentials.
void TestSettingsFile::noProxyClearsClient() {
    HttpClient http;
    http.Proxy = {"old.lan", 3128, "old", "oldpw"};
    TParams params;
    params.NoProxy = true;
    params.Address = "new.lan";
    params.Port = "80a"; // not looked at
    SettingsFile::ApplyProxy(params, http);
    QVERIFY(http.Proxy.Server.isEmpty() && http.Proxy.Username.isEmpty() && http.Proxy.Password.isEmpty());
    QCOMPARE(http.Proxy.Port, 0);
}

void TestSettingsFile::saveIsWholeOrNothing_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("folder where the file should be") << "folder";
    QTest::newRow("password key cannot be read") << "key";
    QTest::newRow("the disk fills part-way") << "limit";
}

// The earlier save's proxy stays whole: no address of this save beside the last one's port.
void TestSettingsFile::saveIsWholeOrNothing() {
    QFETCH(QString, failure);
    // This first save has to succeed. It gives the file its content and also makes sure that the
    // password key exists for the key row to damage.
    SettingsFile::Options earlier;
    earlier.NoProxy = false;
    earlier.Address = "old.lan";
    earlier.Port = "3128";
    earlier.UserName = "old";
    earlier.NewPassword = "old pw";
    SettingsFile(m_ini).SaveOptions(earlier);
    const QByteArray before = contents();
    SettingsFile::Options next = earlier;
    // The address grows from 7 to 35 characters, 28 more, while the port and the password keep
    // their lengths. The new content therefore passes the limit row's allowance of 10 extra bytes.
    next.Address = "a-longer-name-for-the-new-proxy.lan";
    next.Port = "8080";
    next.NewPassword = "new pw";
    // Only the folder row saves to another path. In that row m_ini must simply stay as it is.
    const QString file = failure == "folder" ? m_dir->filePath("Folder.ini") : m_ini;
    // The folder itself stays writable, so replacing the file by a rename would still be possible.
    // The save has to respect the permission of the file.
    if (failure == "read-only")
        QVERIFY(QFile::setPermissions(m_ini, QFile::ReadOwner));
    // The folder has something in it, so it cannot simply be removed to make room for the file.
    if (failure == "folder")
        QVERIFY(QDir().mkpath(file + "/inside"));
    // The new password cannot be protected with a damaged key, and the save must fail before it
    // touches the file.
    if (failure == "key") {
        QFile key(DataProtection::KeyFilePath());
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write("damaged");
    }
    if (failure == "limit") {
        // The exception is turned into strings because the result comes back as a list of strings.
        // A save that wrongly succeeds gives the word saved and fails the comparison.
        const QStringList outcome = RunUnderFileSizeLimit(before.size() + 10, [&] {
            try {
                SettingsFile(file).SaveOptions(next);
                return QStringList{"saved"};
            } catch (const AppException& error) {
                return QStringList{error.message(), error.reason()};
            }
        });
        // EFBIG is the system error for a write beyond the permitted file size. The reason given
        // to the user must be the system's own text for it.
        QCOMPARE(outcome,
                 QStringList({"Unable to write to " + m_ini, QString::fromLocal8Bit(strerror(EFBIG))}));
    } else {
        QVERIFY_THROWS_EXCEPTION(AppException, SettingsFile(file).SaveOptions(next));
    }
    QCOMPARE(contents(), before);
    QVERIFY(QFileInfo(m_ini).isFile());
    // Hidden files are counted as well, since a temporary file may have a name with a leading dot.
    // Folder.ini is a folder and does not count.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
    // The next use of Protect then makes a new key, so the damaged one does not spoil later rows
    // and tests.
    QVERIFY(QFile::remove(DataProtection::KeyFilePath()));
}

void TestSettingsFile::keptPasswordIsWrittenBack_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("readable");
    QTest::newRow("readable") << "readable" << true;
    QTest::newRow("key damaged") << "damaged" << false;
    QTest::newRow("key replaced by another") << "another" << false;
}

// An unreadable key costs nothing until a new password is typed.
void TestSettingsFile::keptPasswordIsWrittenBack() {
    QFETCH(QString, state);
    QFETCH(bool, readable);
    const QString stored = DataProtection::Protect("pw");
    put("[Connection]\nNoProxy=0\nPassword=" + stored.toLatin1() + "\n");
    const QString keyPath = DataProtection::KeyFilePath();
    if (state != "readable") {
        // The password was protected with this key, so from here on the stored text can no longer
        // be read.
        QVERIFY(QFile::remove(keyPath));
        if (state == "damaged") {
            QFile key(keyPath);
            QVERIFY(key.open(QIODevice::WriteOnly));
            key.write("short");
        } else {
            // With the key file gone, Protect makes a new key. That key is valid in itself but
            // does not match the stored password.
            DataProtection::Protect("other");
        }
    }
    const SettingsFile settings(m_ini);
    // LoadPassword gives both the text as stored and, if it can be read, the plain password. The
    // stored text is there even when the plain one is not.
    QCOMPARE(settings.LoadPassword().stored, stored);
    QCOMPARE(settings.LoadPassword().plain.has_value(), readable);
    // Empty options hold no new password, so the stored text is copied without being read. The
    // save therefore works even with a key that is damaged or wrong.
    settings.SaveOptions({});
    QCOMPARE(settings.LoadPassword().stored, stored);
    // Later tests must not meet the damaged key.
    QVERIFY(QFile::remove(keyPath));
}

// The new line goes to the end of [General], not to the end of the file, and takes over the CRLF
// line ends. The proxy settings stay untouched.
void TestSettingsFile::directionWriteChangesOnlyDirection() {
    put("[General]\r\nAutoCopy=1\r\n[Connection]\r\nNoProxy=0\r\nAddress=a\r\nPort=1\r\n");
    const SettingsFile settings(m_ini);
    settings.SaveDirection(TranslationDirection::ArabicToEnglish);
    QCOMPARE(contents(), QByteArray("[General]\r\nAutoCopy=1\r\nDirection=1\r\n[Connection]\r\nNoProxy=0\r\n"
                                    "Address=a\r\nPort=1\r\n"));
    QCOMPARE(settings.Load().Direction, TranslationDirection::ArabicToEnglish);
}

// The limit counts UTF-8 bytes, not letters. A Latin letter takes one byte and this Arabic letter
// two, so 745 of them make 1490 bytes and fit, while 746 make 1492 and do not.
void TestSettingsFile::passwordFitsUpToTheValueLimit_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("fits");
    QTest::newRow("1490 letters") << QString(1490, u'a') << true;
    QTest::newRow("1491 letters") << QString(1491, u'a') << false;
    QTest::newRow("745 Arabic letters") << QString(745, QChar(0x0643)) << true;
    QTest::newRow("746 Arabic letters") << QString(746, QChar(0x0643)) << false;
    QTest::newRow("1500 letters, refused rather than cut") << QString(1500, u'a') << false;
}

// What fits is stored and reads back whole; what does not is refused, and the file keeps what it
// held.
void TestSettingsFile::passwordFitsUpToTheValueLimit() {
    QFETCH(QString, password);
    QFETCH(bool, fits);
    // PasswordFits and SaveOptions must agree: what the first accepts the second has to store, and
    // what it rejects has to be refused.
    QCOMPARE(SettingsFile::PasswordFits(password), fits);
    // Gives the refused rows a content that must survive.
    put("[Connection]\nPassword=earlier\n");
    SettingsFile::Options options;
    options.NewPassword = password;
    if (fits) {
        SettingsFile(m_ini).SaveOptions(options);
        QCOMPARE(SettingsFile(m_ini).Load().Password, password);
        // The rest of the test is about the refusal.
        return;
    }
    try {
        SettingsFile(m_ini).SaveOptions(options);
        QFAIL("the password was saved");
    } catch (const AppException& error) {
        QCOMPARE(error.message(), "Unable to write to " + m_ini);
        QVERIFY2(error.reason().contains("too long"), qPrintable(error.reason()));
    }
    QCOMPARE(contents(), QByteArray("[Connection]\nPassword=earlier\n"));
}

// A plain password of an earlier version whose protected form would not fit is never cut: a save
// that keeps it is refused, and it reads back whole.
void TestSettingsFile::keptPlainPasswordTooLongIsNotLost() {
    // 1500 bytes are more than the 1490 that fit once protected. As plain text the value can still
    // be read from the file.
    const QByteArray before = "[Connection]\nNoProxy=0\nPassword=" + QByteArray(1500, 'k') + "\n";
    put(before);
    try {
        // No new password is given, but keeping a plain one means writing it in protected form,
        // which is where the length becomes a problem.
        SettingsFile(m_ini).SaveOptions({});
        QFAIL("the password was saved");
    } catch (const AppException& error) {
        QVERIFY2(error.reason().contains("too long"), qPrintable(error.reason()));
    }
    QCOMPARE(contents(), before);
    QCOMPARE(SettingsFile(m_ini).Load().Password, QString(1500, u'k'));
}

// The expected path follows the fileBeside column alone. The two rows with unusual permissions
// show that being able to write to the folder changes nothing.
void TestSettingsFile::defaultPath_data() {
    QTest::addColumn<bool>("fileBeside");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("beside");
    QTest::newRow("portable copy: a settings file beside the program") << true << true << true;
    QTest::newRow("portable copy in a folder that may not be written") << true << false << true;
    QTest::newRow("installed program, no settings file beside it") << false << false << false;
    QTest::newRow("a program folder that may be written, as /usr/bin by root") << false << true << false;
}

// Only a settings file beside the program makes a portable copy.
void TestSettingsFile::defaultPath() {
    QFETCH(bool, fileBeside);
    QFETCH(bool, folderWritable);
    QFETCH(bool, beside);
    const QString program = m_dir->filePath("bin");
    QVERIFY(QDir().mkpath(program));
    // The file has to be made before the write permission is taken away. Opening it for writing is
    // enough, as even an empty file makes the copy portable.
    if (fileBeside)
        QVERIFY(QFile(program + "/Zarnovel.ini").open(QIODevice::WriteOnly));
    if (!folderWritable)
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther));
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Makes sure that the user folder belongs to the test's own home and not to the account
    // running it.
    QVERIFY(user.startsWith(m_home.home()));
    QCOMPARE(SettingsFile::DefaultPath(program),
             beside ? program + "/Zarnovel.ini" : user + "/Zarnovel/Zarnovel.ini");
    // Files in a folder can be deleted only while it is writable, so the permission is given back
    // for the temporary folder to be cleaned up.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The second column names the key that is looked up afterwards as proof that the write arrived.
void TestSettingsFile::firstWriteMakesTheFolder_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("key");
    QTest::newRow("SaveOptions") << "SaveOptions"
                                 << "NoProxy";
    QTest::newRow("SaveDirection") << "SaveDirection"
                                   << "Direction";
    QTest::newRow("IniPutString") << "IniPutString"
                                  << "Address";
    QTest::newRow("IniPutBool") << "IniPutBool"
                                << "AutoCopy";
    QTest::newRow("IniPutInteger") << "IniPutInteger"
                                   << "Direction";
}

// A new user has no configuration folder yet: whichever write comes first makes it.
void TestSettingsFile::firstWriteMakesTheFolder() {
    QFETCH(QString, writer);
    QFETCH(QString, key);
    // Neither config nor Zarnovel exists yet, so two levels of folders have to be made.
    const QString file = m_dir->filePath("config/Zarnovel/Zarnovel.ini");
    const SettingsFile settings(file);
    if (writer == "SaveOptions")
        settings.SaveOptions({});
    else if (writer == "SaveDirection")
        settings.SaveDirection(TranslationDirection::ArabicToEnglish);
    else if (writer == "IniPutString")
        IniPutString(file, "Connection", key, "proxy.lan");
    else if (writer == "IniPutBool")
        IniPutBool(file, "General", key, true);
    else
        IniPutInteger(file, "General", key, 1);
    // SaveOptions is looked up through NoProxy and IniPutString through Address, both in
    // [Connection]. The keys of the other three writers belong to [General].
    const QString section = writer == "IniPutString" || key == "NoProxy" ? "Connection" : "General";
    // Apart from the address each writer leaves a 1: the flag as true, the direction as Arabic to
    // English, the integer as given, and NoProxy because the proxy is off in empty options.
    QCOMPARE(IniGetString(file, section, key),
             writer == "IniPutString" ? QStringLiteral("proxy.lan") : QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"
