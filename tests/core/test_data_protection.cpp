/*
 * Runs DataProtection against a real key file below a temporary home. Before each test init()
 * deletes the key file, so the first Protect of a non-empty text has to make a new key, and
 * Unprotect then reads that key again from disk. Unprotect answers with an optional: text that was
 * not protected comes back as it is, while a protected value that cannot be opened gives no value
 * at all. The tests share one home, so a test that puts something odd in the key's place clears it
 * away before it ends.
 */
#include "core/AppException.h"
#include "core/DataProtection.h"
#include "support/FileSizeLimit.h"
#include "support/UserFolders.h"

#include <QDir>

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
    void keyCutShortIsNotKept_data();
    void keyCutShortIsNotKept();
    void keyFolderNamedAfterProgram();
    void earlierKeyFolderIsTakenOver();
    void unreadableKeyIsNeverReplaced_data();
    void unreadableKeyIsNeverReplaced();
    void protectedLengthIsExact_data();
    void protectedLengthIsExact();

private:
    UserFolders m_home;
};

// The data folder lives below a temporary home, so no test touches the user's real folders.
void TestDataProtection::initTestCase() {
    QVERIFY(m_home.isValid());
    // A failed check here makes Qt Test skip the test functions. That matters because init() and
    // several tests delete the key file or its whole folder, wherever KeyFilePath() points.
    QVERIFY(DataProtection::KeyFilePath().startsWith(m_home.home()));
}

// Runs before each test and each data row. The result of remove() is ignored since there is often
// no key yet. It takes away a plain file only: a folder at that path, or a file in place of the
// key's folder, would stay for the next test.
void TestDataProtection::init() {
    QFile::remove(DataProtection::KeyFilePath());
}

void TestDataProtection::roundTrip_data() {
    QTest::addColumn<QString>("plain");
    QTest::newRow("ascii") << "s3cret";
    QTest::newRow("blanks and quotes") << " a \"b\" ";
    QTest::newRow("arabic") << QString::fromUtf8("\xD9\x83\xD9\x84\xD9\x85\xD8\xA9");
    QTest::newRow("long") << QString(500, u'x');
    // Text decoders commonly take a leading U+FEFF for a byte-order mark and drop it. A password
    // that begins with it, or is nothing else, must keep it.
    QTest::newRow("begins with U+FEFF") << QStringLiteral("\uFEFFpw");
    QTest::newRow("only U+FEFF") << QStringLiteral("\uFEFF");
}

void TestDataProtection::roundTrip() {
    QFETCH(QString, plain);
    const QString stored = DataProtection::Protect(plain);
    QVERIFY(stored.startsWith(DataProtection::Prefix()));
    // Outer blanks are trimmed off before the search, so a stored form that holds the text without
    // its blanks is caught too.
    QVERIFY(!stored.contains(plain.trimmed()));
    QCOMPARE(DataProtection::Unprotect(stored), std::optional<QString>(plain));
    QVERIFY(DataProtection::Protect(plain) != stored); // a fresh nonce each time
}

void TestDataProtection::emptyStaysEmpty() {
    QCOMPARE(DataProtection::Protect(QString()), QString());
    // The expected value is an optional that holds an empty string, which differs from an optional
    // without a value: nothing stored is not the same as something unreadable.
    QCOMPARE(DataProtection::Unprotect(QString()), std::optional<QString>(QString()));
    // Neither call had anything to encrypt, so neither may have made a key.
    QVERIFY(!QFile::exists(DataProtection::KeyFilePath()));
}

void TestDataProtection::plainValuePasses_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("word") << "hunter2";
    // The prefix counts only at the very start and in its exact case. Other text is taken for a
    // password stored before protection and handed back unchanged.
    QTest::newRow("prefix not at the start") << "xenc1:abc";
    QTest::newRow("prefix in other case") << "ENC1:abc";
}

void TestDataProtection::plainValuePasses() {
    QFETCH(QString, stored);
    QCOMPARE(DataProtection::Unprotect(stored), std::optional<QString>(stored));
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
    // The raw bytes behind the prefix, decoded so that they can be shortened or altered and then
    // encoded again.
    const QByteArray sealed = QByteArray::fromBase64(good.mid(DataProtection::Prefix().size()).toLatin1());
    QByteArray flipped = sealed;
    // Flips the lowest bit of the last byte. The result is still proper base64 of the right
    // length, so only a check over the content itself can refuse it.
    flipped[flipped.size() - 1] = char(flipped.back() ^ 1);
    // All the spoilt values are built in each row, and the row's word picks one. Cutting four
    // base64 characters takes away at most three bytes and leaves whole groups, so that value
    // still decodes and is merely too short for what it claims to hold.
    const QHash<QString, QString> spoilt{
        {"prefix", DataProtection::Prefix()},
        {"notbase64", DataProtection::Prefix() + "!!*?"},
        {"short", DataProtection::Prefix() + QString::fromLatin1(sealed.left(20).toBase64())},
        {"truncated", good.left(good.size() - 4)},
        {"flipped", DataProtection::Prefix() + QString::fromLatin1(flipped.toBase64())},
    };
    QVERIFY(!DataProtection::Unprotect(spoilt.value(damage)));
}

void TestDataProtection::anotherUsersKeyGivesEmpty() {
    const QString stored = DataProtection::Protect(QStringLiteral("password"));
    QVERIFY(QFile::remove(DataProtection::KeyFilePath()));
    DataProtection::Protect(QStringLiteral("other")); // makes a new key
    QVERIFY(!DataProtection::Unprotect(stored));
}

void TestDataProtection::missingKeyGivesEmpty() {
    const QString stored = DataProtection::Protect(QStringLiteral("password"));
    QVERIFY(QFile::remove(DataProtection::KeyFilePath()));
    QVERIFY(!DataProtection::Unprotect(stored));
    // Reading must not make a key: a fresh one could not open the stored value anyway.
    QVERIFY(!QFile::exists(DataProtection::KeyFilePath()));
}

void TestDataProtection::keyFileIsPrivate() {
    // With the folder gone as well, Protect has to create both the folder and the file.
    QVERIFY(QDir(QFileInfo(DataProtection::KeyFilePath()).absolutePath()).removeRecursively());
    DataProtection::Protect(QStringLiteral("password"));
    const QFileInfo key(DataProtection::KeyFilePath());
    QVERIFY(key.exists());
    QCOMPARE(key.size(), 32);
    // Qt reports the rights of the current user next to those of the owner, so the user bits are
    // masked out first. What is left must be exactly read and write for the owner; one bit for the
    // group or others fails the comparison.
    QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
}

void TestDataProtection::unwritableKeyFolderFails() {
    const QString folder = QFileInfo(DataProtection::KeyFilePath()).absolutePath();
    QVERIFY(QDir(folder).removeRecursively());
    // A plain file in the way stops the folder from being made even for root, whom missing write
    // permission would not stop.
    QFile blocker(folder); // a plain file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        DataProtection::Protect(QStringLiteral("s3cret"));
        QFAIL("protecting did not fail");
    } catch (const AppException& error) {
        QCOMPARE(error.message(), "Unable to write to " + DataProtection::KeyFilePath());
        QVERIFY(!error.message().contains("s3cret"));
    }
    // The home is shared by the tests, and init() would not remove this file, so later tests could
    // not create their key folder.
    QVERIFY(QFile::remove(folder));
}

void TestDataProtection::keyCutShortIsNotKept_data() {
    QTest::addColumn<int>("sizeLimit");
    // Both limits lie below the 32 bytes of a key, so the write begins but cannot finish.
    QTest::newRow("half the key") << 16;
    QTest::newRow("all but one byte") << 31;
}

// A full disk in the middle of writing a new key fails the call and leaves no key behind: a
// short key would make every later password unreadable.
void TestDataProtection::keyCutShortIsNotKept() {
    QFETCH(int, sizeLimit);
    const QString folder = QFileInfo(DataProtection::KeyFilePath()).absolutePath();
    QVERIFY(QDir(folder).removeRecursively());
    bool failed = false;
    {
        // The limit object has a block of its own and is gone before the last steps, where a
        // second Protect must be able to write a whole key.
        const FileSizeLimit limit{rlim_t(sizeLimit)};
        QVERIFY(limit.isSet());
        try {
            DataProtection::Protect(QStringLiteral("s3cret"));
        } catch (const AppException& error) {
            // The flag stays false both when nothing is thrown and when the error does not name
            // the key file.
            failed = error.message().contains(DataProtection::KeyFilePath());
        }
    }
    QVERIFY2(failed, qPrintable(QStringLiteral("a key of %1 bytes was kept")
                                    .arg(QFileInfo(DataProtection::KeyFilePath()).size())));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be found.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    const QString stored = DataProtection::Protect(QStringLiteral("s3cret"));
    QCOMPARE(DataProtection::Unprotect(stored), QStringLiteral("s3cret"));
}

// A renamed copy of the program finds the same key.
void TestDataProtection::keyFolderNamedAfterProgram() {
    const QString before = DataProtection::KeyFilePath();
    QVERIFY(before.endsWith(QStringLiteral("/Zarnovel/password.key")));
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("zarnovel-copy"));
    const QString renamed = DataProtection::KeyFilePath();
    // The name is put back before the comparison, because a failing QCOMPARE leaves the function
    // at once and the next test builds a path from the name.
    QCoreApplication::setApplicationName(name);
    QCOMPARE(renamed, before);
}

// A key that an earlier version kept in a folder named after the executable still opens the
// passwords stored with it, and stays where it was.
void TestDataProtection::earlierKeyFolderIsTakenOver() {
    const QString stored = DataProtection::Protect(QStringLiteral("password"));
    const QString earlierFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                  QLatin1Char('/') + QCoreApplication::applicationName();
    QVERIFY(QDir().mkpath(earlierFolder));
    const QString earlier = earlierFolder + QStringLiteral("/password.key");
    // The key is moved, not copied, so the present folder has none and Unprotect can succeed only
    // through the earlier one.
    QVERIFY(QFile::rename(DataProtection::KeyFilePath(), earlier));
    QCOMPARE(DataProtection::Unprotect(stored), QStringLiteral("password"));
    QVERIFY(QFile::exists(earlier));
    QVERIFY(QFile::remove(earlier));
    // The earlier file is now gone, so this works only if the previous Unprotect left a copy of
    // the key in the present folder.
    QCOMPARE(DataProtection::Unprotect(stored), QStringLiteral("password"));
}

void TestDataProtection::unreadableKeyIsNeverReplaced_data() {
    QTest::addColumn<QByteArray>("damagedKey");
    // One byte below and one above the 32 of a proper key. The text "<folder>" in the last row is
    // a marker that the test turns into a folder, not key content.
    QTest::newRow("too short") << QByteArray(31, 'k');
    QTest::newRow("too long") << QByteArray(33, 'k');
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a folder in its place") << QByteArray("<folder>");
}

void TestDataProtection::unreadableKeyIsNeverReplaced() {
    QFETCH(QByteArray, damagedKey);
    const QString stored = DataProtection::Protect(QStringLiteral("password"));
    const QString path = DataProtection::KeyFilePath();
    QVERIFY(QFile::remove(path));
    if (damagedKey == "<folder>") {
        QVERIFY(QDir().mkpath(path));
    } else {
        // The file object ends with this block, which closes the file and flushes the bytes before
        // Unprotect looks at them.
        QFile key(path);
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write(damagedKey);
    }
    QVERIFY(!DataProtection::Unprotect(stored));
    // Protect may not help itself with a new key here: that would overwrite the damaged one and
    // end any hope of opening the passwords stored with it.
    try {
        DataProtection::Protect(QStringLiteral("new password"));
        QFAIL("a new key replaced the unreadable one");
    } catch (const AppException& error) {
        QVERIFY(error.message().contains(path));
        QVERIFY(error.message().contains(QStringLiteral("cannot be read")));
    }
    if (damagedKey == "<folder>") {
        QVERIFY(QFileInfo(path).isDir());
        // init() calls QFile::remove, which does not delete a folder, so this one has to go here.
        QVERIFY(QDir(path).removeRecursively());
    } else {
        QFile key(path);
        QVERIFY(key.open(QIODevice::ReadOnly));
        QCOMPARE(key.readAll(), damagedKey);
    }
}

void TestDataProtection::protectedLengthIsExact_data() {
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << QString();
    QTest::newRow("one letter") << "a";
    QTest::newRow("1490 letters") << QString(1490, u'a');
    // The length follows the UTF-8 bytes, not the letters: 700 letters make 1400 bytes. The empty
    // row expects 0, as Protect leaves empty text empty.
    QTest::newRow("Arabic, two bytes each") << QString(700, QChar(0x0643));
}

void TestDataProtection::protectedLengthIsExact() {
    QFETCH(QString, plain);
    QCOMPARE(DataProtection::ProtectedLength(plain), DataProtection::Protect(plain).size());
}

QTEST_GUILESS_MAIN(TestDataProtection)
#include "test_data_protection.moc"
