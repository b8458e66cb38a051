/*
 * Tests how DataProtection seals a text with a key kept in a file and opens it again. Protect()
 * creates the key file when there is none, while Unprotect() only reads it and answers with an
 * empty string when the key or the sealed value is unusable. All tests share one temporary home,
 * and init() removes the key file before each test and data row, so every case begins without a
 * key.
 */
#include "platform/AppException.h"
#include "platform/DataProtection.h"
#include "support/UserFolders.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestDataProtection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void roundTrip_data();
    void roundTrip();
    void emptyStaysEmpty();
    void plainValuePasses_data();
    void plainValuePasses();
    void unusableValueGivesEmpty_data();
    void unusableValueGivesEmpty();
    void anotherUsersKeyGivesEmpty();
    void missingKeyGivesEmpty();
    void keyFileIsPrivate();
    void unwritableKeyFolderFails();

private:
    UserFolders m_home;
};

// The data folder lives below a temporary home, so no test touches the user's real folders.
void TestDataProtection::initTestCase() {
    QVERIFY(m_home.isValid());
    // This must hold before init() runs, because init() deletes the file at this path. When it
    // fails, QtTest skips the remaining tests and the user's own key is not touched.
    QVERIFY(DataProtection::KeyFilePath().startsWith(m_home.home()));
}

void TestDataProtection::init() {
    QFile::remove(DataProtection::KeyFilePath());
}

void TestDataProtection::roundTrip_data() {
    QTest::addColumn<QString>("plain");
    QTest::newRow("ascii") << "s3cret";
    QTest::newRow("blanks and quotes") << " a \"b\" ";
    QTest::newRow("arabic") << QString::fromUtf8("\xD9\x83\xD9\x84\xD9\x85\xD8\xA9");
    QTest::newRow("long") << QString(500, u'x');
}

void TestDataProtection::roundTrip() {
    QFETCH(QString, plain);
    const QString stored = DataProtection::Protect(plain);
    QVERIFY(stored.startsWith(DataProtection::Prefix()));
    // The outer blanks are trimmed for this search only; the round trip below must bring them
    // back.
    QVERIFY(!stored.contains(plain.trimmed()));
    QCOMPARE(DataProtection::Unprotect(stored), plain);
    QVERIFY(DataProtection::Protect(plain) != stored); // a fresh nonce each time
}

void TestDataProtection::emptyStaysEmpty() {
    QCOMPARE(DataProtection::Protect(QString()), QString());
    QCOMPARE(DataProtection::Unprotect(QString()), QString());
    // An empty value needs no key, so neither call may leave a key file behind.
    QVERIFY(!QFile::exists(DataProtection::KeyFilePath()));
}

// Only a value that begins with the exact prefix counts as protected. Anything else is taken as
// plain text and returned unchanged, which lets values stored unprotected still be read.
void TestDataProtection::plainValuePasses_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("word") << "hunter2";
    QTest::newRow("prefix not at the start") << "xenc1:abc";
    QTest::newRow("prefix in other case") << "ENC1:abc";
}

void TestDataProtection::plainValuePasses() {
    QFETCH(QString, stored);
    QCOMPARE(DataProtection::Unprotect(stored), stored);
}

void TestDataProtection::unusableValueGivesEmpty_data() {
    QTest::addColumn<QString>("damage"); // how the good value is spoilt
    QTest::newRow("prefix only") << "prefix";
    QTest::newRow("not base64") << "notbase64";
    QTest::newRow("too short") << "short";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("flipped byte") << "flipped";
}

void TestDataProtection::unusableValueGivesEmpty() {
    QFETCH(QString, damage);
    const QString good = DataProtection::Protect(QStringLiteral("password"));
    // Behind the prefix stands base64 text; decoding it gives the raw sealed bytes that the cases
    // below damage.
    const QByteArray sealed = QByteArray::fromBase64(good.mid(DataProtection::Prefix().size()).toLatin1());
    QByteArray flipped = sealed;
    // One changed bit leaves the length and the encoding valid, so only a check of the content
    // itself can notice it.
    flipped[flipped.size() - 1] = char(flipped.back() ^ 1);
    // The short case is encoded again after the cut, so it is valid base64 with too few bytes. The
    // truncated case drops the last four characters, one whole base64 group, and so also still
    // decodes.
    const QHash<QString, QString> spoilt{
        {"prefix", DataProtection::Prefix()},
        {"notbase64", DataProtection::Prefix() + "!!*?"},
        {"short", DataProtection::Prefix() + QString::fromLatin1(sealed.left(20).toBase64())},
        {"truncated", good.left(good.size() - 4)},
        {"flipped", DataProtection::Prefix() + QString::fromLatin1(flipped.toBase64())},
    };
    QCOMPARE(DataProtection::Unprotect(spoilt.value(damage)), QString());
}

void TestDataProtection::anotherUsersKeyGivesEmpty() {
    const QString stored = DataProtection::Protect(QStringLiteral("password"));
    QVERIFY(QFile::remove(DataProtection::KeyFilePath()));
    // Unlike in missingKeyGivesEmpty(), a valid key is present here, but not the one that sealed
    // the value.
    DataProtection::Protect(QStringLiteral("other")); // makes a new key
    QCOMPARE(DataProtection::Unprotect(stored), QString());
}

void TestDataProtection::missingKeyGivesEmpty() {
    const QString stored = DataProtection::Protect(QStringLiteral("password"));
    QVERIFY(QFile::remove(DataProtection::KeyFilePath()));
    QCOMPARE(DataProtection::Unprotect(stored), QString());
    // Reading must not create a key: a new one could not open the old value anyway.
    QVERIFY(!QFile::exists(DataProtection::KeyFilePath()));
}

void TestDataProtection::keyFileIsPrivate() {
    // With the whole folder gone, Protect() has to create the folder as well as the key.
    QVERIFY(QDir(QFileInfo(DataProtection::KeyFilePath()).absolutePath()).removeRecursively());
    DataProtection::Protect(QStringLiteral("password"));
    const QFileInfo key(DataProtection::KeyFilePath());
    QVERIFY(key.exists());
    QCOMPARE(key.size(), 32);
    // Qt also reports the rights of the current user, which repeat the owner's here, so those two
    // bits are masked out. What remains must be read and write for the owner and nothing for group
    // or others.
    QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
}

void TestDataProtection::unwritableKeyFolderFails() {
    const QString folder = QFileInfo(DataProtection::KeyFilePath()).absolutePath();
    QVERIFY(QDir(folder).removeRecursively());
    // A file in the folder's place stops even root from creating the key, which permission bits
    // would not do.
    QFile blocker(folder); // a plain file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        DataProtection::Protect(QStringLiteral("s3cret"));
        QFAIL("protecting did not fail");
    } catch (const AppException& error) {
        QCOMPARE(error.message(), "Unable to write to " + DataProtection::KeyFilePath());
        // The message may reach the screen, so it must not carry the text that was to be
        // protected.
        QVERIFY(!error.message().contains("s3cret"));
    }
    // The home is shared by all tests, so the blocking file has to go or later calls could not
    // create a key.
    QVERIFY(QFile::remove(folder));
}

QTEST_GUILESS_MAIN(TestDataProtection)
#include "test_data_protection.moc"
